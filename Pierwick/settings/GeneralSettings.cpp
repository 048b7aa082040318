/*
 * Builds the General page and draws its presence tiles. Clicks go to GeneralSettingsModel, which
 * changes the settings or the login item; live updates then read the model back into the tiles and
 * the Startup boxes, so a widget shows the resulting state rather than the click. The icon,
 * accent, permission and update rows work through their own widgets. The model must exist before
 * addPresence and addStartup run, because both use it.
 */
#include "GeneralSettings.h"

#include "AccentPicker.h"
#include "AppIconPicker.h"
#include "PermissionsSection.h"
#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/SystemSymbol.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/CalendarPermission.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/settings/AppIcon.h"
#include "Pierwick/settings/SettingsServices.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/updates/AutomaticUpdatesToggle.h"
#include "Pierwick/updates/Updater.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace pierwick {

using AppPresence::Choice;

PresenceTile::PresenceTile(Choice choice, QWidget* parent) : ChoiceButton(parent), choice_(choice) {
    setText(QString::fromUtf8(GeneralSettingsModel::title(choice)));
    setAccessibleName(text());
    setMinimumSize(96, 104);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Paints from back to front: the tile, the small screen with its strip and Dock, the screen's
// outline, then the title. The accent colour marks the places where the app would appear under
// this choice.
void PresenceTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor ink = palette().color(QPalette::WindowText);
    QColor fill = ink;
    fill.setAlphaF(isChosen() ? 0.09 : 0.04);
    // The ring's pen is 2 wide and centred on the path, so an inset of 1 keeps its outer half
    // inside the widget.
    const QRectF tile = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(isChosen() ? QPen(accent, 2) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, 10, 10);

    // The picture: a screen with its menu bar strip and a Dock of four squares.
    QColor dim = ink;
    // The two factors multiply to an opacity of about 0.14 for the unlit squares and, below, 0.07
    // for the strip.
    dim.setAlphaF(0.55 * 0.25);
    QColor strip = ink;
    strip.setAlphaF(0.55 * 0.12);
    // Centred across the tile: at a width of 120 it runs from 18 to 102, and from 12 to 64 down.
    const QRectF screen((width() - 84) / 2.0, 12, 84, 52);
    QPainterPath outline;
    outline.addRoundedRect(screen, 6, 6);
    p.fillPath(outline, palette().color(QPalette::Window));
    p.save();
    // The strip is a plain rectangle, so without the clip its square corners would stick out of
    // the screen's rounded ones.
    p.setClipPath(outline);
    p.fillRect(QRectF(screen.left(), screen.top(), screen.width(), 12), strip);
    // Lit for the choices that include the menu bar, which are both and menuBar.
    const QColor barSymbol = choice_ == Choice::dock ? dim : accent;
    QPixmap symbol =
        SystemSymbol::pixmap(QStringLiteral("dock.rectangle"), 8, barSymbol, devicePixelRatioF());
    // The symbol is 8 square in a strip 12 high, so 2 is left above and below it, and 6 to its
    // right.
    p.drawPixmap(QPointF(screen.right() - 6 - 8, screen.top() + 2), symbol);
    // Four squares of 9, three gaps of 3 and a margin of 4 at each end make 53. The height of 17
    // is likewise 9 plus two margins of 4.
    const double dockWidth = 4 * 9 + 3 * 3 + 8;
    const QRectF dock(screen.center().x() - dockWidth / 2, screen.bottom() - 4 - 17, dockWidth, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(strip);
    p.drawRoundedRect(dock, 3, 3);
    for (int i = 0; i < 4; ++i) {
        // The last square stands for the app's own Dock icon, so it is lit unless the choice is
        // menuBar.
        bool lit = i == 3 && choice_ != Choice::menuBar;
        p.setBrush(lit ? accent : dim);
        // Squares start every 12, a side of 9 plus a gap of 3: at 4, 16, 28 and 40 from the Dock's
        // left edge. The last ends at 49, leaving the margin of 4.
        p.drawRoundedRect(QRectF(dock.left() + 4 + i * 12, dock.top() + 4, 9, 9), 2, 2);
    }
    // The clip must end before the outline is drawn, or the outer half of its line would be cut
    // off.
    p.restore();
    QColor separator = ink;
    separator.setAlphaF(0.18);
    p.setPen(QPen(separator, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    QFont base = font();
    // Set before measuring, since the bold title of the chosen tile is wider than the regular one.
    base.setBold(isChosen());
    p.setPen(isChosen() ? accent : ink);
    // The title shrinks down to 0.8 of its size (points or pixels alike) before it is cut.
    QFont f = base;
    const qreal room = width() - 12;
    // Each step scales base, not the previous result, so the factors are 0.95, 0.9, 0.85 and 0.8.
    // In a tile 120 wide the room is 108: a title of 130 shrinks to about 124, 117, 111 and then
    // 104, which fits. The last size is not measured here; elidedText cuts whatever is still too
    // wide.
    for (int step = 1; step <= 4 && QFontMetricsF(f).horizontalAdvance(text()) > room; ++step)
        f = scaledFont(base, 1.0 - 0.05 * step);
    p.setFont(f);
    QString title = QFontMetricsF(f).elidedText(text(), Qt::ElideRight, room);
    p.drawText(QRectF(6, screen.bottom() + 10, width() - 12, 20), Qt::AlignHCenter | Qt::AlignTop, title);
}

GeneralSettings::GeneralSettings(Services& services, QWidget* parent) : SettingsPage(parent) {
    auto& platform = services.platform();
    // The model keeps a reference to the login item and reads it in its constructor, so the item
    // is made first. It is also declared first in the class, so it is destroyed after the model.
    loginItem_ = std::make_unique<LoginItem>(loginItemContext(services));
    model_ = std::make_unique<GeneralSettingsModel>(
        GeneralSettingsModel::Context{.preferences = services.preferences(),
                                      .loginItem = *loginItem_,
                                      .workspace = platform.workspace,
                                      .services = platform.serviceManagement,
                                      .sound = platform.sound,
                                      .ownPid = platform.processes.ownPid()});
    addPresence(services.preferences(), platform.mainLoop);
    auto* icon = addSection(QStringLiteral("App Icon"));
    icon->addRow(new AppIconPicker(services.appDefaults(), services.get<AppIcon>()));
    icon->setFooter(
        QStringLiteral("Shown in the Dock and on the About screen. Finder and Launchpad always show Razo."));
    auto* accent = addSection(QStringLiteral("Accent Color"));
    accent->addRow(new AccentPicker(services.get<Accent>()));
    accent->setFooter(QStringLiteral("System follows your Mac's accent color."));
    addSection(new PermissionsSection(
        PermissionsModel::Context{.accessibility = services.get<AccessibilityMonitor>(),
                                  .screenRecording = services.get<ScreenRecordingPermission>(),
                                  .calendar = services.get<CalendarPermission>(),
                                  .calendarStore = platform.calendar,
                                  .workspace = platform.workspace,
                                  .pasteboard = platform.pasteboard,
                                  .loop = platform.mainLoop,
                                  .processes = platform.processes},
        platform.mainLoop));
    addStartup(platform.mainLoop);
    addSection()->addRow(new AutomaticUpdatesToggle(services.get<Updater>()));
    onAppear = [this] { model_->pageAppeared(); };
    onDisappear = [this] { model_->pageDisappeared(); };
}

void GeneralSettings::addPresence(Preferences& prefs, platform::MainLoop& loop) {
    auto* presence = addSection(QStringLiteral("Show Pierwick in"));
    auto* tiles = new QWidget;
    // One tile click writes both settings, so the row is marked with both keys.
    markSettings(*tiles, {prefs.showsMenuBarIcon.key(), prefs.showsDockIcon.key()});
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 4, 0, 4);
    tileRow->setSpacing(10);
    for (Choice choice : AppPresence::kChoices) {
        auto* tile = new PresenceTile(choice, tiles);
        // The click does not mark the tile itself. It changes the settings, and the live update
        // below moves the ring to the tile that matches them.
        connect(tile, &QAbstractButton::clicked, this, [this, choice] { model_->choosePresence(choice); });
        tileRow->addWidget(tile);
        presenceTiles_.push_back(tile);
    }
    presence->addRow(tiles);
    live_.push_back(std::make_unique<LiveUpdate>(loop, [this] {
        const Choice current = model_->currentPresence();
        for (auto* tile : presenceTiles_)
            tile->setChosen(tile->choice() == current);
    }));
}

void GeneralSettings::addStartup(platform::MainLoop& loop) {
    auto* startup = addSection(QStringLiteral("Startup"));
    opens_ = new QCheckBox(QStringLiteral("Open at login"));
    // clicked is not emitted by setChecked, so showStartup can correct the box without applying
    // the state again.
    connect(opens_, &QCheckBox::clicked, this, [this](bool on) {
        model_->setOpensAtLogin(on);
        showStartup(); // also when the state did not change: the box shows what the system holds
    });
    startup->addRow(opens_);
    // The warning and its link share one widget so that showStartup can show or hide them
    // together.
    approval_ = new QWidget;
    auto* approvalRow = new QHBoxLayout(approval_);
    approvalRow->setContentsMargins(20, 0, 0, 0);
    approvalRow->setSpacing(6);
    approvalRow->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"),
                                           QStringLiteral("Waiting for approval"), Colors::orange(), false));
    auto* openLoginItems = new LinkButton(QStringLiteral("Open Login Items\u2026"));
    connect(openLoginItems, &QAbstractButton::clicked, this, [this] { model_->openLoginItems(); });
    openLoginItems->setVisible(model_->showsLoginItemsButton());
    approvalRow->addWidget(openLoginItems);
    approvalRow->addStretch();
    startup->addRow(approval_);
    // Without an agent the second box is not built and reopens_ stays null, which showStartup
    // checks for.
    if (model_->agentAvailable()) {
        auto* block = new QWidget;
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(20, 0, 0, 0);
        column->setSpacing(4);
        reopens_ = new QCheckBox(QStringLiteral("Reopen if it stops unexpectedly"));
        connect(reopens_, &QCheckBox::clicked, this, [this](bool on) {
            model_->setReopensAfterCrash(on);
            showStartup();
        });
        column->addWidget(reopens_);
        column->addWidget(
            new Caption(QStringLiteral("If Pierwick ever crashes, it opens again within about 10 seconds, "
                                       "bringing back the arrow for your menu bar items in Overflow and "
                                       "Hidden.")));
        startup->addRow(block);
    }
    live_.push_back(std::make_unique<LiveUpdate>(loop, [this] { showStartup(); }));
}

// Runs after each click and from the live update. Both boxes are set from the model's last
// reading, so a change that failed puts the box back to its earlier state. The second box is
// enabled only while the app opens at login.
void GeneralSettings::showStartup() {
    const auto state = model_->launchState();
    opens_->setChecked(state.opensAtLogin);
    approval_->setVisible(model_->showsApprovalRow());
    if (reopens_) {
        reopens_->setChecked(state.reopensAfterCrash);
        reopens_->setEnabled(model_->reopenToggleEnabled());
    }
}

// live_ is declared last and goes first, so its updates are gone before the model and the login
// item they read through.
GeneralSettings::~GeneralSettings() = default;

} // namespace pierwick
