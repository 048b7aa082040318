/*
 * Checks the Dock preview from its placement arithmetic up to the real panel driven by hovering. A
 * PreviewModel feeds a PreviewView, which lays out tiles and a widget, and the PreviewPanel
 * places, glides, fades and masks that view. Clicks travel the other way, from a tile through its
 * action to the simulated windows and to the model's onFinish. The widgets are real Qt widgets,
 * while windows and screens are simulated. Hover easing and fades run on the simulated loop, and
 * the glide is stepped by hand through its Qt animation.
 */
#include "DockScene.h"
#include "support/TestServices.h"

#include "Pierwick/access/Coordinates.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/dock/CalendarWidget.h"
#include "Pierwick/dock/NowPlayingWidget.h"
#include "Pierwick/dock/PreviewCoordinator.h"
#include "Pierwick/dock/PreviewPanel.h"
#include "Pierwick/dock/PreviewPlacement.h"
#include "Pierwick/dock/TileButton.h"
#include "Pierwick/dock/WindowTile.h"
#include "Pierwick/dock/WindowTileActions.h"
#include "support/OffscreenApp.h"

#include <QParallelAnimationGroup>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace pierwick::test {
namespace {
using platform::AXAction;
using platform::AXAttribute;
using platform::axName;
using platform::AXRole;

using Orientation = DockObserver::Orientation;
using platform::BottomLeftRect;

TEST(PreviewPlacement, BesideTheIconAndInsideTheScreen) {
    const BottomLeftRect screen{0, 0, 1440, 900};
    struct Case {
        const char* what;
        Orientation orientation;
        BottomLeftRect icon;
        platform::Size size;
        // Coordinates start at the bottom left of the screen, so a larger y is higher up.
        BottomLeftRect expected;
    };
    // In the first case the icon's centre is 400 + 30 = 430, so x is 430 - 150 = 280, and y is the
    // icon's top less the overlap, 10 + 60 - 8 = 62. At the right end the centred x of 1270 is cut
    // to 1440 - 4 - 300 = 1136. A panel too large for the screen cannot keep both insets, and the
    // top or right one wins: 900 - 4 - 1000 = -104.
    const Case cases[] = {
        {"bottom: centred, overlapping the icon's top by 8",
         Orientation::bottom,
         {400, 10, 60, 60},
         {300, 200},
         {280, 62, 300, 200}},
        {"bottom, left end: pushed right to 4 inside",
         Orientation::bottom,
         {10, 10, 60, 60},
         {300, 200},
         {4, 62, 300, 200}},
        {"bottom, right end: pushed left to 4 inside",
         Orientation::bottom,
         {1400, 10, 40, 40},
         {300, 200},
         {1136, 42, 300, 200}},
        {"taller than the screen: flush with the top inset",
         Orientation::bottom,
         {400, 10, 60, 60},
         {300, 1000},
         {280, -104, 300, 1000}},
        {"wider than the screen: flush with the right inset",
         Orientation::bottom,
         {400, 10, 60, 60},
         {1500, 200},
         {-64, 62, 1500, 200}},
        {"left Dock: beside the icon's right edge, centred",
         Orientation::left,
         {0, 400, 60, 60},
         {300, 200},
         {52, 330, 300, 200}},
        {"right Dock: beside the icon's left edge, centred",
         Orientation::right,
         {1380, 400, 60, 60},
         {300, 200},
         {1088, 330, 300, 200}},
        {"right Dock, top icon: pushed down to 4 inside",
         Orientation::right,
         {1380, 830, 60, 60},
         {300, 200},
         {1088, 696, 300, 200}},
    };
    // Placement takes two steps: beside() centres the frame on the icon and may leave the screen,
    // then clamp() moves it back without changing its size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PreviewPlacement::clamp(PreviewPlacement::beside(c.icon, c.size, c.orientation), screen),
                  c.expected);
    }
    const BottomLeftRect f{100, 100, 300, 200};
    // The slide starts 10 points nearer the Dock, so the panel seems to come out of it: lower for
    // a bottom Dock, further left for a left one and further right for a right one.
    EXPECT_EQ(PreviewPlacement::slideStart(f, Orientation::bottom), (BottomLeftRect{100, 90, 300, 200}));
    EXPECT_EQ(PreviewPlacement::slideStart(f, Orientation::left), (BottomLeftRect{90, 100, 300, 200}));
    EXPECT_EQ(PreviewPlacement::slideStart(f, Orientation::right), (BottomLeftRect{110, 100, 300, 200}));
}

