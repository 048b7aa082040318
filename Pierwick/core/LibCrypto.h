#pragma once
// OpenSSL's libcrypto, loaded on first use: only a signed update feed and signed feedback need it, so
// an app with both off never maps it. Callers take the functions they need from the loaded table.

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include "Platform/FunctionTable.h"

namespace pierwick {

// clang-format off
#define PIERWICK_LIBCRYPTO_FUNCTIONS(X) \
    X(SHA256) \
    X(HMAC) \
    X(EVP_sha256) \
    X(d2i_PUBKEY) \
    X(EVP_PKEY_get_id) \
    X(EVP_PKEY_free) \
    X(EVP_PKEY_get_raw_public_key) \
    X(EVP_PKEY_new_raw_public_key) \
    X(EVP_MD_CTX_new) \
    X(EVP_MD_CTX_free) \
    X(EVP_DigestVerifyInit) \
    X(EVP_DigestVerify)
// clang-format on

struct LibCrypto {
    PIERWICK_LIBCRYPTO_FUNCTIONS(PIERWICK_FUNCTION_TABLE_MEMBER)

    // The library, loaded on the first call; null when it or one of its functions is missing.
    static const LibCrypto* get();
};

} // namespace pierwick
