#pragma once
// The signed feedback request: one piece of feedback becomes one HTTPS POST to the maker's host,
// signed with the build's secret and, where the machine has App Attest, an attested key. Stateless
// operations over the platform's bundle, clock and network and the App Attest client.

#include "AppAttestClient.h"
#include "FeedbackCategory.h"
#include "FeedbackError.h"
#include "FeedbackService.h"

#include "Platform/Bundle.h"
#include "Platform/Http.h"
#include "Platform/MainLoop.h"
#include "Platform/Processes.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pierwick::FeedbackService {

// Info.plist entries the build fills: the signing secret and the maker's web host name.
inline constexpr const char* kSecretKey = "SupportSecret";
inline constexpr const char* kHostKey = "SupportHost";
inline constexpr const char* kPath = "/api/support";
inline constexpr double kTimeout = 20;
// Of a failed answer's body only this much is read, and its message is shown at most this long.
inline constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
inline constexpr std::size_t kMaxMessageCharacters = 300;

struct Context {
    const platform::Bundle& bundle;
    const platform::Processes& processes;
    platform::MainLoop& loop;
    platform::Http& http;
    AppAttestClient& appAttest;
};

// The system's version as major.minor.patch.
std::string osVersion(const platform::Processes& processes);
// SupportSecret when it is non-empty text that is not an unexpanded build setting ("$(…").
std::optional<std::string> supportSecret(const platform::Bundle& bundle);
// SupportHost when it is a plain host name, optionally with a port; never a scheme, path or user.
std::optional<std::string> supportHost(const platform::Bundle& bundle);
// "https://<host>/api/support" when a host is configured.
std::optional<std::string> endpoint(const platform::Bundle& bundle);
// Whether this build can send at all: it has a secret and a host.
bool isConfigured(const platform::Bundle& bundle);

// Lowercase hex HMAC-SHA256 under `secret` of the timestamp, a line feed and the body; none when
// libcrypto can't be loaded.
std::optional<std::string> signature(std::string_view timestamp, std::string_view body,
                                     std::string_view secret);

// Empty on success (status 200), else why it failed. Runs on the main loop.
using Completion = std::function<void(std::optional<FeedbackError>)>;
// Sends the feedback; refuses (signing) when nothing can be signed. `message` goes as given (the caller trims
// it); `email` is trimmed of white space and left out when nothing remains.
void send(const Context& context, Category category, const std::string& message, const std::string& email,
          Completion completion);

} // namespace pierwick::FeedbackService
