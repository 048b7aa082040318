#pragma once
// App Attest for tests: deterministic key identifiers, attestations and assertions that spell out
// what they were made over, answered on the main loop; each step can be made to fail.

#include "Platform/AppAttest.h"
#include "Platform/MainLoop.h"

#include <string>
#include <vector>

namespace pierwick::sim {

class SimAppAttest final : public platform::AppAttest {
  public:
    explicit SimAppAttest(platform::MainLoop& loop) : loop_(loop) {}

    bool isSupported() const override { return supported; }

    void generateKey(Completion completion) override {
        calls.push_back("generateKey");
        if (failGenerateKey) return answer(std::move(completion), std::nullopt);
        answer(std::move(completion), "sim-key-" + std::to_string(++keysMade_));
    }

    void attestKey(const std::string& keyId, const std::string& clientDataHash,
                   Completion completion) override {
        calls.push_back("attestKey");
        attestedHashes.push_back(clientDataHash);
        if (failAttestKey) return answer(std::move(completion), std::nullopt);
        answer(std::move(completion), attestation(keyId, clientDataHash));
    }

    void generateAssertion(const std::string& keyId, const std::string& clientDataHash,
                           Completion completion) override {
        calls.push_back("generateAssertion");
        assertedHashes.push_back(clientDataHash);
        if (failAssertion) return answer(std::move(completion), std::nullopt);
        answer(std::move(completion), assertion(keyId, clientDataHash));
    }

    // What this service answers for a key and a hash.
    static std::string attestation(const std::string& keyId, const std::string& hash) {
        return "attestation:" + keyId + ":" + hash;
    }
    static std::string assertion(const std::string& keyId, const std::string& hash) {
        return "assertion:" + keyId + ":" + hash;
    }

    bool supported = true;
    bool failGenerateKey = false, failAttestKey = false, failAssertion = false;
    // Every call by name, and the client data hashes handed in, in order.
    std::vector<std::string> calls;
    std::vector<std::string> attestedHashes, assertedHashes;

  private:
    void answer(Completion completion, std::optional<std::string> value) {
        std::string error = value ? "" : "the App Attest service failed";
        loop_.post([completion = std::move(completion), value = std::move(value), error] {
            completion(value, error);
        });
    }

    platform::MainLoop& loop_;
    int keysMade_ = 0;
};

} // namespace pierwick::sim
