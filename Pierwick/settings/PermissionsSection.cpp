#include "PermissionsSection.h"

#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>

namespace pierwick {

namespace {

QColor toneColor(PermissionsModel::Tone tone, const QPalette& palette) {
    switch (tone) {
    case PermissionsModel::Tone::green: return Colors::green();
    case PermissionsModel::Tone::orange: return Colors::orange();
    case PermissionsModel::Tone::secondary: break;
    }
    return Caption::secondary(palette);
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

PermissionLabel::PermissionLabel(const QString& name, const QString& reason, QWidget* parent)
    : QWidget(parent), name_(name), reason_(reason), info_(new QToolButton(this)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(new QLabel(name, this));
    info_->setAutoRaise(true);
    info_->setIcon(QIcon(SystemSymbol::pixmap("info.circle", 14, Caption::secondary(palette()), 2.0)));
    info_->setIconSize(QSize(14, 14));
    const QString heading = QStringLiteral("Why Pierwick asks for ") + name;
    info_->setToolTip(heading);
    info_->setAccessibleName(heading);
    line->addWidget(info_);
    line->addStretch();
    connect(info_, &QToolButton::clicked, this, [this] { toggleReason(); });
}

void PermissionLabel::toggleReason() {
    if (isShowingReason()) {
        popover_->hide();
        return;
    }
    if (!popover_) {
        popover_ = new QWidget(this, Qt::Popup);
        auto* column = new QVBoxLayout(popover_);
        column->setSpacing(8);
        auto* heading = new QLabel(QStringLiteral("Why Pierwick asks for ") + name_, popover_);
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
        auto* reason = new QLabel(reason_, popover_);
        reason->setWordWrap(true);
        column->addWidget(heading);
        column->addWidget(reason);
        popover_->setFixedWidth(340);
    }
    popover_->adjustSize();
    popover_->move(info_->mapToGlobal(QPoint(info_->width() / 2 - 170, info_->height())));
    popover_->show();
}

PermissionsSection::PermissionsSection(PermissionsModel::Context context, platform::MainLoop& loop, QWidget* parent)
    : FormSection(QStringLiteral("Permissions"), parent), model_(std::make_unique<PermissionsModel>(context)),
      body_(nullptr) {
    live_ = std::make_unique<LiveUpdate>(loop, [this] { rebuild(); });
}

void PermissionsSection::rebuild() {
    auto& m = *model_;
    // Read everything first, so the scope hears of every value this drawing depends on.
    const std::string accessibilityName = m.accessibilityName();
    const auto accessibility = m.accessibilityStatus();
    const auto accessibilityHelp = m.accessibilityHelp();
    const auto screen = m.screenRecordingStatus();
    const auto screenHelp = m.screenRecordingHelp();
    const auto calendar = m.calendarStatus();
    const auto calendarHelp = m.calendarHelp();
    const std::string copyTitle = m.copyButtonTitle();

    delete body_;
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    const QPalette pal = palette();

    auto permissionRow = [&](const std::string& name, const char* reason, const PermissionsModel::StatusLabel& status) {
        auto* row = new QWidget(body_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new PermissionLabel(qs(name), QString::fromUtf8(reason), row));
        line->addStretch();
        line->addWidget(new SymbolLabel(qs(status.symbol), qs(status.text), toneColor(status.tone, pal), false, row));
        column->addWidget(row);
    };
    auto helpRows = [&](const PermissionsModel::Help& help) {
        for (const auto& caption : help.captions) column->addWidget(new Caption(qs(caption), Caption::secondary(pal), body_));
        if (help.button.empty()) return;
        auto* button = new QPushButton(qs(help.button), body_);
        connect(button, &QPushButton::clicked, this, [action = help.action] { action(); });
        auto* holder = new QHBoxLayout;
        holder->addWidget(button);
        holder->addStretch();
        column->addLayout(holder);
    };

    permissionRow(accessibilityName, PermissionsModel::accessibilityReason(), accessibility);
    if (accessibilityHelp) {
        helpRows(*accessibilityHelp);
        column->addWidget(new Caption(QStringLiteral("Already ticked in System Settings?"), Caption::secondary(pal), body_));
        column->addWidget(new Caption(QStringLiteral("macOS keeps the checkbox on when an app is updated but stops "
                                                     "honoring it. Remove Pierwick from the list with \u2212 and add "
                                                     "it again, or run:"),
                                      Caption::secondary(pal), body_));
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* command = new QLabel(QString::fromUtf8(PermissionsModel::kResetCommand), body_);
        command->setObjectName(QStringLiteral("resetCommand"));
        command->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(11); // 10 points of the design, at this screen's scale
        command->setFont(mono);
        command->setStyleSheet(QStringLiteral("#resetCommand { padding: 3px 6px; border-radius: 4px;"
                                              " background: palette(midlight); }"));
        auto* copy = new QPushButton(qs(copyTitle), body_);
        copy->setObjectName(QStringLiteral("copyResetCommand"));
        copy->setFlat(true);
        connect(copy, &QPushButton::clicked, this, [this] { model_->copyResetCommand(); });
        line->addWidget(command);
        line->addWidget(copy);
        line->addStretch();
        column->addLayout(line);
    }
    permissionRow("Screen Recording", PermissionsModel::screenRecordingReason(), screen);
    if (screenHelp) helpRows(*screenHelp);
    permissionRow("Calendars", PermissionsModel::calendarsReason(), calendar);
    if (calendarHelp) helpRows(*calendarHelp);
    rows().addWidget(body_);
}

void PermissionsSection::showEvent(QShowEvent* event) {
    FormSection::showEvent(event);
    model_->sectionAppeared();
}

void PermissionsSection::hideEvent(QHideEvent* event) {
    FormSection::hideEvent(event);
    model_->sectionDisappeared();
}

} // namespace pierwick
