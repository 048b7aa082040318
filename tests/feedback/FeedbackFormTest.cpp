// The feedback window's state: when it can send, what a send leaves behind, and closing.

#include "FeedbackFixture.h"

#include "Pierwick/feedback/FeedbackForm.h"
#include "Pierwick/feedback/FeedbackText.h"

#include <gtest/gtest.h>

using namespace pierwick;
using test::FeedbackFixture;

namespace {

// f comes first because the form is built from its context. What a test later changes in the
// bundle or the answers still reaches the form.
struct FeedbackFormTest : ::testing::Test {
    FeedbackFixture f;
    FeedbackForm form{f.context};
};

TEST_F(FeedbackFormTest, SendNeedsThreeCharactersAfterTrimming) {
    struct Case {
        const char* message;
        bool enabled;
    };
    // Characters are counted as a reader sees them: an accent joins its letter, the emoji sequence
    // is one, and CR LF is one, so "a\r\nb" has exactly three. The temporary vector lives as long
    // as the loop over it.
    for (const auto& c :
         std::vector<Case>{{"ab", false},
                           {" \t\n\r \u2003", false},
                           {"  ab \n", false},
                           {"\nabc\t", true},
                           {"e\u0301e\u0301", false}, // two characters with combining accents
                           {"e\u0301e\u0301e", true},
                           {"\U0001F469\u200D\U0001F4BB!", false}, // one emoji sequence and "!"
                           {"a\r\nb", true}}) {
        SCOPED_TRACE(c.message);
        form.message.set(c.message);
        EXPECT_EQ(form.canSend(), c.enabled);
    }
    // The last row left a message that is long enough, so only the running send can be what blocks
    // here.
    form.sending.set(true);
    EXPECT_FALSE(form.canSend());
}

TEST_F(FeedbackFormTest, SuccessSendsTheTrimmedMessageAndThanks) {
    form.category.set(FeedbackService::Category::feature);
    form.message.set("\n  First line\n\nsecond  \n ");
    form.email.set("  me@example.com ");
    // sending is set within send itself, while the outcome comes only when the loop runs; canSend
    // is false in between.
    form.send();
    EXPECT_TRUE(form.sending.get());
    EXPECT_FALSE(form.canSend());
    f.loop.advance(1);
    EXPECT_TRUE(form.sent.get());
    EXPECT_FALSE(form.sending.get());
    EXPECT_EQ(form.replyLine(), "I'll reply to me@example.com.");
    const auto& body = f.lastRequest().body;
    EXPECT_NE(body.find("\"message\":\"First line\\n\\nsecond\""), std::string::npos);
    EXPECT_NE(body.find("\"category\":\"feature\""), std::string::npos);
    EXPECT_NE(body.find("\"email\":\"me@example.com\""), std::string::npos);

    // The reply line is worked out from the current address, so blank text removes it even after
    // the send.
    form.email.set("   ");
    EXPECT_FALSE(form.replyLine());

    form.reset();
    EXPECT_EQ(form.category.get(), FeedbackService::Category::feedback);
    EXPECT_EQ(form.message.get(), "");
    EXPECT_EQ(form.email.get(), "");
    EXPECT_FALSE(form.sent.get());
    EXPECT_FALSE(form.error.get());
}

TEST_F(FeedbackFormTest, FailureKeepsTheFormAndTheNextSendClearsTheError) {
    f.answer(500, R"({"message":"Try again"})");
    form.message.set("Broken thing");
    form.send();
    f.loop.advance(1);
    EXPECT_EQ(form.error.get(), "Try again");
    EXPECT_FALSE(form.sent.get());
    EXPECT_FALSE(form.sending.get());
    EXPECT_EQ(form.message.get(), "Broken thing");

    f.answer(200);
    form.send();
    EXPECT_FALSE(form.error.get()); // cleared at once, before the answer
    f.loop.advance(1);
    EXPECT_TRUE(form.sent.get());
}

TEST_F(FeedbackFormTest, ClosingDuringASendLetsItGoButShowsNothingOfIt) {
    f.answer(500);
    form.message.set("Going out");
    form.send();
    // The reset comes before the loop delivers the 500. The request still goes out, yet its late
    // answer must not write an error into the emptied form.
    form.reset();
    f.loop.advance(1);
    EXPECT_EQ(f.http.requests.size(), 1u);
    EXPECT_FALSE(form.error.get());
    EXPECT_FALSE(form.sending.get());
}

TEST_F(FeedbackFormTest, UnconfiguredBuildNeverSends) {
    EXPECT_EQ(form.footnote(),
              "Sent with the app's version (1.4 (210)) and your macOS version, nothing else.");
    f.bundle.info_.erase("SupportSecret");
    form.message.set("Long enough");
    EXPECT_FALSE(form.canSend());
    EXPECT_EQ(form.footnote(), "Feedback isn't available in this build — please use the website.");
    // Called directly, past canSend: send has its own guard and doesn't leave sending set.
    form.send();
    f.loop.advance(1);
    EXPECT_FALSE(form.sending.get());
    EXPECT_TRUE(f.http.requests.empty());
}

TEST(FeedbackTextTest, TrimsSpacesOfEveryKindButOnlyLineBreaksWhenAsked) {
    EXPECT_EQ(FeedbackText::trimmingSpaces("\u00A0\t a b \u3000"), "a b");
    // The plain version keeps line feeds; the other also strips U+2028. An invalid byte such as FF
    // is not taken for a space and passes through unchanged.
    EXPECT_EQ(FeedbackText::trimmingSpaces(" a\n"), "a\n");
    EXPECT_EQ(FeedbackText::trimmingSpacesAndLineBreaks("\u2028\r\n a\nb \n"), "a\nb");
    EXPECT_EQ(FeedbackText::trimmingSpacesAndLineBreaks(" \xFF "), "\xFF");
}

} // namespace