TEST(WindowTileActions, WhatATileShows) {
    // The height is 0.62 of the width, rounded and not cut off: 140 gives 86.8 and so 87.
    EXPECT_EQ(WindowTileActions::pictureHeight(220), 136); // 136.4
    EXPECT_EQ(WindowTileActions::pictureHeight(140), 87);  // 86.8
    EXPECT_EQ(WindowTileActions::pictureHeight(225), 140); // 139.5: halves away from zero
    EXPECT_EQ(WindowTileActions::pictureHeight(360), 223);

    // A fresh record has an empty title, which is the case that needs the substitute text.
    WindowInfo w;
    EXPECT_EQ(WindowTileActions::title(w), "Untitled");
    w.title = "Report.pdf";
    EXPECT_EQ(WindowTileActions::title(w), "Report.pdf");

    struct Case {
        bool minimized, onScreen;
        const char* symbol;
        const char* tooltip;
    };
    // Minimised is tested before off-screen, so a window that is both shows the minus sign. Just a
    // window that is neither minimised nor on screen counts as being on another Space.
    for (const auto& c :
         {Case{false, true, "", ""}, Case{true, true, "minus.circle", ""},
          Case{true, false, "minus.circle", ""}, Case{false, false, "rectangle.stack", "On another Space"}}) {
        w.isMinimized = c.minimized;
        w.isOnScreen = c.onScreen;
        auto s = WindowTileActions::stateSymbol(w);
        // A missing symbol is compared as empty text, so the table can state "no symbol" without
        // an optional.
        EXPECT_EQ(s ? s->symbol : "", c.symbol);
        EXPECT_EQ(s ? s->tooltip : "", c.tooltip);
    }
}

// A Dock with Mail running: one window "Inbox" with a close button, one minimised "Draft" and one
// without an Accessibility element; the real panel and view over the simulated desktop.
struct PanelScene : DockScene {
    test::TestServices services{p.platform};
    std::size_t mail = addApp("Mail", "com.apple.mail");
    // The order of these members matters: addWindow puts mailPid on the windows it makes, so the
    // launch has to come before `inbox` and `draft`.
    int mailPid = launch("Mail");
    std::uint32_t inbox = addWindow("Inbox", false);
    std::uint32_t draft = addWindow("Draft", true);
    platform::Element closeButton;
    PreviewModel model;
    int finished = 0;

    PanelScene() {
        // Qt needs its application object before the first widget is built, so this comes first,
        // ahead of anything a test creates.
        offscreenApp();
        p.bundle.bundle_ = PIERWICK_BUNDLE_DIR; // the symbol drawings
        p.desktop.permissions.screenRecording = true;
        // Just Inbox gets a close button. Draft stays without one, which the hover button test
        // relies on.
        closeButton = p.desktop.accessibility.addElement(p.desktop.accessibility.windowElement(inbox),
                                                         {{AXAttribute::role, AXRole::button}});
        // Adding the element as a child is not enough: the window's closeButton attribute has to
        // point to it for the tile to find it.
        p.desktop.accessibility.setAttribute(p.desktop.accessibility.windowElement(inbox),
                                             AXAttribute::closeButton, closeButton);
        model.onFinish = [this] { ++finished; };
    }
    // Called while members are still being initialised, so it may use just what is declared above
    // the windows: the platform and mailPid.
    std::uint32_t addWindow(const std::string& title, bool minimized) {
        sim::SimWindow w;
        w.pid = mailPid;
        w.title = title;
        w.frame = {100, 100, 800, 500};
        w.minimized = minimized;
        return p.desktop.windowServer.addWindow(w);
    }
    // Reads the windows afresh through Accessibility. The records are a snapshot, so a list kept
    // by a test does not follow later changes.
    std::vector<WindowInfo> records() { return WindowInfo::axWindows(p.platform, mailPid); }
    PreviewView::Context context() {
        return {
            .platform = p.platform, .preferences = services.preferences(), .accent = services.get<Accent>()};
    }
    // Looks for a whole journal entry, not a part of one, so the expected text must name both the
    // element and the action.
    bool journalHas(const std::string& entry) const {
        const auto& j = p.desktop.accessibility.journal;
        return std::find(j.begin(), j.end(), entry) != j.end();
    }
};

