/*
 * Decodes the Ed25519 public key and checks signatures with it through libcrypto, whose function
 * table may be absent at run time. The key and the signatures go through the same base64 decoder.
 * fromBase64 reduces either accepted key form to 32 raw bytes, and verify builds a fresh libcrypto
 * key from those bytes on each call, so no libcrypto object outlives a call. Malformed input or a
 * failing library call gives an empty key or false.
 */
#include "Pierwick/updates/UpdateKey.h"

#include "Pierwick/core/LibCrypto.h"

#include <memory>

namespace pierwick {

namespace {

// Needs no check of LibCrypto::get(): unique_ptr skips its deleter for null, and a non-null key
// can only have come from the loaded library.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { LibCrypto::get()->EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { LibCrypto::get()->EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict base64 (with padding, whitespace skipped); empty for anything malformed.
std::optional<std::string> decodeBase64(std::string_view text) {
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') compact.push_back(c);
    // Four characters carry up to three bytes, so any other total means that characters are
    // missing.
    if (compact.empty() || compact.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < compact.size(); i += 4) {
        const bool last = i + 4 == compact.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = compact[i + j];
            int digit = 0;
            if (c == '=') {
                // Padding only at the end of the last group, at most two.
                if (!last || j < 2) return std::nullopt;
                ++padding;
            } else {
                if (padding) return std::nullopt;
                digit = base64Digit(c);
                if (digit < 0) return std::nullopt;
            }
            // A padding character adds six zero bits, so each group ends up 24 bits wide and the
            // shifts below stay the same. "TQ==" has digits 19 and 16, the top byte is 77 ("M"),
            // and two paddings drop the other two bytes.
            group = (group << 6) | static_cast<std::uint32_t>(digit);
        }
        out.push_back(static_cast<char>(group >> 16));
        if (padding < 2) out.push_back(static_cast<char>((group >> 8) & 0xff));
        if (padding < 1) out.push_back(static_cast<char>(group & 0xff));
    }
    return out;
}

} // namespace

std::optional<UpdateKey> UpdateKey::fromBase64(std::string_view text) {
    auto bytes = decodeBase64(text);
    if (!bytes) return std::nullopt;
    std::array<std::uint8_t, 32> raw{};
    // A raw key needs no libcrypto here. The two forms can't be confused, because an Ed25519
    // SubjectPublicKeyInfo takes 44 bytes.
    if (bytes->size() == raw.size()) {
        std::copy(bytes->begin(), bytes->end(), raw.begin());
        return UpdateKey(raw);
    }
    const LibCrypto* crypto = LibCrypto::get();
    if (!crypto) return std::nullopt;
    auto* p = reinterpret_cast<const unsigned char*>(bytes->data());
    Pkey key(crypto->d2i_PUBKEY(nullptr, &p, static_cast<long>(bytes->size())));
    if (!key || crypto->EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return std::nullopt;
    // d2i_PUBKEY moves `p` past what it parsed, so stopping short of the end means extra bytes
    // after the key.
    if (p != reinterpret_cast<const unsigned char*>(bytes->data()) + bytes->size()) return std::nullopt;
    size_t length = raw.size();
    // `length` goes in as the buffer's capacity and comes back as the number of bytes written.
    if (crypto->EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1 || length != raw.size())
        return std::nullopt;
    return UpdateKey(raw);
}

bool UpdateKey::verify(std::string_view message, std::string_view signatureBase64) const {
    auto signature = decodeBase64(signatureBase64);
    const LibCrypto* crypto = LibCrypto::get();
    if (!signature || signature->size() != 64 || !crypto) return false;
    Pkey key(crypto->EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw_.data(), raw_.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(crypto->EVP_MD_CTX_new());
    if (!key || !context) return false;
    // The digest stays null because Ed25519 does its own hashing; it also works only on the whole
    // message in one call.
    if (crypto->EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Compared with 1 because errors can be negative, which would convert to true.
    return crypto->EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                                    signature->size(), reinterpret_cast<const unsigned char*>(message.data()),
                                    message.size()) == 1;
}

} // namespace pierwick
