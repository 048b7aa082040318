/*
 * Builds the signed feedback request and reports how it ended. send() checks the configuration and
 * the crypto library, gathers the fields and asks for an attested key. With or without that key it
 * writes the JSON body and hands it to post(), which stamps and signs the body, adds an assertion
 * if there is a key, and transmits. The order matters, because the key's fields are part of the
 * body and the signature covers the finished body. Failures end in the completion as a
 * FeedbackError, success as an empty optional.
 */
#include "FeedbackRequest.h"

#include "FeedbackCrypto.h"
#include "FeedbackJson.h"
#include "FeedbackText.h"

#include "Pierwick/updates/UpdateText.h"

#include <cctype>
#include <cmath>
#include <map>
#include <memory>

namespace pierwick::FeedbackService {

namespace {

constexpr const char* kPlatform = "macOS";

std::string userAgent(const platform::Bundle& bundle, const platform::Processes& processes) {
    std::string name = appName(bundle);
    std::erase(name, ' ');
    return name + "/" + appVersion(bundle) + " (" + kPlatform + " " + osVersion(processes) + ")";
}

// What the server said, when its answer is a JSON object with a text "message": one line, bounded.
std::string serverMessage(const std::string& body) {
    auto message = FeedbackJson::textMember(body, "message");
    return message ? UpdateText::line(*message, kMaxMessageCharacters) : std::string();
}

void post(const Context& c, std::string body, const std::string& secret,
          std::optional<AppAttestClient::AttestedKey> key, Completion completion);

} // namespace

std::string osVersion(const platform::Processes& processes) {
    // Only the major version is asked for, so minor and patch are written as zeros: 14 gives
    // "14.0.0".
    return std::to_string(processes.systemMajorVersion()) + ".0.0";
}

std::optional<std::string> supportSecret(const platform::Bundle& bundle) {
    auto secret = bundle.infoString(kSecretKey);
    if (!secret || secret->empty() || secret->starts_with("$(")) return std::nullopt;
    return secret;
}

std::optional<std::string> supportHost(const platform::Bundle& bundle) {
    auto host = bundle.infoString(kHostKey);
    if (!host || host->empty() || host->starts_with("$(")) return std::nullopt;
    // The first colon splits name and port; without one, substr() takes the whole text as the
    // name. "host:8443" passes, while a scheme leaves slashes after its colon, which fail as a
    // port.
    auto colon = host->find(':');
    std::string_view name = std::string_view(*host).substr(0, colon);
    if (name.empty() || name.front() == '.' || name.front() == '-') return std::nullopt;
    for (char ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-') return std::nullopt;
    if (colon != std::string::npos) {
        std::string_view port = std::string_view(*host).substr(colon + 1);
        // This bounds the port's length, not its value: up to five digits pass.
        if (port.empty() || port.size() > 5) return std::nullopt;
        for (char ch : port)
            if (!std::isdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    }
    return host;
}

std::optional<std::string> endpoint(const platform::Bundle& bundle) {
    auto host = supportHost(bundle);
    if (!host) return std::nullopt;
    return "https://" + *host + kPath;
}

bool isConfigured(const platform::Bundle& bundle) {
    return supportSecret(bundle) && supportHost(bundle);
}

std::optional<std::string> signature(std::string_view timestamp, std::string_view body,
                                     std::string_view secret) {
    std::string signed_;
    signed_.reserve(timestamp.size() + 1 + body.size());
    // The line feed marks where the timestamp ends, so digits can't move between timestamp and
    // body and still give the same signed text.
    signed_.append(timestamp).append("\n").append(body);
    auto hash = FeedbackCrypto::hmacSha256(secret, signed_);
    if (!hash) return std::nullopt;
    return FeedbackCrypto::hex(*hash);
}

void send(const Context& c, Category category, const std::string& message, const std::string& email,
          Completion completion) {
    auto secret = supportSecret(c.bundle);
    if (!secret || !endpoint(c.bundle)) {
        // The refusal is posted to the loop instead of called here, so the caller's completion
        // doesn't run before send() has returned.
        c.loop.post([completion] { completion(FeedbackError{FeedbackError::Kind::notConfigured, 0, {}}); });
        return;
    }
    if (!FeedbackCrypto::available()) {
        c.loop.post([completion] { completion(FeedbackError{FeedbackError::Kind::signing, 0, {}}); });
        return;
    }
    std::map<std::string, std::string> fields{
        {"app", appName(c.bundle)}, {"category", std::string(rawValue(category))},
        {"message", message},       {"version", appVersion(c.bundle)},
        {"platform", kPlatform},    {"os", osVersion(c.processes)},
    };
    // The member is left out entirely when no address remains, instead of being sent empty.
    if (auto trimmed = FeedbackText::trimmingSpaces(email); !trimmed.empty()) fields["email"] = trimmed;

    // The callback keeps its own copies of the fields, the secret and the context. The context is
    // a set of references, so the bundle, loop, network and attest client must outlive the
    // request.
    c.appAttest.attestedKey([c, fields = std::move(fields), secret = *secret,
                             completion](std::optional<AppAttestClient::AttestedKey> key) mutable {
        // A missing key is no error: the request then goes out with the signature alone.
        if (key) {
            fields["attest_key_id"] = key->keyId;
            fields["attest_attestation"] = key->attestationBase64;
        }
        auto body = FeedbackJson::write(fields);
        if (!body) return completion(FeedbackError{FeedbackError::Kind::encoding, 0, {}});
        post(c, std::move(*body), secret, std::move(key), std::move(completion));
    });
}

namespace {

void post(const Context& c, std::string body, const std::string& secret,
          std::optional<AppAttestClient::AttestedKey> key, Completion completion) {
    // The fraction is dropped, and this one text is used for the signature, the header and the
    // assertion. Reading the clock again could give texts that don't match.
    auto timestamp = std::to_string(static_cast<long long>(std::trunc(c.loop.nowWall())));
    auto signed_ = signature(timestamp, body, secret);
    if (!signed_) return completion(FeedbackError{FeedbackError::Kind::signing, 0, {}});
    // Shared, because the assertion may arrive after post() has returned, and the copies of the
    // lambda below must fill in the same request.
    auto request = std::make_shared<platform::HttpRequest>();
    request->method = "POST";
    // send() has already found an endpoint in this bundle, which is what allows the dereference.
    request->url = *endpoint(c.bundle);
    request->timeout = kTimeout;
    // The signed body and the e-mail go to the maker's host alone: a redirect is an answer, not a path.
    request->followRedirects = false;
    request->maxResponseBytes = kMaxAnswerBytes;
    request->cutResponseAtLimit = true;
    request->headers = {{"Content-Type", "application/json"},
                        {"Accept", "application/json"},
                        {"X-Support-Timestamp", timestamp},
                        {"X-Support-Signature", *signed_}};
    // These must be exactly the bytes that were signed; writing the JSON anew or changing it after
    // signing would break the signature.
    request->body = body;

    auto transmit = [c, request, completion](std::optional<std::string> assertion) {
        if (assertion) request->headers.emplace_back("X-Support-Assertion", *assertion);
        request->headers.emplace_back("User-Agent", userAgent(c.bundle, c.processes));
        c.http.send(*request, [completion](platform::HttpResponse response) {
            // Status 0 stands for no HTTP response, so the transport's error text is reported in
            // place of a status.
            if (response.status == 0)
                return completion(FeedbackError{FeedbackError::Kind::network, 0,
                                                response.error.empty() ? "no response" : response.error});
            if (response.status == 200) return completion(std::nullopt);
            completion(
                FeedbackError{FeedbackError::Kind::server, response.status, serverMessage(response.body)});
        });
    };
    if (!key) return transmit(std::nullopt);
    // The assertion is made over the same timestamp and body as the signature, and transmit runs
    // once its result is there.
    c.appAttest.assertion(key->keyId, timestamp, body, transmit);
}

} // namespace

} // namespace pierwick::FeedbackService
