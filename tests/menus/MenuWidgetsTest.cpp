// The app's menu as Qt widgets, drawn by this OS's status bar on the offscreen platform.

#include "support/SharedModelsFixture.h"

#include "Pierwick/menus/MenuContent.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "Platform/Host/QtStatusBar.h"
#include "support/OffscreenApp.h"

#include <QKeyEvent>
#include <QMenu>

#include <gtest/gtest.h>

using namespace pierwick;

namespace {

struct MenuWidgetsTest : ::testing::Test {
    MenuWidgetsTest() { test::offscreenApp(); }
    test::SharedModelsFixture f;
};

// The status bar's renderer of this OS with the app's menu: every row as the menus' table has it,
// and one menu for the item's life that follows changes while it is open.
TEST_F(MenuWidgetsTest, TheStatusMenuShowsEveryRowAndFollowsChangesWhileOpen) {
    f.sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
    f.setTrusted(false);
    f.announceUpdate("2.0 & Co");
    f.framework->canCheck.set(false);
    f.preferences().modifierDragEnabled.set(false);
    host::QtStatusBar bar([&](const std::string& symbol) {
        return SystemSymbol::icon(QString::fromStdString(symbol), QApplication::palette());
    });
    auto item = bar.addItem("item");
    int quits = 0;
    MenuContent content(MenuItems({.preferences = f.preferences(),
                                   .accessibility = f.accessibility(),
                                   .updater = f.updater(),
                                   .openSettings = [] {},
                                   .quit = [&] { ++quits; }}),
                        f.sim.loop,
                        [&](const auto& items) { bar.setMenu(item, MenuContent::entries(items)); });
    QMenu* menu = bar.menu(item);
    ASSERT_NE(menu, nullptr);
    auto rows = menu->actions();
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows[0]->text(), "Update to Pierwick 2.0 && Co…"); // no mnemonic from the feed
    EXPECT_FALSE(rows[0]->icon().isNull());
    EXPECT_TRUE(rows[1]->isSeparator());
    EXPECT_FALSE(rows[2]->icon().isNull());
    EXPECT_FALSE(rows[3]->isEnabled()); // the explanation line
    for (int toggle = 5; toggle <= 9; ++toggle)
        EXPECT_TRUE(rows[toggle]->isCheckable()) << toggle;
    EXPECT_TRUE(rows[5]->isChecked());
    EXPECT_FALSE(rows[7]->isChecked()); // "Modifier Drag", off: a check box without its mark
    EXPECT_FALSE(rows[11]->isCheckable());
    EXPECT_EQ(rows[11]->shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_FALSE(rows[12]->isEnabled()); // no check can start
    EXPECT_EQ(rows[14]->shortcut(), QKeySequence("Ctrl+Q"));

    // Open, the menu follows a change in place: the same menu, the same rows, the new state.
    menu->popup(QPoint(40, 40));
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    rows[5]->trigger();
    EXPECT_FALSE(f.preferences().previewsEnabled.get());
    f.preferences().snappingEnabled.set(false);
    f.sim.loop.runPending();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions(), rows);
    EXPECT_FALSE(rows[5]->isChecked());
    EXPECT_FALSE(rows[6]->isChecked());
    // Rows that come and go change the open menu too.
    f.setTrusted(true);
    f.sim.loop.runPending();
    EXPECT_EQ(bar.menu(item), menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions().size(), 12);

    // A key equivalent pressed in the open menu chooses its row.
    QKeyEvent quit(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
    QApplication::sendEvent(menu, &quit);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
