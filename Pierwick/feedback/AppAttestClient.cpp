/*
 * Runs attestation work as a queue of operations, each given a `done` callback that starts the
 * next. Service answers pass through onMain, so they reach the main loop before touching the queue
 * or the stored key. attestedKey reads or fills the store and assertion clears it when signing
 * fails; sharing one queue keeps them from interleaving.
 */
#include "AppAttestClient.h"

#include "FeedbackCrypto.h"

namespace pierwick {

void AppAttestClient::enqueue(Operation operation) {
    queue_.push_back(std::move(operation));
    if (!running_) runNext();
}

void AppAttestClient::runNext() {
    if (queue_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    // Taken off the queue before it runs, because an operation may finish at once and re-enter
    // runNext.
    auto operation = std::move(queue_.front());
    queue_.pop_front();
    // Each operation must call this exactly once: without it the queue stalls, and a second call
    // would start another operation too early.
    operation(life_.guard([this] { runNext(); }));
}

platform::AppAttest::Completion
AppAttestClient::onMain(std::function<void(std::optional<std::string>)> then) {
    return [poster = c_.loop.poster(), weak = life_.weak(),
            then = std::move(then)](std::optional<std::string> value, std::string) {
        poster.post([weak, then, value = std::move(value)] {
            // Checked on the main loop just before use, since the callbacks hold a plain `this`
            // and the client may have gone while the answer was waiting.
            if (!weak.expired()) then(value);
        });
    };
}

void AppAttestClient::attestedKey(std::function<void(std::optional<AttestedKey>)> completion) {
    enqueue([this, completion = std::move(completion)](std::function<void()> done) {
        auto finish = [completion, done](std::optional<AttestedKey> key) {
            // The caller hears the result before the next operation starts; anything it enqueues
            // here joins the end of the queue.
            completion(std::move(key));
            done();
        };
        if (!c_.service.isSupported() || !FeedbackCrypto::available()) return finish(std::nullopt);
        auto keyId = c_.defaults.stringForKey(kKeyIdKey);
        auto attestation = c_.defaults.storedObject(kAttestationKey);
        // Both entries are needed; if either is missing, or the attestation is not data, a new key
        // is made.
        if (keyId && attestation && attestation->isData()) {
            const auto& bytes = *attestation->asData();
            return finish(AttestedKey{
                *keyId, FeedbackCrypto::base64({reinterpret_cast<const char*>(bytes.data()), bytes.size()})});
        }
        makeKey(finish);
    });
}

void AppAttestClient::makeKey(std::function<void(std::optional<AttestedKey>)> completion) {
    c_.service.generateKey(onMain([this, completion](std::optional<std::string> keyId) {
        auto keyHash = keyId ? FeedbackCrypto::sha256(*keyId) : std::nullopt;
        // Covers both a missing key and a failed hash.
        if (!keyHash) return completion(std::nullopt);
        c_.service.attestKey(
            *keyId, *keyHash,
            onMain([this, completion, keyId = *keyId](std::optional<std::string> attestation) {
                if (!attestation) return completion(std::nullopt);
                // Stored only once attestation has succeeded, so a failed attempt leaves the
                // defaults unchanged. The attestation is kept as raw bytes and encoded when handed
                // out.
                c_.defaults.set(kKeyIdKey, keyId);
                c_.defaults.set(kAttestationKey, platform::Bytes(attestation->begin(), attestation->end()));
                completion(AttestedKey{keyId, FeedbackCrypto::base64(*attestation)});
            }));
    }));
}

void AppAttestClient::assertion(std::string keyId, std::string message, std::string body,
                                std::function<void(std::optional<std::string>)> completion) {
    // Message "a" and body "b" are signed as the three bytes a, line feed, b.
    enqueue([this, keyId = std::move(keyId), signed_ = message + '\n' + body,
             completion = std::move(completion)](std::function<void()> done) {
        auto hash = FeedbackCrypto::sha256(signed_);
        // A failed hash leaves the stored key in place; only a failed assertion from the service
        // removes it.
        if (!hash) {
            completion(std::nullopt);
            return done();
        }
        c_.service.generateAssertion(keyId, *hash,
                                     onMain([this, completion, done](std::optional<std::string> assertion) {
                                         if (!assertion) {
                                             c_.defaults.remove(kKeyIdKey);
                                             c_.defaults.remove(kAttestationKey);
                                             completion(std::nullopt);
                                         } else {
                                             completion(FeedbackCrypto::base64(*assertion));
                                         }
                                         done();
                                     }));
    });
}

} // namespace pierwick