// The title has to be in the list, because the search result is dereferenced directly. The
// reference points into the list and is good for as long as that list is.
const WindowInfo& byTitle(const std::vector<WindowInfo>& list, const std::string& title) {
    return *std::find_if(list.begin(), list.end(), [&](const WindowInfo& w) { return w.title == title; });
}

TEST(WindowTile, AClickFocusesTheWindowAndFinishes) {
    PanelScene s;
    WindowTile tile(s.p.platform, s.services.get<Accent>(), nullptr);
    tile.onAction = [&] { ++s.finished; };
    const auto list = s.records();
    // Draft is the minimised window, so the click has to restore it as well as bring it forward.
    tile.set(byTitle(list, "Draft"), nullptr, 220);
    // The picture area follows pictureHeight: 220 wide gives 136.
    EXPECT_EQ(tile.pictureArea().size(), QSize(220, 136));
    QTest::mouseClick(&tile, Qt::LeftButton, {}, tile.pictureArea().center());
    EXPECT_EQ(s.finished, 1);
    EXPECT_FALSE(s.p.desktop.windowServer.window(s.draft)->minimized);
    EXPECT_EQ(s.p.workspace.frontmostApplication()->pid, s.mailPid);
    // Being frontmost concerns the application. The journal entry shows that this particular
    // window was raised within it.
    EXPECT_TRUE(
        s.journalHas(sim::SimAccessibility::performed("window " + std::to_string(s.draft), AXAction::raise)));
}

TEST(WindowTile, HoverButtonsCloseOrToggleMinimisedWithoutFocusing) {
    PanelScene s;
    const auto list = s.records();
    struct Case {
        const char* title;
        const char* symbol;
        std::function<void()> check;
    };
    // The cases share one scene and run in order, while `list` was read once beforehand. A check
    // therefore looks at the simulated window or the journal and not at the record.
    const Case cases[] = {
        {"Inbox", "xmark",
         [&] {
             // One entry means that the press was the sole Accessibility action. The text starts
             // with "element" because the target is the close button, not the window.
             ASSERT_EQ(s.p.desktop.accessibility.journal.size(), 1u);
             EXPECT_EQ(s.p.desktop.accessibility.journal[0].rfind("element ", 0), 0u);
             EXPECT_NE(s.p.desktop.accessibility.journal[0].find(axName(AXAction::press)), std::string::npos);
         }},
        {"Inbox", "minus", [&] { EXPECT_TRUE(s.p.desktop.windowServer.window(s.inbox)->minimized); }},
        {"Draft", "plus", [&] { EXPECT_FALSE(s.p.desktop.windowServer.window(s.draft)->minimized); }},
        {"Draft", "xmark",
         [&] { EXPECT_TRUE(s.p.desktop.accessibility.journal.empty()); }}, // no close button
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.symbol);
        // A new tile per case, so no hover state or button is carried over from the one before.
        WindowTile tile(s.p.platform, s.services.get<Accent>(), nullptr);
        int done = 0;
        tile.onAction = [&] { ++done; };
        tile.set(byTitle(list, c.title), nullptr, 220);
        EXPECT_EQ(tile.button(QString::fromUtf8(c.symbol)), nullptr); // only while hovered
        tile.setHovered(true);
        TileButton* b = tile.button(QString::fromUtf8(c.symbol));
        ASSERT_NE(b, nullptr);
        // Cleared right before the click, so the journal holds nothing but what the button caused.
        s.p.desktop.accessibility.journal.clear();
        b->click();
        // The action is reported even for Draft's "xmark", where there is no close button to
        // press.
        EXPECT_EQ(done, 1);
        c.check();
        // Raising is what a click on the tile itself does. No raise entry may appear here, or the
        // button would have focused the window too.
        for (const auto& entry : s.p.desktop.accessibility.journal)
            EXPECT_EQ(entry.find(axName(AXAction::raise)), std::string::npos);
    }
}

