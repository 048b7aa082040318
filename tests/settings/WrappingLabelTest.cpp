// A wrapping label remembers the heights it worked out, and never answers from before a change: after
// each change that shapes its text, it answers as a fresh word-wrapped QLabel does.

#include "Pierwick/ui/WrappingLabel.h"
#include "support/OffscreenApp.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pierwick;

// Both labels live through the whole table, so changes pile up and the order of the rows matters:
// the margins still apply when the text turns rich, and the buddy row needs the mnemonic set just
// before it. Only the plain label is told to wrap; the other must do so by itself until the last
// row turns wrapping off for both.
TEST(WrappingLabel, AnswersAsAPlainWrappedLabelAfterEveryChangeToItsShape) {
    test::offscreenApp();
    WrappingLabel label;
    QLabel plain;
    QWidget buddy;
    plain.setWordWrap(true);
    const QString start =
        "Hide the menu bar items you use less often behind one item, and show them again on a click.";
    const struct {
        const char* what;
        std::function<void(QLabel&)> change;
    } changes[] = {
        {"the first text", [&](QLabel& l) { l.setText(start); }},
        {"a longer text", [&](QLabel& l) { l.setText(start + " " + start); }},
        {"a bigger font",
         [](QLabel& l) {
             QFont f = l.font();
             // Scaled from each label's own font, so two labels that start at 10 points both reach
             // 16.
             f.setPointSizeF(f.pointSizeF() * 1.6);
             l.setFont(f);
         }},
        {"contents margins", [](QLabel& l) { l.setContentsMargins(12, 4, 30, 4); }},
        {"an indent", [](QLabel& l) { l.setIndent(25); }},
        {"a margin", [](QLabel& l) { l.setMargin(7); }},
        {"a maximum width", [](QLabel& l) { l.setMaximumWidth(180); }},
        {"rich text",
         [](QLabel& l) {
             l.setTextFormat(Qt::RichText);
             l.setText("<b>Bold</b> words that wrap at a narrow width");
         }},
        {"a mnemonic",
         [](QLabel& l) {
             // The row before left the format at rich text, which would otherwise still apply
             // here.
             l.setTextFormat(Qt::PlainText);
             l.setText("Show &everything the menu bar holds when hovered");
         }},
        {"a buddy, which hides the mnemonic's mark", [&](QLabel& l) { l.setBuddy(&buddy); }},
        {"no wrapping", [](QLabel& l) { l.setWordWrap(false); }},
    };
    for (auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change(label);
        c.change(plain);
        for (int round = 0; round < 2; ++round) // the second round answers from what was remembered
            for (int width : {60, 150, 400}) {
                SCOPED_TRACE(width);
                // All three widths are asked before one repeats, so a height kept for 400 but
                // given for 60 shows up in the second round.
                EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width));
            }
        EXPECT_EQ(label.sizeHint(), plain.sizeHint());
        EXPECT_EQ(label.minimumSizeHint(), plain.minimumSizeHint());
    }
}
