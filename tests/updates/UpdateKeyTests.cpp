/*
 * Checks which texts parse as an update key and which signatures that key then accepts. Keys and
 * signatures come from throwaway signers made in each test, so a bad case differs from a good one
 * in a single respect.
 */
#include "Pierwick/updates/UpdateKey.h"
#include "TestSigner.h"

#include <gtest/gtest.h>

using namespace pierwick;
using pierwick::test::TestSigner;

TEST(UpdateKey, AcceptsOnlyEd25519KeysInEitherForm) {
    TestSigner signer;
    const std::string spki = signer.spkiPublicKey();
    EXPECT_TRUE(UpdateKey::fromBase64(signer.rawPublicKey()));
    EXPECT_TRUE(UpdateKey::fromBase64(spki));
    // The break falls after 30 characters, inside a group of four, so white space must be skipped
    // wherever it stands.
    EXPECT_TRUE(UpdateKey::fromBase64(spki.substr(0, 30) + "\n  " + spki.substr(30)));

    TestSigner ecKey(EVP_PKEY_EC);
    // Dropping four base64 characters loses three key bytes; 31 bytes is one short of a raw
    // Ed25519 key. The EC key is well formed but of another algorithm.
    for (std::string bad : {std::string(), std::string("not base64!"), signer.rawPublicKey().substr(4),
                            spki + "AAAA", ecKey.spkiPublicKey(), TestSigner::base64(std::string(31, 'k'))})
        EXPECT_FALSE(UpdateKey::fromBase64(bad)) << bad;
}

TEST(UpdateKey, VerifiesOnlyTheSignersExactMessage) {
    TestSigner signer, stranger;
    auto key = UpdateKey::fromBase64(signer.spkiPublicKey());
    ASSERT_TRUE(key);
    const std::string message = "pierwick-update-item 1\n2:42\n";
    const std::string signature = signer.sign(message);
    EXPECT_TRUE(key->verify(message, signature));

    std::string flipped = signature;
    // Both letters are in the base64 alphabet, so the text still decodes to the full length and
    // only the signature check can refuse it.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    const std::string cases[] = {
        stranger.sign(message),       // another key
        flipped,                      // damaged
        signature.substr(0, 40),      // short
        "",                           // missing
        signature + "AAAA",           // too long
        "%%%%" + signature.substr(4), // not base64
    };
    for (const auto& bad : cases)
        EXPECT_FALSE(key->verify(message, bad)) << bad;
    EXPECT_FALSE(key->verify(message + " ", signature));
}
