// Draws the app's windows and menus into PNG files: the settings window with its menu bar and its
// six tabs (four also after a switch to dark, the Menu Bar tab also with a drop target, in light and
// dark), the first-run guide's pages in their states (the first also in pink), the two menus as this
// OS's status bar draws them, the views' motions before, halfway and after, and the Dock's two widgets
// (also after a switch to dark). The models run over the simulated desktop; nothing of the user's own
// settings is read or written.
//
//   pierwick_screens <output folder>

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/app/PierwickApp.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/dock/CalendarWidget.h"
#include "Pierwick/dock/NowPlayingWidget.h"
#include "Pierwick/dock/PreviewPanel.h"
#include "Pierwick/dock/WindowTile.h"
#include "Pierwick/feedback/FeedbackView.h"
#include "Pierwick/guide/OnboardingWindowController.h"
#include "Pierwick/menus/MenuContent.h"
#include "Pierwick/settings/MenuBarGroupList.h"
#include "Pierwick/settings/MenuBarRow.h"
#include "Pierwick/settings/MenuBarSettings.h"
#include "Pierwick/settings/SettingsView.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/ui/SymbolButton.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "Pierwick/updates/UpdateServices.h"
#include "Pierwick/updates/Updater.h"
#include "Pierwick/windows/SnapOverlayPanel.h"
#include "Platform/Host/QtStatusBar.h"
#include "Platform/Sim/SimAppAttest.h"
#include "Platform/Sim/SimHttp.h"
#include "menubar/MenuBarScene.h"
#include "support/DarkPalette.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QStyleFactory>

#include <cstdio>
#include <functional>

using namespace pierwick;

namespace {

// An update framework that has found nothing and can check, so the menus show their usual state.
struct IdleFramework final : UpdateFramework {
    Observable<bool> canCheck{true};
    bool automatic = true;
    Subscription observeCanCheckForUpdates(std::function<void(bool)> observer) override {
        observer(true);
        return canCheck.observe([] {});
    }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool value) override { automatic = value; }
    void checkForUpdates() override {}
};

class Renderer {
  public:
    explicit Renderer(QString folder) : folder_(std::move(folder)) {
        sim_.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
        sim_.bundle.info_["CFBundleName"] = "Pierwick";
        sim_.bundle.info_["SUFeedURL"] = "https://updates.example.com/feed";
        sim_.bundle.info_["SUPublicEDKey"] = "a2V5";
        provideUpdateServices(services_,
                              [](UpdateFramework::Delegate&) { return std::make_unique<IdleFramework>(); });
    }

    bool run() {
        settings();
        guide();
        menus();
        feedback();
        previewPanel();
        nowPlaying();
        calendar();
        snapOverlay();
        return failures_ == 0;
    }

  private:
    void save(QWidget& w, const QString& name) {
        w.ensurePolished();
        save(w.grab(), name);
    }