// The buttons ease in with the hover and out with its end, on the main loop's time.
TEST(WindowTile, TheButtonsEaseInAndOutWithTheHover) {
    PanelScene s;
    WindowTile tile(s.p.platform, s.services.get<Accent>(), nullptr);
    tile.set(byTitle(s.records(), "Inbox"), nullptr, 220);
    // Kept as a baseline: the animation must give back its timer when it ends, and other timers
    // may already be waiting.
    const auto timers = s.p.loop.pendingTimers();
    tile.setHovered(true);
    TileButton* close = tile.button("xmark");
    ASSERT_NE(close, nullptr);
    // The button exists as soon as the hover starts, but fully clear, and becomes visible as the
    // loop advances.
    EXPECT_EQ(close->opacity(), 0);
    s.p.loop.advance(WindowTile::kHoverSeconds / 2);
    // Halfway is tested as a range, which leaves the easing curve free while still proving that
    // the button is neither hidden nor finished.
    EXPECT_GT(close->opacity(), 0.2);
    EXPECT_LT(close->opacity(), 1);
    // Both buttons follow the same hover progress, so they match exactly at any moment.
    EXPECT_EQ(tile.button("minus")->opacity(), close->opacity());
    s.p.loop.advance(WindowTile::kHoverSeconds);
    EXPECT_EQ(close->opacity(), 1);
    s.p.loop.advance(1);
    EXPECT_EQ(close->opacity(), 1);
    EXPECT_EQ(s.p.loop.pendingTimers(), timers); // idle once still

    // Leaving: the buttons fade out, no longer take clicks, and go at the end.
    QPointer<TileButton> leaving = close;
    // The QPointer above becomes null when the widget is deleted, which allows the checks below to
    // tell a fading button from one that is gone.
    tile.setHovered(false);
    // button() stops finding it at once, though the widget itself lives on until the fade ends.
    EXPECT_EQ(tile.button("xmark"), nullptr);
    s.p.loop.advance(WindowTile::kHoverSeconds / 2);
    ASSERT_TRUE(leaving);
    EXPECT_GT(leaving->opacity(), 0);
    EXPECT_LT(leaving->opacity(), 0.8);
    EXPECT_FALSE(leaving->isEnabled());
    s.p.loop.advance(WindowTile::kHoverSeconds);
    // Qt carries out deleteLater from its event loop, which does not run in this test, so the
    // deferred deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(leaving);
    EXPECT_EQ(tile.hoverAmount(), 0);
}

TEST(WindowTile, WithoutAnElementNoButtonsAndTheStateShows) {
    PanelScene s;
    WindowInfo elsewhere;
    // No simulated window has been given this record's details, so it has no Accessibility
    // element. Closing and minimising act through that element, hence no buttons.
    elsewhere.id = 77;
    elsewhere.pid = s.mailPid;
    elsewhere.isOnScreen = false;
    WindowTile tile(s.p.platform, s.services.get<Accent>(), nullptr);
    tile.set(elsewhere, nullptr, 140);
    tile.setHovered(true);
    EXPECT_EQ(tile.button("xmark"), nullptr);
    EXPECT_EQ(tile.button("minus"), nullptr);
    // Neither minimised nor on screen, so the tile shows the sign for another Space.
    EXPECT_EQ(tile.stateSymbol(), "rectangle.stack");
    // The help text is the symbol's, not the whole tile's.
    const QRect title(0, tile.pictureArea().bottom() + 1, tile.width(),
                      tile.height() - tile.pictureArea().bottom() - 1);
    QStringList helps;
    // Probes each horizontal position along the middle of the title row and collects the help
    // found there, so the count of hits measures how wide the helpful area is.
    for (int x = title.left(); x <= title.right(); ++x)
        if (!tile.helpText({x, title.center().y()}).isEmpty())
            helps << tile.helpText({x, title.center().y()});
    EXPECT_FALSE(helps.isEmpty());
    // All the hits must carry the same text, so the title beside the symbol adds none of its own.
    EXPECT_EQ(helps.count(QStringLiteral("On another Space")), helps.size());
    EXPECT_LT(helps.size(), 20); // the symbol's width, not the row's
    EXPECT_TRUE(tile.helpText(tile.pictureArea().center()).isEmpty());
    EXPECT_EQ(tile.pictureArea().size(), QSize(140, 87));
}

