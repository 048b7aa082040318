#pragma once
// The update feed's Ed25519 public key, which every offered update must be signed with.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pierwick {

class UpdateKey {
  public:
    // Reads a key given in base64: the 32 raw key bytes, or a DER SubjectPublicKeyInfo (the body of
    // a PEM "PUBLIC KEY") holding an Ed25519 key. Whitespace is ignored. Empty for anything else.
    static std::optional<UpdateKey> fromBase64(std::string_view text);

    // True only when `signatureBase64` is a valid Ed25519 signature of `message` by this key.
    bool verify(std::string_view message, std::string_view signatureBase64) const;

  private:
    explicit UpdateKey(const std::array<std::uint8_t, 32>& raw) : raw_(raw) {}
    std::array<std::uint8_t, 32> raw_;
};

} // namespace pierwick
