#pragma once
// The digests, the keyed hash and the text forms that feedback requests are signed with. The digests
// come from OpenSSL's libcrypto; where it can't be loaded there are none, and nothing can be signed.

#include <optional>
#include <string>
#include <string_view>

namespace pierwick::FeedbackCrypto {

// Whether the digests can be made (libcrypto loads and has what they need).
bool available();
// SHA-256 of `bytes`: 32 raw bytes; none without libcrypto.
std::optional<std::string> sha256(std::string_view bytes);
// HMAC-SHA256 of `bytes` under `key` (any length): 32 raw bytes; none without libcrypto.
std::optional<std::string> hmacSha256(std::string_view key, std::string_view bytes);
// Standard base64 with padding and no line breaks.
std::string base64(std::string_view bytes);
// Two lowercase hexadecimal digits per byte, no separators.
std::string hex(std::string_view bytes);

} // namespace pierwick::FeedbackCrypto