TEST(TileButton, ItsShadowIsDrawnWholeInsideTheWidget) {
    PanelScene s; // the offscreen application
    TileButton button(QStringLiteral("xmark"), TileButton::closeColor(), nullptr);
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    // Starts fully clear, so any alpha found later was painted by the button.
    image.fill(Qt::transparent);
    // Empty flags leave out DrawWindowBackground, which Qt's default includes. With it the
    // background would fill the image and hide whether the shadow reaches the edge.
    button.render(&image, {}, {}, QWidget::RenderFlags());
    // The shadow fades out inside the widget: its outermost pixels are clear on every side, and the
    // pixels next to the circle on the left and top are shaded.
    for (int i = 0; i < button.width(); ++i) {
        // One index walks all four edges, which relies on the button being square.
        EXPECT_EQ(qAlpha(image.pixel(i, 0)), 0) << i;
        EXPECT_EQ(qAlpha(image.pixel(0, i)), 0) << i;
        EXPECT_EQ(qAlpha(image.pixel(i, button.height() - 1)), 0) << i;
        EXPECT_EQ(qAlpha(image.pixel(button.width() - 1, i)), 0) << i;
    }
    const int middle = button.height() / 2;
    // The pixel at kShadowMargin - 1 is the last one of the margin before the circle, where the
    // shadow should still be visible.
    EXPECT_GT(qAlpha(image.pixel(TileButton::kShadowMargin - 1, middle)), 0);
    EXPECT_GT(qAlpha(image.pixel(middle, TileButton::kShadowMargin - 1)), 0);
}

TEST(PreviewView, HeaderAloneThenAGridOfTilesKeptByWindowNumber) {
    PanelScene s;
    PreviewView view(s.model, s.context());
    s.model.appName.set("Mail");
    view.sync();
    EXPECT_TRUE(view.tiles().empty());
    const int headerOnly = view.sizeHint().height();
    // Without tiles the card is the header between its paddings, and the view adds its margin
    // around that, each counted at the top and the bottom.
    EXPECT_EQ(headerOnly, 2 * (PreviewView::kMargin + PreviewView::kPadding) + PreviewView::kHeaderHeight);

    // Three windows beside a bottom Dock: three columns of 220 points, 10 apart.
    auto list = s.records();
    // Built by hand with a number and a process alone: the view lays out records and does not need
    // a matching simulated window.
    WindowInfo third;
    third.id = 900;
    third.pid = s.mailPid;
    list.push_back(third);
    s.model.windows.assignNotifying(list);
    // Applies the model straight away, without waiting for the loop to deliver the change.
    view.sync();
    ASSERT_EQ(view.tiles().size(), 3u);
    // Three tiles and two gaps make 3 * 220 + 2 * 10 = 680 points between the paddings.
    EXPECT_EQ(view.cardRect().width(), 2 * PreviewView::kPadding + 3 * 220 + 2 * 10);
    EXPECT_GT(view.sizeHint().height(), headerOnly);

    // A picture arriving keeps the tile (and its hover state); a side Dock makes two columns.
    WindowTile* first = view.tiles()[0];
    // The hover serves as a marker: a tile rebuilt for the new picture would lose it.
    first->setHovered(true);
    auto picture =
        std::make_shared<platform::Picture>(platform::Picture{4, 2, std::vector<std::uint8_t>(32, 200)});
    // Pictures are matched to tiles by window number, so the other tiles stay without one.
    s.model.thumbnails.set({{list[0].id, picture}});
    s.model.orientation.set(Orientation::left);
    s.p.loop.advance(0); // the view follows the model on the main loop
    // Compares pointers, so an identical but newly made tile would fail.
    EXPECT_EQ(view.tiles()[0], first);
    EXPECT_TRUE(first->isHovered());
    EXPECT_TRUE(first->hasPicture());
    EXPECT_FALSE(view.tiles()[1]->hasPicture());
    // Two columns have a single gap: 2 * 220 + 10 = 450 points. The third tile moves to a second
    // row.
    EXPECT_EQ(view.cardRect().width(), 2 * PreviewView::kPadding + 2 * 220 + 10);

    // A tile's action ends in the model's onFinish.
    QTest::mouseClick(view.tiles()[1], Qt::LeftButton, {}, view.tiles()[1]->pictureArea().center());
    EXPECT_EQ(s.finished, 1);
}

