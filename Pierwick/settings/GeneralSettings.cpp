#include "GeneralSettings.h"

#include "AccentPicker.h"
#include "AppIconPicker.h"
#include "Pierwick/ui/Caption.h"
#include "PermissionsSection.h"
#include "Pierwick/ui/SystemSymbol.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/updates/AutomaticUpdatesToggle.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/updates/Updater.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/settings/AppIcon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace pierwick {

using AppPresence::Choice;

PresenceTile::PresenceTile(Choice choice, QWidget* parent) : QAbstractButton(parent), choice_(choice) {
    setText(QString::fromUtf8(GeneralSettingsModel::title(choice)));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(96, 104);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PresenceTile::setChosen(bool chosen) {
    if (chosen == chosen_) return;
    chosen_ = chosen;
    update();
}

void PresenceTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor ink = palette().color(QPalette::WindowText);
    QColor fill = ink;
    fill.setAlphaF(chosen_ ? 0.09 : 0.04);
    const QRectF tile = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(chosen_ ? QPen(accent, 2) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, 10, 10);

    // The picture: a screen with its menu bar strip and a Dock of four squares.
    QColor dim = ink;
    dim.setAlphaF(0.55 * 0.25);
    QColor strip = ink;
    strip.setAlphaF(0.55 * 0.12);
    const QRectF screen((width() - 84) / 2.0, 12, 84, 52);
    QPainterPath outline;
    outline.addRoundedRect(screen, 6, 6);
    p.fillPath(outline, palette().color(QPalette::Window));
    p.save();
    p.setClipPath(outline);
    p.fillRect(QRectF(screen.left(), screen.top(), screen.width(), 12), strip);
    const QColor barSymbol = choice_ == Choice::dock ? dim : accent;
    QPixmap symbol = SystemSymbol::pixmap(QStringLiteral("dock.rectangle"), 8, barSymbol, devicePixelRatioF());
    p.drawPixmap(QPointF(screen.right() - 6 - 8, screen.top() + 2), symbol);
    const double dockWidth = 4 * 9 + 3 * 3 + 8;
    const QRectF dock(screen.center().x() - dockWidth / 2, screen.bottom() - 4 - 17, dockWidth, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(strip);
    p.drawRoundedRect(dock, 3, 3);
    for (int i = 0; i < 4; ++i) {
        bool lit = i == 3 && choice_ != Choice::menuBar;
        p.setBrush(lit ? accent : dim);
        p.drawRoundedRect(QRectF(dock.left() + 4 + i * 12, dock.top() + 4, 9, 9), 2, 2);
    }
    p.restore();
    QColor separator = ink;
    separator.setAlphaF(0.18);
    p.setPen(QPen(separator, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    QFont f = font();
    f.setBold(chosen_);
    p.setFont(f);
    p.setPen(chosen_ ? accent : ink);
    // The title shrinks down to 0.8 of its size before it is cut.
    const qreal full = f.pointSizeF();
    for (qreal scale = 1.0; scale >= 0.8 && QFontMetrics(f).horizontalAdvance(text()) > width() - 12; scale -= 0.05)
        f.setPointSizeF(full * scale);
    p.setFont(f);
    QString title = QFontMetrics(f).elidedText(text(), Qt::ElideRight, width() - 12);
    p.drawText(QRectF(6, screen.bottom() + 10, width() - 12, 20), Qt::AlignHCenter | Qt::AlignTop, title);
}

GeneralSettings::GeneralSettings(Services& services, QWidget* parent) : SettingsPage(parent) {
    auto& platform = services.platform();
    loginItem_ = std::make_unique<LoginItem>(LoginItem::Context{platform.workspace, platform.serviceManagement,
                                                                platform.processes, platform.bundle, platform.mainLoop,
                                                                platform.log, services.appDefaults(), {}});
    model_ = std::make_unique<GeneralSettingsModel>(GeneralSettingsModel::Context{
        services.preferences(), *loginItem_, platform.workspace, platform.mainLoop, platform.sound});
    auto& m = *model_;
    auto& loop = platform.mainLoop;

    // 1. Where the app shows itself.
    auto* presence = addSection(QStringLiteral("Show Pierwick in"));
    auto* tiles = new QWidget;
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 4, 0, 4);
    tileRow->setSpacing(10);
    std::vector<PresenceTile*> presenceTiles;
    for (Choice choice : AppPresence::kChoices) {
        auto* tile = new PresenceTile(choice, tiles);
        connect(tile, &QAbstractButton::clicked, this, [&m, choice] { m.choosePresence(choice); });
        tileRow->addWidget(tile);
        presenceTiles.push_back(tile);
    }
    presence->addRow(tiles);
    live_.push_back(std::make_unique<LiveUpdate>(loop, [&m, presenceTiles] {
        Choice current = m.currentPresence();
        for (auto* tile : presenceTiles) tile->setChosen(tile->choice() == current);
    }));

    // 2. The application icon.
    auto* icon = addSection(QStringLiteral("App Icon"));
    icon->addRow(new AppIconPicker(services.appDefaults(), services.get<AppIcon>()));
    icon->setFooter(QStringLiteral("Shown in the Dock and on the About screen. Finder and Launchpad always show Razo."));

    // 3. The accent colour.
    auto* accent = addSection(QStringLiteral("Accent Color"));
    accent->addRow(new AccentPicker(services.get<Accent>()));
    accent->setFooter(QStringLiteral("System follows your Mac's accent color."));

    // 4. The permissions.
    auto* permissions = new PermissionsSection(
        PermissionsModel::Context{services.get<AccessibilityMonitor>(), services.get<ScreenRecordingPermission>(),
                                  services.get<CalendarPermission>(), platform.calendar, platform.workspace,
                                  platform.pasteboard, loop, platform.processes},
        loop);
    addSection(permissions);

    // 5. Startup.
    auto* startup = addSection(QStringLiteral("Startup"));
    auto* opens = new QCheckBox(QStringLiteral("Open at login"));
    connect(opens, &QCheckBox::clicked, this, [&m](bool on) { m.setOpensAtLogin(on); });
    startup->addRow(opens);
    auto* approval = new QWidget;
    auto* approvalRow = new QHBoxLayout(approval);
    approvalRow->setContentsMargins(20, 0, 0, 0);
    approvalRow->setSpacing(6);
    approvalRow->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"),
                                           QStringLiteral("Waiting for approval"), Colors::orange(), false));
    auto* openLoginItems = new QPushButton(QStringLiteral("Open Login Items\u2026"));
    openLoginItems->setFlat(true);
    openLoginItems->setCursor(Qt::PointingHandCursor);
    openLoginItems->setStyleSheet(QStringLiteral("color: palette(highlight); border: none;"));
    connect(openLoginItems, &QPushButton::clicked, this, [&m] { m.openLoginItems(); });
    openLoginItems->setVisible(m.showsLoginItemsButton());
    approvalRow->addWidget(openLoginItems);
    approvalRow->addStretch();
    startup->addRow(approval);
    QCheckBox* reopens = nullptr;
    if (m.agentAvailable()) {
        auto* block = new QWidget;
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(20, 0, 0, 0);
        column->setSpacing(4);
        reopens = new QCheckBox(QStringLiteral("Reopen if it stops unexpectedly"));
        connect(reopens, &QCheckBox::clicked, this, [&m](bool on) { m.setReopensAfterCrash(on); });
        column->addWidget(reopens);
        column->addWidget(new Caption(QStringLiteral("If Pierwick ever crashes, it opens again within about 10 seconds, "
                                                     "bringing back the arrow for your menu bar items in Overflow and "
                                                     "Hidden."),
                                      Caption::secondary(palette())));
        startup->addRow(block);
    }
    live_.push_back(std::make_unique<LiveUpdate>(loop, [&m, opens, approval, reopens] {
        auto state = m.launchState();
        opens->setChecked(state.opensAtLogin);
        approval->setVisible(m.showsApprovalRow());
        if (reopens) {
            reopens->setChecked(state.reopensAfterCrash);
            reopens->setEnabled(m.reopenToggleEnabled());
        }
    }));

    // 6. Automatic update checks.
    addSection()->addRow(new AutomaticUpdatesToggle(services.get<Updater>()));

    onAppear = [&m] { m.pageAppeared(); };
    onDisappear = [&m] { m.pageDisappeared(); };
}

GeneralSettings::~GeneralSettings() = default;

} // namespace pierwick
