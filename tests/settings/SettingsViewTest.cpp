// The settings window's frame, its slider row and its captions, on the offscreen platform.

#include "Pierwick/settings/SettingsView.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/settings/DockSettings.h"
#include "Pierwick/settings/GeneralSettings.h"
#include "Pierwick/settings/PermissionsSection.h"
#include "Pierwick/settings/ValueFormatters.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/ui/AppAccentTint.h"
#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/SettingsForm.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "Pierwick/ui/ValueSlider.h"
#include "support/DarkPalette.h"
#include "support/Ink.h"
#include "support/OffscreenApp.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pierwick;

namespace {

struct SettingsWidgetsTest : ::testing::Test {
    SettingsWidgetsTest() {
        test::offscreenApp();
        sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR; // the built bundle, with the symbol drawings
    }
    test::SimPlatform sim;
    test::TestServices services{sim.platform};
};

TEST_F(SettingsWidgetsTest, SixTabsInOrderWithGeneralFirstAtAFixedSize) {
    SettingsView view;
    EXPECT_EQ(view.size(), QSize(520, 640));
    EXPECT_EQ(view.minimumSize(), view.maximumSize());
    EXPECT_EQ(view.currentIndex(), 0);
    EXPECT_EQ(view.windowTitle(), "General");

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"General", "gearshape"},          {"Dock", "dock.rectangle"}, {"Windows", "macwindow"},
        {"Menu Bar", "menubar.rectangle"}, {"AI", "sparkles"},         {"About", "info.circle"}};
    // The tab bar's buttons (pages have tool buttons of their own).
    auto buttons = view.findChild<QWidget*>("tabBar")->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 6);
    // A page is made when it is first shown: a new window costs General alone.
    EXPECT_TRUE(view.findChild<GeneralSettings*>());
    EXPECT_FALSE(view.findChild<DockSettings*>());
    buttons[1]->click();
    EXPECT_EQ(view.page(1), view.findChild<DockSettings*>());
    EXPECT_EQ(view.windowTitle(), "Dock");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(buttons[i]->text().toStdString(), expected[i].first);
        EXPECT_EQ(SettingsView::kTabs[i].symbol, expected[i].second);
        EXPECT_FALSE(buttons[i]->icon().isNull());
        ASSERT_NE(view.page(i), nullptr);
    }
    buttons[3]->click();
    EXPECT_EQ(view.currentIndex(), 3);
    EXPECT_EQ(view.windowTitle(), "Menu Bar");
    // A new window starts on General again.
    EXPECT_EQ(SettingsView().currentIndex(), 0);
}

TEST_F(SettingsWidgetsTest, EverySymbolTheWindowsNameIsDrawn) {
    for (const char* name : {"gearshape",
                             "dock.rectangle",
                             "macwindow",
                             "menubar.rectangle",
                             "sparkles",
                             "info.circle",
                             "arrow.down.circle",
                             "exclamationmark.triangle.fill",
                             "rectangle.on.rectangle",
                             "rectangle.split.2x1",
                             "cursorarrow.motionlines",
                             "macwindow.and.cursorarrow",
                             "checkmark.circle.fill",
                             "photo.on.rectangle.angled",
                             "checkmark.circle",
                             "xmark.circle",
                             "exclamationmark.triangle",
                             "circle.dashed",
                             "lock",
                             "list.bullet",
                             "slider.horizontal.3",
                             "checkmark.shield",
                             "paperplane",
                             "hand.wave"}) {
        QPixmap pm = SystemSymbol::pixmap(name, 24, Qt::red);
        QImage image = pm.toImage();
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = qAlpha(image.pixel(x, y)) > 128;
        EXPECT_TRUE(inked) << name;
    }
    // A name is never a path.
    EXPECT_FALSE(SystemSymbol::exists("../Symbols/gearshape"));
    EXPECT_FALSE(SystemSymbol::exists("no.such.symbol"));
}

using test::inkOf;

TEST_F(SettingsWidgetsTest, SymbolIconsAreDrawnAtTheSizeShownInTheColourOfTheirModeAndState) {
    // As a tab button has it: its text colour, the highlight when checked.
    const QIcon tab = SystemSymbol::icon("gearshape", Qt::red, Qt::blue);
    for (int side : {14, 24, 48}) {
        const QPixmap off = tab.pixmap(QSize(side, side), 1.0, QIcon::Normal, QIcon::Off);
        EXPECT_EQ(off.size(), QSize(side, side));
        EXPECT_EQ(inkOf(off), QColor(Qt::red)) << side;
        EXPECT_EQ(inkOf(tab.pixmap(QSize(side, side), 1.0, QIcon::Normal, QIcon::On)), QColor(Qt::blue))
            << side;
        // Hovered (Active) looks as Normal.
        EXPECT_EQ(inkOf(tab.pixmap(QSize(side, side), 1.0, QIcon::Active, QIcon::On)), QColor(Qt::blue))
            << side;
    }
    // At twice the pixels on a screen that has them.
    EXPECT_EQ(tab.pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));
    // Disabled without a colour of its own: the style's greyed Normal, neither red nor empty.
    const QColor greyed = inkOf(tab.pixmap(QSize(24, 24), 1.0, QIcon::Disabled, QIcon::Off));
    EXPECT_NE(greyed, QColor(Qt::transparent));
    EXPECT_NE(greyed, QColor(Qt::red));

    // A palette's icon: text colour, the disabled text colour, and highlighted text when selected; a
    // checked state without colours of its own looks as unchecked.
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::red);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::green);
    palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::blue);
    const QIcon menu = SystemSymbol::icon("gearshape", palette);
    EXPECT_EQ(inkOf(menu.pixmap(QSize(16, 16), 1.0, QIcon::Normal, QIcon::On)), QColor(Qt::red));
    EXPECT_EQ(inkOf(menu.pixmap(QSize(16, 16), 1.0, QIcon::Disabled, QIcon::On)), QColor(Qt::green));
    EXPECT_EQ(inkOf(menu.pixmap(QSize(16, 16), 1.0, QIcon::Selected)), QColor(Qt::blue));
    // A name without a drawing gives a clear picture, never a failure.
    EXPECT_EQ(inkOf(SystemSymbol::icon("no.such.symbol", QColor(Qt::red)).pixmap(QSize(16, 16))),
              QColor(Qt::transparent));
}

