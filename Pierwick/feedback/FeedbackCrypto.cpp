/*
 * Computes SHA-256 and HMAC-SHA256 through the functions that LibCrypto::get() offers, and writes
 * raw bytes as base64 or hex with its own code. The two digest functions return nothing when get()
 * gives null, while the two encoders need no library. Digests are raw bytes held in a std::string,
 * so they must go through hex() or base64() before they can serve as text.
 */
#include "FeedbackCrypto.h"

#include "Pierwick/core/LibCrypto.h"

#include <algorithm>

namespace pierwick::FeedbackCrypto {

namespace {
const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
} // namespace

bool available() {
    return LibCrypto::get() != nullptr;
}

std::optional<std::string> sha256(std::string_view bytes) {
    const LibCrypto* crypto = LibCrypto::get();
    if (!crypto) return std::nullopt;
    std::string out(SHA256_DIGEST_LENGTH, '\0');
    crypto->SHA256(bytesOf(bytes), bytes.size(), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

std::optional<std::string> hmacSha256(std::string_view key, std::string_view bytes) {
    const LibCrypto* crypto = LibCrypto::get();
    if (!crypto) return std::nullopt;
    std::string out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    // An empty key still needs a valid pointer.
    static const unsigned char kNoKey = 0;
    // HMAC returns null on failure. On success it stores the digest's length, and the buffer,
    // sized for the largest digest, is cut down to it.
    if (!crypto->HMAC(crypto->EVP_sha256(), key.empty() ? &kNoKey : bytesOf(key),
                      static_cast<int>(key.size()), bytesOf(bytes), bytes.size(),
                      reinterpret_cast<unsigned char*>(out.data()), &length))
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(4 * ((bytes.size() + 2) / 3));
    // Three bytes form a 24-bit group that is read as four 6-bit digits from the top. The single
    // byte "M" (0x4D) gives the group 0x4D0000, digits 19 and 16, then two pads: "TQ==".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t n = std::min<size_t>(3, bytes.size() - i);
        unsigned group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

} // namespace pierwick::FeedbackCrypto
