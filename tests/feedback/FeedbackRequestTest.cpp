// The signed feedback request and the App Attest client, against simulated HTTP and App Attest.

#include "FeedbackFixture.h"

#include "Pierwick/feedback/FeedbackCrypto.h"
#include "Pierwick/feedback/FeedbackJson.h"

#include <gtest/gtest.h>

using namespace pierwick;
using test::FeedbackFixture;

namespace {

// GoogleTest builds a fresh fixture for each test, so key names start at sim-key-1 and the clock
// at 1800000000; the expected texts below rely on both.
struct FeedbackRequestTest : ::testing::Test {
    FeedbackFixture f;
};

// Keeps the order of the headers, which a lookup by name would hide.
std::vector<std::string> headerNames(const platform::HttpRequest& request) {
    std::vector<std::string> names;
    for (const auto& header : request.headers)
        names.push_back(header.first);
    return names;
}

// Known vectors pin the digests and the lower-case hex. In Base64, the bytes FF FE 80 split into
// the six-bit groups 63, 63, 58 and 0, hence "//6A"; sign-extended chars would spoil them.
TEST(FeedbackCryptoTest, KnownDigests) {
    // RFC 4231, test case 2, and the SHA-256 of "abc".
    EXPECT_EQ(FeedbackCrypto::hex(FeedbackCrypto::hmacSha256("Jefe", "what do ya want for nothing?").value()),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(FeedbackCrypto::hex(FeedbackCrypto::sha256("abc").value()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // RFC 4648's vectors, and bytes with the high bit set.
    for (auto [bytes, text] : std::vector<std::pair<std::string, std::string>>{{"", ""},
                                                                               {"f", "Zg=="},
                                                                               {"fo", "Zm8="},
                                                                               {"foo", "Zm9v"},
                                                                               {"foob", "Zm9vYg=="},
                                                                               {"fooba", "Zm9vYmE="},
                                                                               {"foobar", "Zm9vYmFy"},
                                                                               {"\xff\xfe\x80", "//6A"}})
        EXPECT_EQ(FeedbackCrypto::base64(bytes), text);
    // The signature is the hex HMAC of timestamp, line feed and body under the secret. Its 32
    // bytes make 64 digits whatever the input's length.
    EXPECT_EQ(FeedbackService::signature("1800000000", "{}", "key"),
              FeedbackCrypto::hex(FeedbackCrypto::hmacSha256("key", "1800000000\n{}").value()));
    EXPECT_EQ(FeedbackService::signature("1", "", "").value().size(), 64u);
}

TEST_F(FeedbackRequestTest, SignedRequestWithAttestedKeyAndAssertion) {
    ASSERT_EQ(f.send("Line one\nsee a/b \"quoted\"", " \t me@example.com \t"), "ok");
    ASSERT_EQ(f.http.requests.size(), 1u);
    const auto& request = f.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, FeedbackFixture::kEndpoint);
    EXPECT_EQ(request.timeout, 20);

    // The hash given for attestation is the SHA-256 of the key's own name; the body carries the
    // result in Base64.
    std::string attestation = FeedbackCrypto::base64(
        sim::SimAppAttest::attestation("sim-key-1", FeedbackCrypto::sha256("sim-key-1").value()));
    // The whole text is compared because the signature covers these exact bytes. The names stand
    // in alphabetical order, the slash is written as \/, and the address has lost its outer
    // blanks.
    EXPECT_EQ(request.body,
              "{\"app\":\"Pierwick\",\"attest_attestation\":\"" + attestation +
                  "\",\"attest_key_id\":\"sim-key-1\",\"category\":\"feedback\","
                  "\"email\":\"me@example.com\",\"message\":\"Line one\\nsee a\\/b \\\"quoted\\\"\","
                  "\"os\":\"26.0.0\",\"platform\":\"macOS\",\"version\":\"1.4 (210)\"}");

    EXPECT_EQ(headerNames(request),
              (std::vector<std::string>{"Content-Type", "Accept", "X-Support-Timestamp",
                                        "X-Support-Signature", "X-Support-Assertion", "User-Agent"}));
    EXPECT_EQ(f.header("Content-Type"), "application/json");
    EXPECT_EQ(f.header("Accept"), "application/json");
    std::string timestamp = "1800000000";
    EXPECT_EQ(f.header("X-Support-Timestamp"), timestamp);
    EXPECT_EQ(f.header("X-Support-Signature"), FeedbackFixture::signatureOf(timestamp, request.body));
    // The assertion covers the same text as the HMAC, but through the raw 32 bytes of its SHA-256
    // and not as hex. So the body has to be final before the assertion is asked for.
    std::string signedHash = FeedbackCrypto::sha256(timestamp + "\n" + request.body).value();
    EXPECT_EQ(f.header("X-Support-Assertion"),
              FeedbackCrypto::base64(sim::SimAppAttest::assertion("sim-key-1", signedHash)));
    EXPECT_EQ(f.header("User-Agent"), "Pierwick/1.4 (210) (macOS 26.0.0)");

    // The key is kept: the next send attests nothing.
    f.attest.calls.clear();
    ASSERT_EQ(f.send(), "ok");
    EXPECT_EQ(f.attest.calls, std::vector<std::string>{"generateAssertion"});
}

// An unsupported service isn't called at all: the attest fields and the assertion header drop out
// and the HMAC signature remains. An address of blanks leaves out the email field, and the blanks
// in the app's name are dropped from the User-Agent, where a product name can't hold them.
TEST_F(FeedbackRequestTest, WithoutAppAttestTheRequestStillGoesSigned) {
    f.attest.supported = false;
    f.bundle.info_["CFBundleDisplayName"] = "Pier Wick App";
    ASSERT_EQ(f.send("Hello", "   "), "ok");
    const auto& body = f.lastRequest().body;
    EXPECT_EQ(body.find("attest_"), std::string::npos);
    EXPECT_EQ(body.find("email"), std::string::npos);
    EXPECT_FALSE(f.header("X-Support-Assertion"));
    EXPECT_EQ(f.header("X-Support-Signature"), FeedbackFixture::signatureOf("1800000000", body));
    EXPECT_EQ(f.header("User-Agent"), "PierWickApp/1.4 (210) (macOS 26.0.0)");
    EXPECT_TRUE(f.attest.calls.empty());
}

// Blanks are trimmed from the address but line breaks aren't: the line feed goes out as the escape
// \n inside the JSON text.
TEST_F(FeedbackRequestTest, EmailKeepsALineBreakAtItsEnd) {
    ASSERT_EQ(f.send("Hello", " a@b.c\n"), "ok");
    EXPECT_NE(f.lastRequest().body.find("\"email\":\"a@b.c\\n\""), std::string::npos);
}

TEST_F(FeedbackRequestTest, FailedAssertionSendsWithoutItAndForgetsTheKey) {
    f.attest.failAssertion = true;
    // The body still names the key because it was finished before the assertion, which covers it,
    // could fail. The failure then drops both stored parts, so the next send starts over with
    // sim-key-2.
    ASSERT_EQ(f.send(), "ok");
    EXPECT_NE(f.lastRequest().body.find("\"attest_key_id\":\"sim-key-1\""), std::string::npos);
    EXPECT_FALSE(f.header("X-Support-Assertion"));
    EXPECT_FALSE(f.defaults.storedObject(AppAttestClient::kKeyIdKey));
    EXPECT_FALSE(f.defaults.storedObject(AppAttestClient::kAttestationKey));

    f.attest.failAssertion = false;
    ASSERT_EQ(f.send(), "ok");
    EXPECT_NE(f.lastRequest().body.find("\"attest_key_id\":\"sim-key-2\""), std::string::npos);
    EXPECT_TRUE(f.header("X-Support-Assertion"));
}

TEST_F(FeedbackRequestTest, FailedKeyWorkSendsWithoutAttestFields) {
    for (bool failGenerate : {true, false}) {
        SCOPED_TRACE(failGenerate ? "key generation fails" : "attestation fails");
        // Exactly one of the two steps fails in each pass. In the second, a key has been
        // generated, yet its name isn't stored, since name and attestation are useful only as a
        // pair.
        f.attest.failGenerateKey = failGenerate;
        f.attest.failAttestKey = !failGenerate;
        ASSERT_EQ(f.send(), "ok");
        EXPECT_EQ(f.lastRequest().body.find("attest_"), std::string::npos);
        EXPECT_FALSE(f.header("X-Support-Assertion"));
        EXPECT_FALSE(f.defaults.storedObject(AppAttestClient::kKeyIdKey));
    }
}

TEST_F(FeedbackRequestTest, UnconfiguredBuildsSendNothing) {
    struct Case {
        const char* name;
        std::optional<platform::Value> secret, host;
    };
    std::vector<Case> cases{
        {"no secret", std::nullopt, "support.example.com"},
        {"secret is a number", platform::Value(42), "support.example.com"},
        {"empty secret", "", "support.example.com"},
        {"unexpanded setting", "$(SUPPORT_SECRET)", "support.example.com"},
        {"no host", "s", std::nullopt},
        {"empty host", "s", ""},
        {"host with a scheme", "s", "http://evil.example"},
        {"host with a path", "s", "example.com/x?"},
        {"host with a user", "s", "me@example.com"},
        {"host with a bad port", "s", "example.com:80a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one bundle, so an absent value is erased; otherwise the row before would
        // supply it.
        auto set = [&](const char* key, const std::optional<platform::Value>& v) {
            if (v)
                f.bundle.info_[key] = *v;
            else
                f.bundle.info_.erase(key);
        };
        set("SupportSecret", c.secret);
        set("SupportHost", c.host);
        EXPECT_FALSE(FeedbackService::isConfigured(f.bundle));
        EXPECT_EQ(f.send(), "Feedback isn't available in this build.");
        // Neither service is touched, because the configuration is checked before key work and
        // network.
        EXPECT_TRUE(f.http.requests.empty());
        EXPECT_TRUE(f.attest.calls.empty());
    }
    f.bundle.info_["SupportHost"] = "localhost:8443";
    EXPECT_EQ(FeedbackService::endpoint(f.bundle), "https://localhost:8443/api/support");
}

TEST_F(FeedbackRequestTest, OutcomesAndTheirTexts) {
    struct Case {
        int status;
        std::string body;
        std::string expected;
    };
    std::vector<Case> cases{
        {200, "not read", "ok"},
        {204, "", "The server didn't accept it (204)."},
        {500, R"({"message":"Slow down \/ later \u00e9\ud83d\ude00"})", "Slow down / later é😀"},
        {500, "<html>oops</html>", "The server didn't accept it (500)."},
        {500, R"({"message":42})", "The server didn't accept it (500)."},
        {500, R"(["message"])", "The server didn't accept it (500)."},
        {500, R"({"message":"cut)", "The server didn't accept it (500)."},
        {500, R"({"a":[{"b":null}],"message":"nested fine","c":-1.5e3})", "nested fine"},
        {500, std::string(100000, '['), "The server didn't accept it (500)."},
        {401, R"({"message":"bad signature"})", "This build can't send feedback — please use the website."},
        {429, "", "Too many messages in a row — try again in a few minutes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        f.answer(c.status, c.body);
        EXPECT_EQ(f.send(), c.expected);
    }
    // The fixture routes only its own endpoint, so this host gets no answer and the transport's
    // reason follows the host's name.
    f.bundle.info_["SupportHost"] = "down.example.com";
    EXPECT_EQ(f.send(), "Couldn't reach down.example.com: could not connect");
}

TEST_F(FeedbackRequestTest, SameSecondSameSignature) {
    f.attest.supported = false;
    // The two sends fall 0.2 s and 0.5 s after 1800000000. The timestamp drops the fraction, so
    // body, signature and headers come out alike; with App Attest off, no assertion takes part in
    // the comparison.
    f.loop.advance(0.2);
    int done = 0;
    for (int i = 0; i < 2; ++i) {
        FeedbackService::send(f.context, FeedbackService::Category::bug, "Same", "", [&](auto) { ++done; });
        f.loop.advance(0.3);
    }
    f.loop.advance(1);
    ASSERT_EQ(done, 2);
    ASSERT_EQ(f.http.requests.size(), 2u);
    EXPECT_EQ(f.http.requests[0].headers, f.http.requests[1].headers);
    EXPECT_EQ(f.header("X-Support-Timestamp"), "1800000000");
}

TEST_F(FeedbackRequestTest, AppAttestClientReusesStoredKeyAndRenewsAPartialOne) {
    f.defaults.set(AppAttestClient::kKeyIdKey, "stored-key");
    // The attestation is stored as raw bytes and encoded on the way out: the bytes 61 62 give
    // YWI=.
    f.defaults.set(AppAttestClient::kAttestationKey, platform::Bytes{'a', 'b'});
    std::optional<AppAttestClient::AttestedKey> key;
    f.client.attestedKey([&](auto k) { key = k; });
    f.loop.runPending();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->keyId, "stored-key");
    EXPECT_EQ(key->attestationBase64, "YWI=");
    EXPECT_TRUE(f.attest.calls.empty());

    // Unsupported: nothing comes back and nothing stored changes.
    f.attest.supported = false;
    // key still holds the first answer, so finding it empty afterwards shows that the callback ran
    // and brought nothing.
    f.client.attestedKey([&](auto k) { key = k; });
    f.loop.runPending();
    EXPECT_FALSE(key);
    EXPECT_EQ(f.defaults.stringForKey(AppAttestClient::kKeyIdKey), "stored-key");

    // Only the identifier left: a new key replaces both.
    f.attest.supported = true;
    f.defaults.remove(AppAttestClient::kAttestationKey);
    f.client.attestedKey([&](auto k) { key = k; });
    f.loop.runPending();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->keyId, "sim-key-1");
    EXPECT_EQ(f.defaults.stringForKey(AppAttestClient::kKeyIdKey), "sim-key-1");
    EXPECT_EQ(f.attest.attestedHashes, std::vector<std::string>{FeedbackCrypto::sha256("sim-key-1").value()});

    // The assertion's hash covers the message, a line feed and the body, even an empty one.
    f.client.assertion("sim-key-1", "msg", "", [](auto) {});
    f.loop.runPending();
    EXPECT_EQ(f.attest.assertedHashes, std::vector<std::string>{FeedbackCrypto::sha256("msg\n").value()});
}

TEST(FeedbackJsonTest, InvalidTextCannotBeWritten) {
    EXPECT_FALSE(FeedbackJson::write({{"message", "bad \xC3("}}));
    EXPECT_EQ(FeedbackJson::write({{"b", "\x01"}, {"a", "é"}}), "{\"a\":\"é\",\"b\":\"\\u0001\"}");
}

} // namespace