TEST_F(SettingsWidgetsTest, ValueSliderBindsBothWaysAndShowsTheValueWhileDragged) {
    Preferences& p = services.preferences();
    ValueSlider slider("Hover delay", p.hoverDelay, 0.05, formatSeconds);
    EXPECT_EQ(slider.title(), "Hover delay");
    EXPECT_EQ(slider.valueText(), formatSeconds(0.1));

    slider.slider().setSliderDown(true);
    slider.slider().setValue(10);
    EXPECT_DOUBLE_EQ(p.hoverDelay.get(), 0.5);
    EXPECT_EQ(sim.defaults.value("com.quillmoor.pierwick", "hoverDelay"),
              std::optional(platform::Value(0.5)));
    EXPECT_EQ(slider.valueText(), formatSeconds(0.5));
    slider.slider().setSliderDown(false);

    p.hoverDelay.set(0.75); // changed elsewhere
    EXPECT_EQ(slider.slider().value(), 15);
    EXPECT_EQ(slider.valueText(), formatSeconds(0.75));
    p.hoverDelay.set(7); // outside the range: the slider stops at its end
    EXPECT_EQ(slider.slider().value(), slider.slider().maximum());
}

// A light/dark switch while the window is open: every explanation, every slider's value, every
// footnote and every status in the secondary colour takes the new palette's, on every page, through
// the window's accent tint, and every symbol drawn in the text colour is drawn again in the new one; a
// caption or a symbol in a colour of its own keeps it.
TEST_F(SettingsWidgetsTest, SecondaryTextsAndSymbolsFollowALightDarkSwitch) {
    SettingsView view;
    AppAccentTint tint(view, services.get<Accent>());
    view.show();
    for (int i = 0; i < static_cast<int>(SettingsView::kTabs.size()); ++i)
        view.setCurrentIndex(i);
    QApplication::processEvents();
    const auto textColour = [](const QWidget* w) {
        return w->palette().color(QPalette::Active, QPalette::WindowText);
    };
    const auto explains = [](const QColor& c) { return std::abs(c.alphaF() - 0.55f) < 0.01f; };
    std::vector<std::pair<QLabel*, QColor>> before;
    for (auto* label : view.findChildren<QLabel*>())
        if (explains(textColour(label)) || qobject_cast<Caption*>(label))
            before.emplace_back(label, textColour(label));
    const auto explanations =
        std::count_if(before.begin(), before.end(), [&](auto& b) { return explains(b.second); });
    ASSERT_GE(explanations, 20);
    // The symbols beside a text: a status, a note, the "why" of a permission, a button's.
    std::vector<std::pair<std::function<QPixmap()>, QString>> symbols;
    for (auto* symbolLabel : view.findChildren<SymbolLabel*>())
        for (auto* label : symbolLabel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (!label->pixmap().isNull())
                symbols.emplace_back([label] { return label->pixmap(); }, symbolLabel->text());
    for (auto* permission : view.findChildren<PermissionLabel*>())
        symbols.emplace_back([permission] { return permission->infoButton().icon().pixmap(14); },
                             QStringLiteral("info"));
    for (auto* button : view.findChildren<QPushButton*>())
        if (!button->icon().isNull())
            symbols.emplace_back([button] { return button->icon().pixmap(16); }, button->text());
    const QColor lightText = QApplication::palette().color(QPalette::WindowText);
    std::vector<std::pair<QColor, bool>> inks; // and whether it is the text colour's
    for (auto& [picture, what] : symbols)
        inks.emplace_back(inkOf(picture()), test::inkedIn(picture(), lightText));
    ASSERT_GE(std::count_if(inks.begin(), inks.end(), [](auto& ink) { return ink.second; }), 9);

    test::DarkSwitch dark;
    QApplication::processEvents();
    const QPalette darkPalette = QApplication::palette();
    const QColor secondary = Caption::secondary(darkPalette);
    for (auto& [label, was] : before) {
        if (explains(was))
            EXPECT_EQ(textColour(label), secondary) << label->text().toStdString();
        else
            EXPECT_EQ(textColour(label), was) << label->text().toStdString();
    }
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const auto& [was, followed] = inks[i];
        EXPECT_TRUE(
            test::inkedIn(symbols[i].first(), followed ? darkPalette.color(QPalette::WindowText) : was))
            << symbols[i].second.toStdString() << ": " << inkOf(symbols[i].first()).name().toStdString();
    }
}

} // namespace