TEST(PreviewView, TheWidgetAreaFollowsTheWidgetKindAndItsData) {
    PanelScene s;
    PreviewView view(s.model, s.context());
    s.model.appName.set("Music");
    view.sync();
    const int headerOnly = view.sizeHint().height();

    // The now-playing kind without information shows no widget area.
    s.model.widget.set(PreviewWidget::nowPlaying(MusicPlayer::music));
    view.sync();
    EXPECT_EQ(view.widget(), nullptr);
    // Equal height shows that no empty space is reserved for a widget that has nothing to show.
    EXPECT_EQ(view.sizeHint().height(), headerOnly);

    NowPlayingInfo info;
    info.title = "Clair de Lune";
    s.model.nowPlaying.set(info);
    view.sync();
    QWidget* shown = view.widget();
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(view.sizeHint().height(), headerOnly);

    // A new track of the same player keeps the widget; another player or the calendar replaces it.
    info.title = "Gymnopédie No. 1";
    s.model.nowPlaying.set(info);
    view.sync();
    // The same pointer shows that the widget was updated in place. Replacing it for a new track
    // would lose whatever state it holds.
    EXPECT_EQ(view.widget(), shown);
    EXPECT_NE(dynamic_cast<NowPlayingWidget*>(shown), nullptr);
    s.model.widget.set(PreviewWidget::calendar());
    view.sync();
    EXPECT_NE(dynamic_cast<CalendarWidget*>(view.widget()), nullptr);
    s.model.widget.set(std::nullopt);
    view.sync();
    EXPECT_EQ(view.widget(), nullptr);
    // Taking the widget away returns the view to the header's height, so nothing of the earlier
    // area remains.
    EXPECT_EQ(view.sizeHint().height(), headerOnly);
}

TEST(PreviewPanel, ShowsBesideTheIconAndAFadeOutDoesNotHideANewerShow) {
    PanelScene s;
    PreviewPanel panel(s.model, s.context());
    s.model.appName.set("Mail");
    s.model.windows.assignNotifying(s.records());
    DockItem item;
    item.frame = DockScene::iconFrame(0); // top-left (400, 830, 60, 60) on a 900-point-high screen

    EXPECT_FALSE(panel.isShowing());
    panel.hide(); // not showing: nothing, and the counter stays
    // The counter goes up by one for each show or hide that takes effect, so the ignored hide
    // leaves it at 0.
    EXPECT_EQ(panel.generation(), 0);

    panel.show(item, Orientation::bottom);
    const QSize fitting = panel.view().sizeHint();
    const auto f = panel.frame();
    EXPECT_EQ(f.width, fitting.width());
    // The icon's centre is at 430, and the panel is kept 4 points inside a screen 1440 wide, so
    // its x may not exceed 1436 less its width.
    EXPECT_DOUBLE_EQ(f.x, std::clamp(430.0 - fitting.width() / 2.0, 4.0, 1436.0 - fitting.width()));
    // From the top left the icon ends at 830 + 60 = 890, which is 10 from the bottom. Its top edge
    // is therefore at 70, and the overlap takes off 8.
    EXPECT_DOUBLE_EQ(f.y, 70 - 8);
    EXPECT_TRUE(panel.isShowing());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.generation(), 1);

    // Hidden and shown again within the fade: still on screen after the fade's time.
    panel.hide();
    // Short of the fade's end, so the show below arrives while the panel is still fading out.
    s.p.loop.advance(0.1);
    panel.show(item, Orientation::bottom);
    // By now the first fade would be over. The panel must still be visible, so that fade's end may
    // not order it out.
    s.p.loop.advance(0.2);
    EXPECT_TRUE(panel.isVisible());
    // Show, hide and show again make 3.
    EXPECT_EQ(panel.generation(), 3);

    // A plain hide orders the panel out once the fade is over.
    panel.hide();
    s.p.loop.advance(0.1);
    // The panel stays on screen during its fade and leaves between 0.1 and 0.2 seconds after the
    // hide.
    EXPECT_TRUE(panel.isVisible());
    s.p.loop.advance(0.1);
    EXPECT_FALSE(panel.isVisible());

    // Without screens a show is ignored altogether.
    s.p.desktop.screens.list.clear();
    panel.show(item, Orientation::bottom);
    EXPECT_FALSE(panel.isShowing());
    // Four from the hide above: a show without a screen does not count.
    EXPECT_EQ(panel.generation(), 4);
}