    void save(const QPixmap& picture, const QString& name) {
        QString path = folder_ + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!picture.save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures_;
            return;
        }
        std::printf("%s (%d × %d)\n", qPrintable(path), picture.width(), picture.height());
    }

    void settle() {
        sim_.loop.runPending();
        QApplication::processEvents();
    }

    void settings() {
        // The settings window as the app builds it: with the application menu as its menu bar, its
        // first menu open.
        {
            sim::SimHttp http(sim_.loop);
            sim::SimAppAttest attest(sim_.loop);
            PierwickApp scenes(services_, {http, attest}, [] {});
            QWidget& window = scenes.settingsWindow();
            window.show();
            settle();
            save(window, QStringLiteral("settings-window"));
            QMenu* appMenu = scenes.mainMenu().actions().first()->menu();
            appMenu->popup(window.mapToGlobal(QPoint(4, scenes.mainMenu().height())));
            settle();
            QPixmap picture = window.grab();
            QPainter painter(&picture);
            painter.drawPixmap(QPoint(4, scenes.mainMenu().height()), appMenu->grab());
            painter.end();
            save(picture, QStringLiteral("settings-window-menu"));
            appMenu->hide();
        }
        // As in the app on this OS: the container functions are missing, so the Menu Bar tab says that
        // menu-bar management is not available here.
        test::MenuBarScene unsupported;
        unsupported.sim.containerPreferences.found = false;
        unsupported.make();
        services_.lend(unsupported.services.get());
        for (int i = 0; i < static_cast<int>(SettingsView::kTabs.size()); ++i) {
            SettingsView view;
            view.setCurrentIndex(i);
            view.show();
            settle();
            QString title = QString::fromUtf8(SettingsView::kTabs[i].title)
                                .toLower()
                                .replace(QLatin1Char(' '), QLatin1Char('-'));
            save(view, QStringLiteral("settings-%1-%2").arg(i + 1).arg(title));
        }
        services_.lend<MenuBarServices>(nullptr);
        menuBarPage();
        darkSwitch();
    }

    // The pages with secondary texts and symbols as they stand when the desktop switches to dark while
    // the window is open.
    void darkSwitch() {
        for (const auto& [tab, name] : {std::pair{0, "settings-1-general-after-dark-switch"},
                                        {1, "settings-2-dock-after-dark-switch"},
                                        {4, "settings-5-ai-after-dark-switch"},
                                        {5, "settings-6-about-after-dark-switch"}}) {
            SettingsView view;
            view.setCurrentIndex(tab);
            view.show();
            settle();
            afterDarkSwitch([&] { save(view, QString::fromUtf8(name)); });
        }
    }

    // Runs `shoot` with the desktop switched to dark, and switches back.
    void afterDarkSwitch(const std::function<void()>& shoot) {
        {
            test::DarkSwitch dark;
            settle();
            shoot();
        }
        settle();
    }

    // The Menu Bar page where menu-bar management is supported and both folders are granted.
    void menuBarPage() {
        test::MenuBarScene scene;
        scene.grantBoth();
        for (auto name : {"Dropzone", "Clipwise", "Tempo", "Weathervane", "Nightowl"})
            scene.launchApp(std::string("com.example.") + name, name);
        scene.track({{"com.example.Dropzone", true},
                     {"com.example.Clipwise", true},
                     {"com.example.Tempo", true},
                     {"com.example.Weathervane", false},
                     {"com.example.Nightowl", true}});
        scene.positions({{"module:WiFi", 1},
                         {"module:Battery", 2},
                         {"status:com.example.Dropzone::I", 3},
                         {"status:com.example.Clipwise::I", 4},
                         {"status:com.example.Tempo::I", 5},
                         {"status:com.example.Weathervane::I", 6},
                         {"status:com.example.Nightowl::I", 7}});
        auto& visibility = scene.make();
        visibility.setOverflowApps({"com.example.Tempo", "com.example.Clipwise"});
        visibility.setHiddenApps({"com.example.Nightowl"});
        services_.preferences().menuBarHiderEnabled.set(true);
        services_.lend(scene.services.get());
        {
            SettingsView view;
            view.setFixedSize(SettingsView::kWidth, 1500); // the whole page, not only its first screen
            view.setCurrentIndex(3);
            view.show();
            settle();
            scene.sim.loop.runPending();
            settle();
            sim_.loop.advance(1); // the rows that came in have faded in
            settle();
            save(view, QStringLiteral("settings-4-menu-bar-managed"));
            menuBarMotions(*view.findChild<MenuBarSettings*>(), scene.sim.loop);
        }
        services_.lend<MenuBarServices>(nullptr);
        services_.preferences().menuBarHiderEnabled.set(false);
    }

    // The Overflow list in menu-bar order as its bottom row, dropped on the top row, moves there with
    // the spring, and a drag's highlight easing in over a row: before, halfway, after. The model runs
    // on the scene's loop, the page on the app's.
    void menuBarMotions(MenuBarSettings& page, sim::VirtualMainLoop& modelLoop) {
        struct BothLoops {
            sim::VirtualMainLoop& model;
            sim::VirtualMainLoop& page;
            void runPending() { advance(0); }
            void advance(double seconds) {
                model.runPending();
                page.runPending();
                model.advance(seconds);
                page.advance(seconds);
            }
        } loop{modelLoop, sim_.loop};
        page.model().setSortByName(false);
        loop.advance(1);
        settle();
        auto* list = page.findChild<MenuBarGroupList*>(QStringLiteral("group-Overflow"));
        auto shot = [&](const QString& name) {
            settle();
            save(*list, name);
        };
        const auto rows = list->listedRows();
        shot(QStringLiteral("menu-bar-reorder-1-before"));
        rows.front()->drop(rows.back()->item().key);
        loop.runPending();
        loop.advance(0.08);
        shot(QStringLiteral("menu-bar-reorder-2-midway"));
        loop.advance(1);
        shot(QStringLiteral("menu-bar-reorder-3-after"));

        MenuBarRow* target = list->listedRows()[1];
        page.model().hoverRow(target->item().key, true);
        loop.runPending();
        loop.advance(0.04);
        shot(QStringLiteral("menu-bar-highlight-2-midway"));
        loop.advance(1);
        shot(QStringLiteral("menu-bar-highlight-3-after"));
        // The whole page with the drop target showing, and the same after a switch to dark.
        save(*page.window(), QStringLiteral("settings-4-menu-bar-drop-target"));
        const QPalette light = QApplication::palette();
        QApplication::setPalette(test::darkPalette(light));
        settle();
        save(*page.window(), QStringLiteral("settings-4-menu-bar-drop-target-after-dark-switch"));
        QApplication::setPalette(light);
        page.model().hoverRow(target->item().key, false);
        loop.advance(1);

        // An app moved from Hidden to Overflow: Overflow grows with the spring and Hidden below it
        // follows: before, halfway, after.
        settle();
        save(*page.window(), QStringLiteral("settings-4-menu-bar-grow-1-before"));
        MenuBarVisibility& visibility = page.model().visibility();
        visibility.move(visibility.itemsIn(MenuBarVisibility::Group::hidden).front(),
                        MenuBarVisibility::Group::overflow);
        loop.runPending();
        settle();
        loop.advance(0.08);
        settle();
        save(*page.window(), QStringLiteral("settings-4-menu-bar-grow-2-midway"));
        loop.advance(1);
        settle();
        save(*page.window(), QStringLiteral("settings-4-menu-bar-grow-3-after"));
        page.model().setSortByName(true);
        loop.advance(1);
    }

    void guide() {
        using Page = OnboardingGuide::Page;
        using Status = ScreenRecordingPermission::Status;
        struct Shot {
            const char* name;
            Page page;
            std::function<void(OnboardingGuide&)> prepare;
        };
        auto trusted = [this](bool on) {
            sim_.accessibilityTrust.setTrusted(on);
            services_.get<AccessibilityMonitor>().refresh();
        };
        auto recording = [this](Status s) {
            services_.get<ScreenRecordingPermission>().statusProperty().set(s);
        };
        const std::vector<Shot> shots = {
            {"1-welcome", Page::welcome, {}},
            {"2-accessibility", Page::accessibility, [&](OnboardingGuide&) { trusted(false); }},
            {"2-accessibility-granted", Page::accessibility, [&](OnboardingGuide&) { trusted(true); }},
            {"3-screen-recording", Page::screenRecording,
             [&](OnboardingGuide&) { recording(Status::notRequested); }},
            {"3-screen-recording-denied", Page::screenRecording,
             [&](OnboardingGuide&) { recording(Status::denied); }},
            {"3-screen-recording-granted", Page::screenRecording,
             [&](OnboardingGuide&) { recording(Status::granted); }},
            {"4-updates", Page::updates, {}},
            {"4-updates-chosen", Page::updates,
             [](OnboardingGuide& g) { g.choose(OnboardingGuide::choices()[0]); }},
        };
        // The welcome page in a colour of its own, from the first frame.
        {
            services_.get<Accent>().setChoice(AccentChoice::pink);
            OnboardingWindowController controller;
            controller.show();
            settle();
            save(*controller.window(), QStringLiteral("guide-1-welcome-pink"));
            controller.close();
            services_.get<Accent>().setChoice(AccentChoice::system);
        }
        for (const auto& shot : shots) {
            OnboardingWindowController controller;
            controller.show();
            OnboardingView& view = *controller.window();
            view.guide().goTo(shot.page);
            settle();
            // Let the slide finish: the picture shows the page at rest.
            QElapsedTimer clock;
            clock.start();
            while (view.isAnimating() && clock.elapsed() < 2000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            // The permission pages begin a watch that re-reads the simulated state: set it after.
            settle();
            if (shot.prepare) shot.prepare(view.guide());
            settle();
            save(view, QStringLiteral("guide-%1").arg(QString::fromUtf8(shot.name)));
            controller.close();
        }
    }

    void menus() {
        Preferences& p = services_.preferences();
        auto items = [&](std::function<void()> openSettings) {
            return MenuItems({.preferences = p,
                              .accessibility = services_.get<AccessibilityMonitor>(),
                              .updater = services_.get<Updater>(),
                              .openSettings = std::move(openSettings),
                              .quit = [] {}});
        };
        // The menu-bar item's menu while an update is known and window control is not allowed yet.
        sim_.accessibilityTrust.setTrusted(false);
        services_.get<AccessibilityMonitor>().refresh();
        UpdateFeed::Item update;
        update.version = "42";
        update.shortVersion = "1.2.0";
        services_.get<Updater>().updateFound(update);
        settle();
        // Drawn as the app draws them: by this OS's status bar, from the menus' entries.
        host::QtStatusBar bar([](const std::string& symbol) {
            return SystemSymbol::icon(QString::fromStdString(symbol), QApplication::palette());
        });
        auto barItem = bar.addItem(PierwickApp::kStatusItemName);
        MenuContent content(items([] {}), sim_.loop,
                            [&](const auto& list) { bar.setMenu(barItem, MenuContent::entries(list)); });
        showMenu(*bar.menu(barItem), QStringLiteral("menu-bar-item-menu"));

        // The toggle item's context menu in the usual state: trusted, nothing found, hider on.
        sim_.accessibilityTrust.setTrusted(true);
        services_.get<AccessibilityMonitor>().refresh();
        services_.get<Updater>().noUpdateFound();
        p.menuBarHiderEnabled.set(true);
        p.modifierDragEnabled.set(false);
        settle();
        auto toggleItem = bar.addItem("toggle");
        bar.setMenu(toggleItem, MenuContent::entries(items([] {}).build()));
        showMenu(*bar.menu(toggleItem), QStringLiteral("context-menu"));
        p.modifierDragEnabled.set(true);
    }

    void showMenu(QMenu& menu, const QString& name) {
        menu.popup(QPoint(40, 40));
        settle();
        save(menu, name);
        menu.hide();
    }

    // Edge snapping's zone preview, drawn over a plain desktop; and where no compositor runs, cut to its
    // border.
    void snapOverlay() {
        for (bool compositing : {true, false}) {
            sim_.desktop.windowServer.compositing = compositing;
            // The desktop first: it outlives the panel it holds.
            QWidget desktop;
            SnapOverlay overlay;
            SnapOverlayPanel panel(overlay, services_.get<Accent>(), sim_.platform.screens,
                                   sim_.platform.windowServer);
            overlay.show({0, 0, 492, 332});
            desktop.resize(560, 400);
            desktop.setAutoFillBackground(true);
            QPalette palette = desktop.palette();
            palette.setColor(QPalette::Window, QColor(0x3b, 0x4a, 0x5c));
            desktop.setPalette(palette);
            panel.setParent(&desktop, Qt::Widget);
            panel.move(34, 34);
            panel.show();
            settle();
            save(desktop,
                 compositing ? QStringLiteral("snap-overlay") : QStringLiteral("snap-overlay-shaped"));
        }
        sim_.desktop.windowServer.compositing = true;
    }

    // A picture of a window: a title bar, a sidebar and lines of text, in the window's own tint.
    static std::shared_ptr<platform::Picture> windowPicture(int width, int height, QColor tint) {
        QImage image(width, height, QImage::Format_RGBA8888);
        image.fill(Qt::white);
        QPainter p(&image);
        p.fillRect(0, 0, width, 28, QColor(0xE8, 0xE8, 0xE8));
        const QColor lights[] = {QColor(0xFF, 0x5F, 0x57), QColor(0xFE, 0xBC, 0x2E),
                                 QColor(0x28, 0xC8, 0x40)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(lights[i]);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(16 + 20 * i, 14), 6, 6);
        }
        p.fillRect(0, 28, width / 4, height - 28, tint.lighter(170));
        p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 6, Qt::SolidLine, Qt::RoundCap));
        for (int y = 60; y < height - 20; y += 26)
            p.drawLine(width / 4 + 24, y, width - 40 - (y * 7) % 120, y);
        p.setBrush(tint);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(width / 4 + 24, height - 70, 140, 36), 8, 8);
        p.end();
        auto picture = std::make_shared<platform::Picture>();
        picture->width = width;
        picture->height = height;
        picture->rgba.assign(image.constBits(), image.constBits() + image.sizeInBytes());
        return picture;
    }

    // The Dock preview for an application with three windows (one minimised, one on another Space),
    // the first under the pointer, over a plain desktop.
    void previewPanel() {
        PreviewModel model;
        PreviewPanel panel(model, {.platform = sim_.platform,
                                   .preferences = services_.preferences(),
                                   .accent = services_.get<Accent>()});
        model.appName.set("Mail");
        model.appIcon.set(windowPicture(64, 64, QColor(0x1E, 0x88, 0xE5)));
        std::vector<WindowInfo> windows(3);
        const char* titles[] = {"Inbox — 3 unread", "Re: Quarterly planning", "Drafts"};
        const QColor tints[] = {QColor(0x1E, 0x88, 0xE5), QColor(0x43, 0xA0, 0x47), QColor(0xF5, 0x7C, 0x00)};
        PreviewModel::Thumbnails thumbnails;
        for (std::uint32_t i = 0; i < 3; ++i) {
            windows[i].id = 100 + i;
            windows[i].title = titles[i];
            // A window of the simulated desktop, so the tile under the pointer offers its buttons.
            sim::SimWindow w;
            w.title = titles[i];
            windows[i].element =
                AXUIElement(sim_.platform.accessibility,
                            sim_.desktop.accessibility.windowElement(sim_.desktop.windowServer.addWindow(w)));
            thumbnails[windows[i].id] = windowPicture(880, 560, tints[i]);
        }
        windows[1].isMinimized = true;
        windows[2].isOnScreen = false;
        model.windows.assignNotifying(windows);
        model.thumbnails.set(thumbnails);
        DockItem item;
        item.frame = {600, 830, 60, 60};
        panel.show(item, DockObserver::Orientation::bottom);
        auto shot = [&](const QString& name) {
            settle();
            const QSize size = panel.view().size();
            QPixmap picture(size.width() + 40, size.height() + 40);
            picture.fill(QColor(0x3b, 0x4a, 0x5c));
            panel.view().render(&picture, QPoint(20, 20), QRegion(), QWidget::DrawChildren);
            save(picture, name);
        };
        sim_.loop.advance(1);
        shot(QStringLiteral("dock-preview-hover-1-before"));
        // The hover eases in: halfway, and at rest.
        panel.view().tiles()[0]->setHovered(true);
        sim_.loop.advance(WindowTile::kHoverSeconds / 2);
        shot(QStringLiteral("dock-preview-hover-2-midway"));
        sim_.loop.advance(1);
        shot(QStringLiteral("dock-preview"));
        // Where no compositor runs, the card is opaque.
        panel.hide();
        sim_.loop.advance(1);
        sim_.desktop.windowServer.compositing = false;
        panel.show(item, DockObserver::Orientation::bottom);
        panel.view().tiles()[0]->setHovered(true);
        sim_.loop.advance(1);
        shot(QStringLiteral("dock-preview-opaque"));
        sim_.desktop.windowServer.compositing = true;
    }

    // The now-playing widget as pause turns into play: before, halfway through the replacement, after;
    // each with the button four times its size beside it.
    void nowPlaying() {
        NowPlayingInfo info;
        info.title = "Clair de Lune";
        info.artist = "Claude Debussy";
        info.isPlaying = true;
        info.volume = 60;
        NowPlayingWidget widget(info, {}, {}, sim_.loop);
        widget.resize(widget.sizeHint().expandedTo(QSize(380, 64)));
        widget.show();
        auto shot = [&](const QString& name) {
            settle();
            const QPixmap whole = widget.grab();
            const QPixmap button = widget.playPauseButton()->grab();
            QPixmap picture(whole.width() + 16 + 4 * button.width(),
                            std::max(whole.height(), 4 * button.height()));
            picture.fill(QApplication::palette().color(QPalette::Window));
            QPainter p(&picture);
            p.drawPixmap(0, 0, whole);
            p.drawPixmap(QRect(whole.width() + 16, 0, 4 * button.width(), 4 * button.height()), button);
            p.end();
            save(picture, name);
        };
        shot(QStringLiteral("now-playing-replace-1-before"));
        info.isPlaying = false;
        widget.setInfo(info);
        sim_.loop.advance(SymbolButton::kReplaceSeconds / 2);
        shot(QStringLiteral("now-playing-replace-2-midway"));
        sim_.loop.advance(1);
        shot(QStringLiteral("now-playing-replace-3-after"));
        afterDarkSwitch([&] { save(widget, QStringLiteral("now-playing-after-dark-switch")); });
    }

    // The calendar widget with two coming events, and after a switch to dark.
    void calendar() {
        const QDateTime nine(QDate::currentDate(), QTime(9, 0));
        CalendarEventInfo standUp{"1",
                                  "Stand-up",
                                  double(nine.addSecs(3600).toSecsSinceEpoch()),
                                  double(nine.addSecs(4500).toSecsSinceEpoch()),
                                  false,
                                  {0.2, 0.5, 1, 1}};
        CalendarEventInfo review{"2",  "Design review", double(nine.addDays(1).toSecsSinceEpoch()), 0,
                                 true, {1, 0.6, 0, 1}};
        review.end = review.start + 86400;
        CalendarWidget widget({standUp, review}, true, {}, double(nine.toSecsSinceEpoch()));
        widget.resize(widget.sizeHint().expandedTo(QSize(260, 0)));
        widget.show();
        settle();
        save(widget, QStringLiteral("calendar"));
        afterDarkSwitch([&] { save(widget, QStringLiteral("calendar-after-dark-switch")); });
    }

    // The feedback window: the form with an error, and the thanks after a send.
    void feedback() {
        sim_.bundle.info_["SupportSecret"] = "screens";
        sim_.bundle.info_["SupportHost"] = "support.example.com";
        sim::SimHttp http(sim_.loop);
        sim::SimAppAttest attest(sim_.loop);
        AppAttestClient client({.service = attest, .defaults = services_.appDefaults(), .loop = sim_.loop});
        FeedbackView view({.bundle = sim_.bundle,
                           .processes = sim_.processes,
                           .loop = sim_.loop,
                           .http = http,
                           .appAttest = client});
        view.show();
        auto& form = view.form();
        form.category.set(FeedbackService::Category::bug);
        form.message.set("The preview panel stays open after the Dock hides.");
        form.email.set("me@example.com");
        form.send(); // no route: the host cannot be reached
        sim_.loop.advance(1);
        settle();
        save(view, QStringLiteral("feedback-1-form"));
        http.serve("https://support.example.com/api/support", "");
        form.send();
        sim_.loop.advance(1);
        settle();
        save(view, QStringLiteral("feedback-2-sent"));
    }

    QString folder_;
    test::SimPlatform sim_;
    test::TestServices services_{sim_.platform};
    int failures_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pierwick_screens <output folder>\n");
        return 2;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x7A, 0xFF)); // the Mac's own default accent
    QApplication::setPalette(palette);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    QIcon icon(QStringLiteral(PIERWICK_BUNDLE_DIR "/Contents/Resources/AppIcon.png"));
    if (!icon.availableSizes().isEmpty()) QApplication::setWindowIcon(icon);

    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "could not make %s\n", argv[1]);
        return 1;
    }
    return Renderer(folder).run() ? 0 : 1;
}
