/*
 * Hashes, signs and encodes byte strings through the libcrypto functions that LibCrypto::get()
 * hands out; hex alone needs no library. sha256 and hmacSha256 return raw bytes, not text, so a
 * caller that wants to print a digest passes it on to hex or base64. An empty digest means that
 * nothing was computed.
 */
#include "FeedbackCrypto.h"

#include "Pierwick/core/LibCrypto.h"

namespace pierwick::FeedbackCrypto {

namespace {
const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
} // namespace

// Without libcrypto nothing can be signed: the results are empty.
std::string sha256(std::string_view bytes) {
    const LibCrypto* crypto = LibCrypto::get();
    if (!crypto) return {};
    std::string out(SHA256_DIGEST_LENGTH, '\0');
    crypto->SHA256(bytesOf(bytes), bytes.size(), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view bytes) {
    const LibCrypto* crypto = LibCrypto::get();
    if (!crypto) return {};
    // Sized for the longest digest libcrypto can produce; HMAC reports the true length, 32 for
    // SHA-256, and the rest is cut off.
    std::string out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    // An empty key still needs a valid pointer.
    static const unsigned char kNoKey = 0;
    crypto->HMAC(crypto->EVP_sha256(), key.empty() ? &kNoKey : bytesOf(key), static_cast<int>(key.size()), bytesOf(bytes),
         bytes.size(), reinterpret_cast<unsigned char*>(out.data()), &length);
    out.resize(length);
    return out;
}

std::string base64(std::string_view bytes) {
    const LibCrypto* crypto = LibCrypto::get();
    if (!crypto) return {};
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock writes: 5 bytes give 4 * 2 + 1 = 9, cut to 8 below.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length = crypto->EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytesOf(bytes),
                                 static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(length));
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
