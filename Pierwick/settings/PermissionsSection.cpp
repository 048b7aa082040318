/*
 * Draws the three permissions as rows, each with a name, an info button, a status and a help area
 * below. The constructor builds empty rows once; refreshRows() then fills them from the model and
 * replaces every help area, while names and statuses are updated in place. Clicks go to the
 * model's actions, and a change in a value that was read brings the next refresh through
 * LiveUpdate. Showing and hiding the section starts and stops the model's watches.
 */
#include "PermissionsSection.h"

#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/SecondaryTextColor.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>

namespace pierwick {

namespace {

SymbolLabel::Colour toneColour(PermissionsModel::Tone tone) {
    switch (tone) {
    case PermissionsModel::Tone::green:
        return Colors::green();
    case PermissionsModel::Tone::orange:
        return Colors::orange();
    case PermissionsModel::Tone::secondary:
        // Secondary shares the return below with any value that matches no case.
        break;
    }
    return SymbolLabel::Ink::secondary;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

PermissionLabel::PermissionLabel(const QString& name, const QString& reason, QWidget* parent)
    : QWidget(parent), reason_(reason), nameLabel_(new QLabel(this)), info_(new QToolButton(this)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    // Plain text keeps QLabel from guessing at markup in the name.
    nameLabel_->setTextFormat(Qt::PlainText);
    line->addWidget(nameLabel_);
    info_->setAutoRaise(true);
    // The icon's colour is fixed when it is made, so the callback makes a new one from the palette
    // it is given.
    new SecondaryTextColor(*info_, [this](const QPalette& holder) {
        info_->setIcon(SystemSymbol::icon(QStringLiteral("info.circle"), SecondaryTextColor::of(holder)));
    });
    info_->setIconSize(QSize(14, 14));
    line->addWidget(info_);
    line->addStretch();
    connect(info_, &QToolButton::clicked, this, [this] { toggleReason(); });
    // An empty name equals the initial name_ and returns at once. Rows start that way and get
    // tooltip and accessible name with their first refresh.
    setName(name);
}

void PermissionLabel::setName(const QString& name) {
    // Every refresh calls this, mostly with an unchanged name.
    if (name == name_) return;
    name_ = name;
    nameLabel_->setText(name);
    const QString heading = QStringLiteral("Why Pierwick asks for ") + name;
    info_->setToolTip(heading);
    info_->setAccessibleName(heading);
    // The heading exists only once the popover has been opened; before that, toggleReason() builds
    // it from name_.
    if (heading_) heading_->setText(heading);
}

void PermissionLabel::toggleReason() {
    if (isShowingReason()) {
        popover_->hide();
        return;
    }
    // Built at the first click and then reused, so later name changes reach it only through
    // setName().
    if (!popover_) {
        popover_ = new QWidget(this, Qt::Popup);
        auto* column = new QVBoxLayout(popover_);
        column->setSpacing(8);
        heading_ = new QLabel(QStringLiteral("Why Pierwick asks for ") + name_, popover_);
        heading_->setTextFormat(Qt::PlainText);
        QFont f = heading_->font();
        f.setBold(true);
        heading_->setFont(f);
        auto* reason = new QLabel(reason_, popover_);
        reason->setTextFormat(Qt::PlainText);
        reason->setWordWrap(true);
        column->addWidget(heading_);
        column->addWidget(reason);
        popover_->setFixedWidth(340);
    }
    // Sized before each showing, since the heading may have changed and the wrapped text sets the
    // height.
    popover_->adjustSize();
    // 170 is half the fixed width of 340, which centres the popover under the button: for a button
    // 24 wide, its left edge lies at 12 - 170 = -158 from the button's. Change both numbers
    // together.
    popover_->move(info_->mapToGlobal(QPoint(info_->width() / 2 - 170, info_->height())));
    popover_->show();
}

PermissionsSection::PermissionsSection(PermissionsModel::Context context, platform::MainLoop& loop,
                                       QWidget* parent)
    : FormSection(QStringLiteral("Permissions"), parent),
      model_(std::make_unique<PermissionsModel>(context)) {
    // The order must match the arrays in refreshRows(), which go by index. Braced initializers run
    // from left to right, so the rows are also added to the form in this order.
    rows_ = {makeRow(PermissionsModel::accessibilityReason()),
             makeRow(PermissionsModel::screenRecordingReason()),
             makeRow(PermissionsModel::calendarsReason())};
    // Created last, because refreshRows() needs both the model and the filled rows.
    live_ = std::make_unique<LiveUpdate>(loop, [this] { refreshRows(); });
}

PermissionsSection::Row PermissionsSection::makeRow(const char* reason) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = new PermissionLabel(QString(), QString::fromUtf8(reason), row);
    auto* status = new SymbolLabel(QString(), QString(), SymbolLabel::Ink::secondary, false, row);
    status->keepOnOneLine();
    line->addWidget(label);
    line->addStretch();
    line->addWidget(status);
    addRow(row);
    // An empty placeholder that holds the place below the row, so that remakeHelp() has a widget
    // to replace.
    auto* help = new QWidget;
    addRow(help);
    return Row{label, status, help};
}

void PermissionsSection::refreshRows() {
    auto& m = *model_;
    // Read everything first, so the scope hears of every value this drawing depends on.
    const std::string accessibilityName = m.accessibilityName();
    const PermissionsModel::StatusLabel statuses[] = {m.accessibilityStatus(), m.screenRecordingStatus(),
                                                      m.calendarStatus()};
    const std::optional<PermissionsModel::Help> helps[] = {m.accessibilityHelp(), m.screenRecordingHelp(),
                                                           m.calendarHelp()};
    const std::string copyTitle = m.copyButtonTitle();
    // The first entry points into accessibilityName, which must stay alive and unchanged
    // throughout the loop.
    const char* names[] = {accessibilityName.c_str(), "Screen Recording", "Calendars"};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].label->setName(QString::fromUtf8(names[i]));
        rows_[i].status->set(qs(statuses[i].symbol), qs(statuses[i].text), toneColour(statuses[i].tone));
        // The keyboard focus stays on the same control of the rebuilt help (say, "Copy" turning "Copied").
        QWidget* focused = QApplication::focusWidget();
        // Noted by object name before the rebuild, since the focused widget itself is about to go.
        // If "copyResetCommand" had the focus, the new button of that name gets it back; if the
        // new help has no such control, focus is left alone.
        const QString focusedName =
            focused && rows_[i].help->isAncestorOf(focused) ? focused->objectName() : QString();
        QWidget* help = remakeHelp(rows_[i], helps[i]);
        // Only the Accessibility row has the reset command. The cast holds because remakeHelp()
        // gives every container it returns a QVBoxLayout.
        if (i == 0 && help) addResetCommand(*static_cast<QVBoxLayout*>(help->layout()), help, copyTitle);
        if (auto* again = help && !focusedName.isEmpty() ? help->findChild<QWidget*>(focusedName) : nullptr)
            again->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* PermissionsSection::remakeHelp(Row& row, const std::optional<PermissionsModel::Help>& help) {
    // A fresh container in the old one's place: its buttons and captions follow the status.
    auto* fresh = new QWidget;
    delete rows().replaceWidget(row.help, fresh); // the layout's item that held the old help is ours
    // Deleted later and not at once: the rebuild may stem from a click on a button inside this
    // very widget, whose handler could still be running.
    row.help->deleteLater();
    row.help = fresh;
    // When granted, the container stays empty and hidden. It takes no room in the layout but keeps
    // the place for the next replacement.
    fresh->setVisible(help.has_value());
    if (!help) return nullptr;
    auto* column = new QVBoxLayout(fresh);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    for (const auto& caption : help->captions)
        column->addWidget(new Caption(qs(caption), fresh));
    if (help->button.empty()) return fresh; // a pane this system lacks
    // Qt reads a single & in button text as a shortcut mark, and from system 27 on the
    // Accessibility name contains one, hence literalText().
    auto* button = new QPushButton(literalText(qs(help->button)), fresh);
    button->setObjectName(QStringLiteral("helpAction"));
    // The action is copied because the Help belongs to refreshRows() and is gone before anyone can
    // click.
    connect(button, &QPushButton::clicked, this, [action = help->action] { action(); });
    auto* holder = new QHBoxLayout;
    holder->addWidget(button);
    holder->addStretch();
    column->addLayout(holder);
    return fresh;
}

void PermissionsSection::addResetCommand(QVBoxLayout& column, QWidget* parent, const std::string& copyTitle) {
    column.addWidget(new Caption(QStringLiteral("Already ticked in System Settings?"), parent));
    column.addWidget(
        new Caption(QStringLiteral("macOS keeps the checkbox on when an app is updated but stops "
                                   "honoring it. Remove Pierwick from the list with \u2212 and add it "
                                   "again, or run:"),
                    parent));
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* command = new QLabel(QString::fromUtf8(PermissionsModel::kResetCommand), parent);
    // The style sheet below selects by this name, so the two have to change together.
    command->setObjectName(QStringLiteral("resetCommand"));
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11); // 10 points of the design, at this screen's scale
    command->setFont(mono);
    command->setStyleSheet(QStringLiteral("#resetCommand { padding: 3px 6px; border-radius: 4px;"
                                          " background: palette(midlight); }"));
    auto* copy = new QPushButton(qs(copyTitle), parent);
    copy->setObjectName(QStringLiteral("copyResetCommand"));
    copy->setFlat(true);
    copy->setFont(Caption::captionFont());
    // The click changes the copied state that refreshRows() reads through the title, so this
    // button is itself replaced by one that says "Copied", and again when the state resets.
    connect(copy, &QPushButton::clicked, this, [this] { model_->copyResetCommand(); });
    line->addWidget(command);
    line->addWidget(copy);
    line->addStretch();
    column.addLayout(line);
}

void PermissionsSection::showEvent(QShowEvent* event) {
    FormSection::showEvent(event);
    // Qt can send show events repeatedly, for example when a minimized window returns; the model
    // ignores those that change nothing.
    model_->sectionAppeared();
}

void PermissionsSection::hideEvent(QHideEvent* event) {
    FormSection::hideEvent(event);
    model_->sectionDisappeared();
}

} // namespace pierwick
