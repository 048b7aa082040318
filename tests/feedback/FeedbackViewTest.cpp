// The feedback window as Qt widgets, on the offscreen platform.

#include "FeedbackFixture.h"

#include "Pierwick/feedback/FeedbackView.h"
#include "support/OffscreenApp.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include <gtest/gtest.h>

using namespace pierwick;
using test::FeedbackFixture;

namespace {

struct FeedbackViewTest : ::testing::Test {
    FeedbackViewTest() { test::offscreenApp(); }
    FeedbackFixture f;

    static bool showsText(QWidget& root, const QString& text) {
        // Visibility is asked relative to the root, so a label counts even when the root itself
        // was never shown, as with the unconfigured view below.
        for (auto* label : root.findChildren<QLabel*>())
            if (label->isVisibleTo(&root) && label->text() == text) return true;
        return false;
    }
    // Command-Return, as the window's shortcut delivers it.
    static void pressCommandReturn(QWidget& view) {
        auto* shortcut = view.findChild<QShortcut*>();
        // A failed ASSERT returns only from this helper, and the calling test goes on.
        ASSERT_TRUE(shortcut);
        EXPECT_EQ(shortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_Return));
        // Emitting the signal directly skips key delivery, so the offscreen window needs no focus.
        Q_EMIT shortcut->activated();
    }
};

TEST_F(FeedbackViewTest, TypingEnablesSendAndASuccessShowsTheThanks) {
    FeedbackView view(f.context);
    view.show();
    auto* editor = view.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(view.width(), FeedbackView::kWidth);
    EXPECT_FALSE(view.sendButton().isEnabled());

    // Two characters are one too few: "ab" keeps "Send" disabled and "abc" below enables it.
    editor->setPlainText("ab");
    pressCommandReturn(view);
    f.loop.advance(1);
    EXPECT_TRUE(f.http.requests.empty()); // Command-Return does nothing while "Send" is disabled

    editor->setPlainText("abc");
    EXPECT_TRUE(view.sendButton().isEnabled());
    // The spaces around the address must be gone in the reply line checked further down.
    view.findChild<QLineEdit*>()->setText(" me@example.com ");
    pressCommandReturn(view);
    // Checked before the loop advances: "Send" goes off at the press itself, so a second press
    // can't send twice.
    EXPECT_FALSE(view.sendButton().isEnabled());
    f.loop.advance(1);
    ASSERT_EQ(f.http.requests.size(), 1u);
    EXPECT_TRUE(showsText(view, "Thanks — sent."));
    EXPECT_TRUE(showsText(view, "I'll reply to me@example.com."));
    EXPECT_FALSE(editor->isVisibleTo(&view));

    // Closed and opened again: an empty form.
    view.close();
    view.show();
    EXPECT_TRUE(editor->isVisibleTo(&view));
    EXPECT_EQ(editor->toPlainText(), "");
    EXPECT_EQ(view.form().category.get(), FeedbackService::Category::feedback);
}

TEST_F(FeedbackViewTest, FailureShowsASelectableErrorAndUnconfiguredBuildsSayWhy) {
    // The answer must be set before the click, because the request is answered as soon as the loop
    // advances.
    f.answer(429);
    FeedbackView view(f.context);
    view.show();
    view.findChild<QPlainTextEdit*>()->setPlainText("Rate me");
    view.sendButton().click();
    f.loop.advance(1);
    QString text = "Too many messages in a row — try again in a few minutes.";
    ASSERT_TRUE(showsText(view, text));
    for (auto* label : view.findChildren<QLabel*>()) {
        if (label->text() == text) {
            EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
    }

    // The host is removed before the second view is built, so that view starts out unconfigured.
    f.bundle.info_.erase("SupportHost");
    FeedbackView unconfigured(f.context);
    unconfigured.findChild<QPlainTextEdit*>()->setPlainText("Long enough");
    EXPECT_FALSE(unconfigured.sendButton().isEnabled());
    EXPECT_TRUE(showsText(unconfigured, "Feedback isn't available in this build — please use the website."));
}

} // namespace
