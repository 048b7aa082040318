// The now-playing and calendar widgets on Qt's offscreen platform: what the user does reaches the
// callbacks, and what they show follows their data.

#include "Pierwick/dock/CalendarWidget.h"
#include "Pierwick/dock/NowPlayingWidget.h"
#include "Pierwick/ui/SecondaryTextColor.h"
#include "Pierwick/ui/SymbolButton.h"
#include "support/DarkPalette.h"
#include "support/Ink.h"
#include "support/OffscreenApp.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include "Platform/Sim/VirtualMainLoop.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace pierwick::test {
namespace {

using Command = NowPlayingService::Command;

NowPlayingInfo playing(int volume) {
    NowPlayingInfo info;
    info.isPlaying = true;
    info.title = "Clair de Lune";
    info.volume = volume;
    return info;
}

// A click on the track, the wheel and the arrow keys move the slider as a drag does, and each sets
// the player's volume.
TEST(NowPlayingWidget, EveryChangeTheUserMakesToTheSliderSetsTheVolume) {
    offscreenApp();
    struct Case {
        const char* what;
        std::function<void(QSlider*)> act;
    };
    const Case cases[] = {
        {"arrow key", [](QSlider* s) { QTest::keyClick(s, Qt::Key_Right); }},
        {"wheel",
         [](QSlider* s) {
             const QPointF at(s->width() / 2.0, s->height() / 2.0);
             QWheelEvent wheel(at, s->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(s, &wheel);
         }},
        {"click on the track",
         [](QSlider* s) {
             QTest::mouseClick(s, Qt::LeftButton, {}, {s->width() - 3, s->height() / 2});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> sent;
        sim::VirtualMainLoop loop;
        NowPlayingWidget widget(
            playing(40), {}, [&](int v) { sent.push_back(v); }, loop);
        widget.show();
        QSlider* slider = widget.volumeSlider();
        c.act(slider);
        ASSERT_NE(slider->value(), 40);
        EXPECT_EQ(sent, std::vector<int>{slider->value()});
        EXPECT_EQ(widget.slider().volume(), slider->value());

        // A new volume from the player moves the slider and sends nothing.
        widget.setInfo(playing(70));
        EXPECT_EQ(slider->value(), 70);
        EXPECT_EQ(sent.size(), 1u);
    }
}

TEST(NowPlayingWidget, TheTransportButtonsSendTheirCommandsAndPlayPauseFollowsTheState) {
    offscreenApp();
    sim::VirtualMainLoop loop;
    std::vector<Command> sent;
    NowPlayingWidget widget(
        playing(40), [&](Command c) { sent.push_back(c); }, {}, loop);
    EXPECT_EQ(widget.playPauseSymbol(), "pause.fill");
    for (QToolButton* button : widget.findChildren<QToolButton*>())
        button->click();
    EXPECT_EQ(sent, (std::vector<Command>{Command::previous, Command::playPause, Command::next}));
    NowPlayingInfo paused = playing(40);
    paused.isPlaying = false;
    widget.setInfo(paused);
    EXPECT_EQ(widget.playPauseSymbol(), "play.fill");
    EXPECT_EQ(widget.playPauseButton()->property("symbol").toString(), "play.fill");
}

// Pause turning into play is a replace transition: midway the button shows both symbols, the old
// one fading out and the new one fading in; at the end only the new one, and it stays.
TEST(NowPlayingWidget, APlayPauseChangeReplacesTheSymbolGradually) {
    offscreenApp();
    SimPlatform p;
    p.bundle.bundle_ = PIERWICK_BUNDLE_DIR; // the symbol drawings
    TestServices services{p.platform};
    sim::VirtualMainLoop& loop = p.loop;
    NowPlayingWidget widget(playing(40), {}, {}, loop);
    widget.show();
    SymbolButton* button = widget.playPauseButton();
    auto picture = [&] {
        QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        button->render(&image, {}, {}, QWidget::RenderFlags());
        return image;
    };
    // Ink of one picture where the other has none.
    auto inkOnlyIn = [](const QImage& a, const QImage& b) {
        std::vector<QPoint> points;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (qAlpha(a.pixel(x, y)) > 200 && qAlpha(b.pixel(x, y)) == 0) points.emplace_back(x, y);
        return points;
    };
    const QImage pause = picture();
    NowPlayingInfo paused = playing(40);
    paused.isPlaying = false;
    widget.setInfo(paused);
    EXPECT_EQ(button->symbol(), "play.fill");
    loop.advance(SymbolButton::kReplaceSeconds);
    const QImage play = picture();
    ASSERT_NE(play, pause);

    widget.setInfo(playing(40)); // and back to pause, seen halfway
    loop.advance(SymbolButton::kReplaceSeconds / 2);
    EXPECT_GT(button->replaceProgress(), 0);
    EXPECT_LT(button->replaceProgress(), 1);
    const QImage midway = picture();
    const auto playOnly = inkOnlyIn(play, pause), pauseOnly = inkOnlyIn(pause, play);
    ASSERT_FALSE(playOnly.empty());
    ASSERT_FALSE(pauseOnly.empty());
    auto partlyInked = [&](const std::vector<QPoint>& points) {
        return std::count_if(points.begin(), points.end(), [&](QPoint p) {
            const int alpha = qAlpha(midway.pixel(p));
            return alpha > 10 && alpha < 230;
        });
    };
    EXPECT_GT(partlyInked(playOnly), 0);  // the old symbol, fading
    EXPECT_GT(partlyInked(pauseOnly), 0); // the new one, coming in
    EXPECT_NE(midway, play);
    EXPECT_NE(midway, pause);

    loop.advance(SymbolButton::kReplaceSeconds);
    EXPECT_EQ(button->replaceProgress(), 1);
    EXPECT_EQ(picture(), pause);
    loop.advance(1);
    EXPECT_EQ(picture(), pause);
}

TEST(NowPlayingWidget, ATitleOrArtistTooLongForTheWidgetEndsInAnEllipsis) {
    offscreenApp();
    NowPlayingInfo info = playing(40);
    info.title = "Symphony No. 9 in D minor, Op. 125, Choral: IV. Presto \u2013 Allegro assai";
    info.artist = "Berliner Philharmoniker";
    sim::VirtualMainLoop loop;
    NowPlayingWidget widget(info, {}, {}, loop);
    widget.show();
    QApplication::processEvents();
    std::vector<QString> shown;
    for (QLabel* l : widget.findChildren<QLabel*>())
        if (!l->text().isEmpty()) shown.push_back(l->text());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\u2026"))) << shown[0].toStdString();
    EXPECT_TRUE(QString::fromStdString(info.title).startsWith(shown[0].chopped(1)));
    EXPECT_EQ(shown[1], QStringLiteral("Berliner Philharmoniker")); // fits: unchanged
}

// Lunch at one today, seen at nine.
CalendarEventInfo lunchToday(double& now) {
    const QDate today = QDate::currentDate();
    now = QDateTime(today, QTime(9, 0)).toSecsSinceEpoch();
    CalendarEventInfo lunch;
    lunch.id = "1";
    lunch.title = "Lunch";
    lunch.start = QDateTime(today, QTime(13, 0)).toSecsSinceEpoch();
    lunch.end = lunch.start + 3600;
    return lunch;
}

std::vector<QString> labels(const QWidget& w) {
    std::vector<QString> out;
    for (QLabel* l : w.findChildren<QLabel*>())
        out.push_back(l->text());
    return out;
}

TEST(CalendarWidget, AccessButtonNoEventsOrTheEventRows) {
    offscreenApp();
    QLocale::setDefault(QLocale::c());
    double now = 0;
    const CalendarEventInfo lunch = lunchToday(now);
    int requests = 0;
    auto request = [&] { ++requests; };

    CalendarWidget refused({lunch}, false, request, now);
    const auto buttons = refused.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Show Upcoming Events…");
    EXPECT_TRUE(labels(refused).empty());
    buttons[0]->click();
    EXPECT_EQ(requests, 1);

    CalendarWidget empty({}, true, request, now);
    EXPECT_TRUE(empty.findChildren<QPushButton*>().empty());
    EXPECT_EQ(labels(empty), std::vector<QString>{"No events in the next 7 days"});

    CalendarWidget listed({lunch}, true, request, now);
    EXPECT_EQ(labels(listed), (std::vector<QString>{"Lunch", "Today · 13:00"}));
    QLocale::setDefault(QLocale::system());
}

// The short time form is hours and minutes in every locale, the C locale's included.
TEST(CalendarWidget, EventTimesShowHoursAndMinutesInEveryLocale) {
    const QDate today = QDate::currentDate();
    CalendarEventInfo e;
    e.start = QDateTime(today, QTime(13, 5, 9)).toSecsSinceEpoch();
    e.end = e.start + 3600;
    const double now = QDateTime(today, QTime(9, 0)).toSecsSinceEpoch();
    for (const char* name : {"C", "en_US", "de_DE", "fr_FR", "ja_JP", "fi_FI"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(name));
        const std::string subtitle = CalendarWidget::subtitle(e, now);
        EXPECT_EQ(subtitle.rfind("Today · ", 0), 0u) << subtitle;
        EXPECT_NE(subtitle.find("05"), std::string::npos) << subtitle;
        EXPECT_EQ(subtitle.find("09"), std::string::npos) << subtitle;
    }
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(CalendarWidget::subtitle(e, now), "Today · 13:05");
    QLocale::setDefault(QLocale::system());
}

QColor textColour(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::WindowText);
}

// A light/dark switch while the widgets show: the artist, an event's subtitle and "No events in the
// next 7 days" take the new palette's secondary colour, and the speaker, the music note and the
// transport buttons are drawn again in the new text colour.
TEST(DockWidgets, SecondaryTextsAndSymbolsFollowALightDarkSwitch) {
    offscreenApp();
    SimPlatform p;
    p.bundle.bundle_ = PIERWICK_BUNDLE_DIR; // the symbol drawings
    TestServices services{p.platform};
    NowPlayingInfo info = playing(40);
    info.artist = "Claude Debussy";
    NowPlayingWidget nowPlaying(info, {}, {}, p.loop);
    double now = 0;
    const CalendarEventInfo lunch = lunchToday(now);
    CalendarWidget listed({lunch}, true, {}, now);
    CalendarWidget empty({}, true, {}, now);
    QWidget* widgets[] = {&nowPlaying, &listed, &empty};
    for (QWidget* w : widgets)
        w->show();
    QApplication::processEvents();
    const QPalette light = QApplication::palette();
    std::vector<QLabel*> secondary, symbols;
    for (QWidget* w : widgets)
        for (QLabel* label : w->findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                symbols.push_back(label);
            else if (textColour(label) == SecondaryTextColor::of(light))
                secondary.push_back(label);
    ASSERT_EQ(secondary.size(), 3u);
    ASSERT_EQ(symbols.size(), 2u); // the music note on the artwork, the speaker
    std::vector<std::function<QPixmap()>> pictures;
    for (QLabel* symbol : symbols)
        pictures.push_back([symbol] { return symbol->pixmap(); });
    for (SymbolButton* button : nowPlaying.findChildren<SymbolButton*>()) // the transport buttons
        pictures.push_back([button] { return button->icon().pixmap(16); });
    ASSERT_EQ(pictures.size(), 5u);
    for (const auto& picture : pictures)
        ASSERT_TRUE(inkedIn(picture(), light.color(QPalette::WindowText)));

    DarkSwitch dark;
    QApplication::processEvents();
    const QPalette darkPalette = QApplication::palette();
    for (QLabel* label : secondary)
        EXPECT_EQ(textColour(label), SecondaryTextColor::of(darkPalette)) << label->text().toStdString();
    for (const auto& picture : pictures)
        EXPECT_TRUE(inkedIn(picture(), darkPalette.color(QPalette::WindowText)))
            << inkOf(picture()).name().toStdString();
}

// The artist is 0.92 of the title's size and an event's subtitle 0.85 of its title's, in the unit the
// desktop's font is given in (points, or pixels as the screenshot tool has it), and Qt is never
// asked for a size it refuses.
TEST(DockWidgets, SmallerLinesKeepTheirRatioUnderAPointOrAPixelSizedFont) {
    offscreenApp();
    static std::vector<std::string> fontWarnings;
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (message.contains(QStringLiteral("QFont"))) fontWarnings.push_back(message.toStdString());
    });
    const QFont body = QApplication::font();
    QFont points = body, pixels = body;
    points.setPointSizeF(11);
    pixels.setPixelSize(13);
    for (const QFont& font : {points, pixels}) {
        const bool inPixels = font.pixelSize() > 0;
        SCOPED_TRACE(inPixels ? "pixels" : "points");
        QApplication::setFont(font);
        sim::VirtualMainLoop loop;
        NowPlayingInfo info = playing(40);
        info.artist = "Claude Debussy";
        NowPlayingWidget nowPlaying(info, {}, {}, loop);
        double now = 0;
        const CalendarEventInfo lunch = lunchToday(now);
        CalendarWidget listed({lunch}, true, {}, now);
        nowPlaying.show(); // the titles are elided to the width they are shown at
        listed.show();
        QApplication::processEvents();
        const auto size = [&](QWidget& w, const std::string& text) {
            QLabel* label = childWithText<QLabel>(w, QString::fromStdString(text));
            EXPECT_TRUE(label) << text;
            if (!label) return 0.0;
            const QFont f = label->font();
            EXPECT_EQ(f.pixelSize() > 0, inPixels) << text << " changed its unit";
            return inPixels ? double(f.pixelSize()) : f.pointSizeF();
        };
        const double slack = inPixels ? 0.5 : 1e-9; // pixel sizes are whole
        EXPECT_NEAR(size(nowPlaying, info.artist), 0.92 * size(nowPlaying, info.title), slack);
        EXPECT_NEAR(size(listed, CalendarWidget::subtitle(lunch, now)), 0.85 * size(listed, lunch.title),
                    slack);
    }
    QApplication::setFont(body);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(fontWarnings.empty()) << fontWarnings.front();
}

} // namespace
} // namespace pierwick::test
