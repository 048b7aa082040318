/*
 * Generates a fresh key through OpenSSL and gives out its public half and its signatures as base64
 * text. Both constructors end in the same key generation, and the key then stays unchanged for the
 * signer's life. Two signers therefore hold different keys, which lets a test sign an item with
 * the wrong one.
 */
#pragma once
// An Ed25519 key pair made for one test, and signatures with it, in the feed's base64 forms.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace pierwick::test {

class TestSigner {
  public:
    TestSigner() : TestSigner(EVP_PKEY_ED25519) {}
    // A key of another kind (for keys that must be refused).
    explicit TestSigner(int keyType) {
        // Held by a smart pointer so that the throws below free it.
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(keyType, nullptr),
                                                                        EVP_PKEY_CTX_free);
        EVP_PKEY* key = nullptr;
        if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1) throw std::runtime_error("keygen init");
        // An EC key needs its curve chosen before generation; Ed25519 has no such parameter.
        if (keyType == EVP_PKEY_EC &&
            EVP_PKEY_CTX_set_ec_paramgen_curve_nid(ctx.get(), NID_X9_62_prime256v1) != 1)
            throw std::runtime_error("curve");
        if (EVP_PKEY_keygen(ctx.get(), &key) != 1) throw std::runtime_error("keygen");
        key_.reset(key);
    }

    // The 32 raw public-key bytes.
    std::string rawPublicKey() const {
        std::string raw(32, '\0');
        size_t length = raw.size();
        EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
        return base64(raw);
    }
    // The DER SubjectPublicKeyInfo, as in the body of a PEM "PUBLIC KEY".
    std::string spkiPublicKey() const {
        unsigned char* der = nullptr;
        // Given a null pointer, `i2d_PUBKEY` allocates the buffer itself and leaves the caller to
        // free it.
        int length = i2d_PUBKEY(key_.get(), &der);
        std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(length));
        OPENSSL_free(der);
        return base64(out);
    }
    std::string sign(const std::string& message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // No digest is named because Ed25519 hashes internally; for the same reason the message is
        // signed in one call, not fed in pieces.
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get());
        std::string signature(64, '\0');
        size_t length = signature.size();
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size());
        return base64(signature);
    }

    static std::string base64(const std::string& bytes) {
        // Four characters for every three bytes begun, plus the NUL that `EVP_EncodeBlock`
        // appends: 32 bytes need 4 * 11 + 1 = 45. It returns 44, and the resize drops the NUL.
        std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
        int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
        out.resize(static_cast<size_t>(n));
        return out;
    }

  private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, EVP_PKEY_free};
};

} // namespace pierwick::test
