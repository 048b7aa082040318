// Feedback on a system whose libcrypto can't be used: this program runs with a library path that
// puts a libcrypto without any functions first, so nothing can be signed and nothing may be sent.

#include "FeedbackFixture.h"

#include "Pierwick/feedback/FeedbackCrypto.h"
#include "Pierwick/feedback/FeedbackView.h"
#include "support/OffscreenApp.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pierwick;

namespace {

const char* const kRefusal =
    "Feedback can't be signed on this system: OpenSSL's libcrypto couldn't be loaded, so nothing was sent.";

TEST(FeedbackWithoutCrypto, NothingIsSignedOrSentAndTheWindowSaysWhy) {
    ASSERT_FALSE(FeedbackCrypto::available());
    EXPECT_FALSE(FeedbackCrypto::sha256("abc"));
    EXPECT_FALSE(FeedbackCrypto::hmacSha256("key", "abc"));
    EXPECT_FALSE(FeedbackService::signature("1800000000", "{}", "key"));

    test::FeedbackFixture f;
    EXPECT_EQ(f.send(), kRefusal);
    EXPECT_TRUE(f.http.requests.empty());
    EXPECT_TRUE(f.attest.calls.empty());

    // Asked directly, the App Attest client makes no key and no assertion over missing digests.
    std::optional<std::optional<AppAttestClient::AttestedKey>> key;
    std::optional<std::optional<std::string>> assertion;
    f.client.attestedKey([&](auto result) { key = result; });
    f.client.assertion("sim-key-1", "1800000000", "{}", [&](auto result) { assertion = result; });
    f.loop.advance(1);
    ASSERT_TRUE(key && assertion);
    EXPECT_FALSE(*key);
    EXPECT_FALSE(*assertion);
    EXPECT_TRUE(f.attest.calls.empty());
    EXPECT_TRUE(f.http.requests.empty());

    test::offscreenApp();
    FeedbackView view(f.context);
    view.show();
    view.findChild<QPlainTextEdit*>()->setPlainText("Signed or not at all");
    view.sendButton().click();
    f.loop.advance(1);
    bool shown = false;
    for (auto* label : view.findChildren<QLabel*>())
        shown = shown || (label->isVisibleTo(&view) && label->text() == kRefusal);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(f.http.requests.empty());
}

} // namespace