// Moving from one icon to another, the whole frame glides, its size as well as its place, and the
// content, its card's shape included, follows the frame all the way.
TEST(PreviewPanel, AGlideBetweenIconsGrowsOrShrinksThePanelWithItsContent) {
    PanelScene s;
    PreviewPanel panel(s.model, s.context());
    s.model.appName.set("Mail");
    // The lookup relies on the animation group being a child of the panel, which is also the
    // reason the panel offers no accessor for this test. A missing group ends the test here.
    auto* glide = panel.findChild<QParallelAnimationGroup*>();
    ASSERT_NE(glide, nullptr);
    DockItem first, second;
    first.frame = DockScene::iconFrame(0);
    second.frame = DockScene::iconFrame(1);
    const auto both = s.records();
    const std::vector<WindowInfo> one(both.begin(), both.begin() + 1);
    // Strictly between, so a panel that has not moved yet or has already jumped to its target
    // fails.
    auto between = [](int value, int a, int b) { return std::min(a, b) < value && value < std::max(a, b); };
    for (bool compositing : {true, false}) {
        for (const auto& [from, to] : {std::pair{one, both}, std::pair{both, one}}) {
            SCOPED_TRACE(std::string(compositing ? "compositor, " : "none, ") +
                         (from.size() < to.size() ? "growing" : "shrinking"));
            s.p.desktop.windowServer.compositing = compositing;
            s.model.windows.assignNotifying(from);
            panel.show(first, Orientation::bottom);
            // Brings the first placement to its end, so `before` is a settled geometry and not a
            // point on the way.
            glide->setCurrentTime(glide->totalDuration());
            const QRect before = panel.geometry();

            s.model.windows.assignNotifying(to);
            panel.show(second, Orientation::bottom);
            // frame() gives the place the panel is heading for, while geometry() gives where it is
            // now. The halfway checks compare the two.
            const int width = static_cast<int>(panel.frame().width), x = static_cast<int>(panel.frame().x);
            ASSERT_NE(width, before.width());
            // Paused so that the animation's own clock cannot move it on while the halfway state
            // is examined.
            glide->pause();
            glide->setCurrentTime(glide->totalDuration() / 2);
            EXPECT_PRED3(between, panel.width(), before.width(), width);
            EXPECT_PRED3(between, panel.x(), before.x(), x);
            // The view is resized along with the window, so the content is not cut off or left
            // short in mid-glide.
            EXPECT_EQ(panel.view().size(), panel.size());
            if (!compositing) {
                const QRect card = panel.view().cardRect();
                // Two pixels either side of the card's right edge: the mask has to follow the card
                // at its current width, not at the old or the final one.
                EXPECT_TRUE(panel.mask().contains(QPoint(card.right() - 2, card.center().y())));
                EXPECT_FALSE(panel.mask().contains(QPoint(card.right() + 2, card.center().y())));
            }
            glide->setCurrentTime(glide->totalDuration());
            EXPECT_EQ(panel.width(), width);
            EXPECT_EQ(panel.view().size(), panel.view().sizeHint());
            panel.hide();
            // Outlasts the fade, so the next round starts from a hidden panel.
            s.p.loop.advance(1);
        }
    }
}

