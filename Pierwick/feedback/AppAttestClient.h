#pragma once
// One App Attest key per user account for feedback: created and attested on first use, kept in the
// defaults, and used to sign each request. Operations run one at a time, in order, and never fail:
// any failure gives no result, so that feedback is never held up by App Attest.

#include "Pierwick/core/UserDefaults.h"
#include "Platform/AppAttest.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace pierwick {

class AppAttestClient {
  public:
    static constexpr const char* kKeyIdKey = "supportAttestKeyID";
    static constexpr const char* kAttestationKey = "supportAttestAttestation";

    struct Context {
        platform::AppAttest& service;
        UserDefaults& defaults;
        platform::MainLoop& loop;
    };
    struct AttestedKey {
        std::string keyId;
        std::string attestationBase64;
    };

    explicit AppAttestClient(Context context) : c_(context) {}
    AppAttestClient(const AppAttestClient&) = delete;
    AppAttestClient& operator=(const AppAttestClient&) = delete;

    // The stored key with its attestation, or a new one made and stored now. Answers on the main loop.
    void attestedKey(std::function<void(std::optional<AttestedKey>)> completion);
    // The base64 assertion by `keyId` over SHA-256 of `message`, a line feed and `body`. A failure
    // forgets the stored key, so that the next request attests a new one. Answers on the main loop.
    void assertion(std::string keyId, std::string message, std::string body,
                   std::function<void(std::optional<std::string>)> completion);

  private:
    using Operation = std::function<void(std::function<void()> done)>;
    void enqueue(Operation operation);
    void runNext();
    // The service's completion, handed back to the main loop whatever thread it came on.
    platform::AppAttest::Completion onMain(std::function<void(std::optional<std::string>)> then);

    void makeKey(std::function<void(std::optional<AttestedKey>)> completion);

    Context c_;
    std::deque<Operation> queue_;
    bool running_ = false;
    platform::Lifetime life_;
};

} // namespace pierwick
