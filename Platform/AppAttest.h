#pragma once
// The system's App Attest service: a hardware-backed key per app and user, an attestation of that
// key by the maker of the machine, and assertions signed with it. Completions may run on any thread.

#include <functional>
#include <optional>
#include <string>

namespace pierwick::platform {

class AppAttest {
  public:
    // The value on success, else empty with the service's error text.
    using Completion = std::function<void(std::optional<std::string> value, std::string error)>;
    virtual ~AppAttest() = default;

    // Whether this machine offers the service at all.
    virtual bool isSupported() const = 0;
    // Creates a new key; the value is its identifier.
    virtual void generateKey(Completion completion) = 0;
    // Attests `keyId` over `clientDataHash` (32 bytes); the value is the attestation object's bytes.
    virtual void attestKey(const std::string& keyId, const std::string& clientDataHash,
                           Completion completion) = 0;
    // Signs `clientDataHash` (32 bytes) with `keyId`; the value is the assertion's bytes.
    virtual void generateAssertion(const std::string& keyId, const std::string& clientDataHash,
                                   Completion completion) = 0;
};

} // namespace pierwick::platform