// Over a compositor the card lets what lies behind show through; without one it is opaque in the
// window colour and the panel is cut to its shape, so no clear margin shows as black.
TEST(PreviewPanel, TheCardIsTranslucentOnlyWhereACompositorBlendsIt) {
    PanelScene s;
    PreviewPanel panel(s.model, s.context());
    s.model.appName.set("Mail");
    DockItem item;
    item.frame = DockScene::iconFrame(0);
    for (bool compositing : {true, false}) {
        SCOPED_TRACE(compositing ? "compositor" : "none");
        // Set before the show, so that the panel is shown under the setting being tested.
        s.p.desktop.windowServer.compositing = compositing;
        panel.show(item, Orientation::bottom);
        EXPECT_EQ(panel.view().isTranslucent(), compositing);
        QImage image(panel.view().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        panel.view().render(&image, {}, {}, QWidget::RenderFlags());
        const QRect card = panel.view().cardRect();
        // One corner radius in from the right and 4 above the bottom edge lies within the card but
        // outside the rounding, where the card's own fill can be measured.
        const QPoint inside(card.right() - PreviewView::kCornerRadius, card.bottom() - 4);
        if (compositing) {
            EXPECT_LT(qAlpha(image.pixel(inside)), 255);
            // Translucent has limits on both sides: below 255 something shows through, and above
            // 150 the card is still solid enough to read on.
            EXPECT_GT(qAlpha(image.pixel(inside)), 150);
            // An empty mask means the window is not cut at all, since the compositor blends the
            // clear margin.
            EXPECT_TRUE(panel.mask().isEmpty());
        } else {
            EXPECT_EQ(qAlpha(image.pixel(inside)), 255);
            const QRegion shape = panel.mask();
            EXPECT_TRUE(shape.contains(card.center()));
            EXPECT_TRUE(shape.contains(inside));
            EXPECT_FALSE(
                shape.contains(QPoint(PreviewView::kMargin / 2, PreviewView::kMargin / 2))); // the margin
            EXPECT_FALSE(shape.contains(card.topLeft() + QPoint(2, 2)));                     // a round corner
        }
        // The margin is unpainted in both modes. Without a compositor it is the mask that keeps it
        // off the screen.
        EXPECT_EQ(qAlpha(image.pixel(PreviewView::kMargin / 2, PreviewView::kMargin / 2)), 0);
        panel.hide();
        s.p.loop.advance(1);
    }
}

TEST(PreviewPanel, RestingOnAnIconShowsTheRealPanelAndATileClickBringsTheWindowForward) {
    PanelScene s;
    DockObserver observer{
        {.accessibility = s.p.desktop.accessibility, .workspace = s.p.workspace, .loop = s.p.loop}};
    // Filled when the coordinator asks for its panel. The coordinator owns the panel, and this
    // plain pointer just lets the test look at it.
    PreviewPanel* panel = nullptr;
    PreviewCoordinator coordinator{{.platform = s.p.platform,
                                    .preferences = s.services.preferences(),
                                    .defaults = s.services.appDefaults(),
                                    .content = s.services.get<ShareableContentCache>(),
                                    .thumbnailer = s.services.get<WindowThumbnailer>()},
                                   observer,
                                   [&](PreviewModel& model) {
                                       auto made = std::make_unique<PreviewPanel>(model, s.context());
                                       panel = made.get();
                                       return made;
                                   }};
    // Connected and running before the observer starts, so that its first reports already have a
    // listener.
    coordinator.followDockObserver();
    coordinator.setRunning(true);
    observer.start();
    s.hover(s.mail);
    // Long enough for the hover delay and the loading to pass.
    s.p.loop.advance(1);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->view().tiles().size(), 2u);
    // The panel stands on the Mail icon's top edge, overlapping it by 8 points.
    EXPECT_DOUBLE_EQ(panel->frame().y, 900 - 890 + 60 - 8);
    // Looks for Draft by title, because the order of the tiles is not what is being tested.
    WindowTile* draft = panel->view().tiles()[1]->window().title == "Draft" ? panel->view().tiles()[1]
                                                                            : panel->view().tiles()[0];
    QTest::mouseClick(draft, Qt::LeftButton, {}, draft->pictureArea().center());
    EXPECT_FALSE(s.p.desktop.windowServer.window(s.draft)->minimized);
    // The current item is given up with the click itself, while the panel needs the following 0.2
    // seconds to fade out.
    EXPECT_FALSE(coordinator.currentItem());
    s.p.loop.advance(0.2);
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
} // namespace pierwick::test
