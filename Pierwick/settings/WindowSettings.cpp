/*
 * Builds the settings page for window snapping, its keyboard shortcuts and modifier-key dragging,
 * and keeps the widgets in step with a WindowSettingsModel. Clicks go from a widget to the model
 * or straight into a bound preference; the way back runs through showState, which live_ calls to
 * copy the model's answers onto the rows. The constructor makes the model first, then the
 * sections, then live_, because the sections' callbacks use the model and showState uses the
 * widgets. The tiling watch runs between the page's appear and disappear callbacks.
 */
#include "WindowSettings.h"

#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/ValueSlider.h"
#include "ShortcutRecorder.h"
#include "ValueFormatters.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "Pierwick/windows/SystemTiling.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace pierwick {

// Each button holds its own copy of write, while reading goes through read_. A click reads the set
// afresh, changes one key and stores the result, so keys changed elsewhere in the meantime are
// kept: with Ctrl stored, clicking Alt writes Ctrl and Alt.
ModifierToggles::ModifierToggles(std::function<ModifierKeys()> read, std::function<void(ModifierKeys)> write,
                                 QWidget* parent)
    : QWidget(parent), read_(std::move(read)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    for (const auto& member : ModifierKeys::members()) {
        auto* button = new QToolButton(this);
        button->setText(
            QString::fromUtf8(member.symbol.data(), static_cast<qsizetype>(member.symbol.size())));
        button->setCheckable(true);
        button->setFont(scaledFont(button->font(), 0.85));
        // The signal is clicked, not toggled: setChecked in refresh can emit toggled but not
        // clicked, so showing a state does not write it back.
        connect(button, &QToolButton::clicked, this, [this, write, key = member.key](bool on) {
            write(WindowSettingsModel::toggled(read_(), key, on));
            // The button has already flipped itself; this sets the whole row from what read_
            // returns now, in case that differs from the click.
            refresh();
        });
        line->addWidget(button, 0, Qt::AlignVCenter);
        buttons_.push_back(button);
    }
    refresh();
}

// Button i stands for members()[i], since the constructor adds one button per member in that
// order.
void ModifierToggles::refresh() {
    const ModifierKeys keys = read_();
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(keys.contains(ModifierKeys::members()[i].key));
}

WindowSettings::WindowSettings(Services& services, QWidget* parent) : SettingsPage(parent) {
    auto& platform = services.platform();
    auto& prefs = services.preferences();
    model_ = std::make_unique<WindowSettingsModel>(
        WindowSettingsModel::Context{.preferences = prefs,
                                     .accessibility = services.get<AccessibilityMonitor>(),
                                     .tiling = services.get<SystemTiling>(),
                                     .shortcuts = services.get<SnapShortcuts>(),
                                     .keyboardLayout = platform.keyboardLayout,
                                     .processes = platform.processes});
    addSnapping(prefs);
    addKeyboard(services);
    addMoveAndResize(prefs);
    // Left out of sections_, so it stays enabled while showState disables the others: its caption
    // tells why the page is greyed out.
    closing_ = addSection();
    closingCaption_ = new Caption(QString(), Colors::orange());
    closing_->addRow(closingCaption_);
    live_ = std::make_unique<LiveUpdate>(platform.mainLoop, [this] { showState(); });
    onAppear = [this] { model_->pageAppeared(); };
    onDisappear = [this] { model_->pageDisappeared(); };
}

// The row comes without a parent, for the caller to add to a section, and the note is returned
// beside it because showState shows and hides it on its own. A null caption, as for the menu bar
// row, leaves that line out.
WindowSettings::TilingRow WindowSettings::tilingRow(const char* title, StoredSetting<bool>& setting,
                                                    const char* caption) {
    auto* row = new QWidget;
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    stack->addWidget(new SettingToggle(QString::fromUtf8(title), setting));
    if (caption) stack->addWidget(new Caption(QString::fromUtf8(caption)));
    auto* note = new SymbolLabel(QStringLiteral("exclamationmark.triangle"),
                                 QStringLiteral("macOS has this on too, in Desktop & Dock. Turn one off."),
                                 Colors::orange());
    stack->addWidget(note);
    return TilingRow{row, note};
}

void WindowSettings::addSnapping(Preferences& prefs) {
    auto* snapping = addSection(QStringLiteral("Snapping"));
    snapping->addRow(new SettingToggle(QStringLiteral("Snap windows while dragging"), prefs.snappingEnabled));
    sides_ = tilingRow("Drag windows to left or right edge of screen to tile", prefs.snapSidesEnabled,
                       "Sides give half the screen; corners, a quarter.");
    top_ = tilingRow("Drag windows to menu bar to fill screen", prefs.snapTopEnabled, nullptr);
    optionDrag_ =
        tilingRow("Hold Alt key while dragging windows to tile", prefs.snapOptionDragEnabled,
                  "Tile anywhere on screen: corners for quarters, sides for halves, middle to fill.");
    // The main switch is not among these, because showState disables them while snapping is off
    // and the switch must stay usable to turn it on again.
    snappingRows_ = {
        sides_.row, top_.row, optionDrag_.row,
        new SettingToggle(QStringLiteral("Tiled windows have margins"), prefs.tileMarginsEnabled),
        new ValueSlider(QStringLiteral("Edge sensitivity"), prefs.snapEdgeThreshold, 1, formatPoints)};
    for (auto* row : snappingRows_)
        snapping->addRow(row);
    tilingFooter_ = new QWidget;
    auto* footerLine = new QHBoxLayout(tilingFooter_);
    footerLine->setContentsMargins(0, 4, 0, 0);
    auto* openTiling = new QPushButton(literalText(QStringLiteral("Open Desktop & Dock Settings\u2026")));
    connect(openTiling, &QPushButton::clicked, this, [this] { model_->openTilingSettings(); });
    footerLine->addWidget(openTiling);
    footerLine->addStretch();
    snapping->addFooter(tilingFooter_);
    sections_.push_back(snapping);
}

void WindowSettings::addKeyboard(Services& services) {
    auto& platform = services.platform();
    // The lambdas below capture the model itself, not this local name for it, so they outlive the
    // function; the model stays at one address for as long as model_ owns it.
    auto& m = *model_;
    auto* keyboard = addSection(QStringLiteral("Keyboard shortcuts"));
    keyboard->addRow(new SettingToggle(QStringLiteral("Snap the frontmost window with keyboard shortcuts"),
                                       services.preferences().snapShortcutsEnabled));
    // ModifierToggles calls the reading function in its constructor, so the model must exist
    // before this line.
    arrows_ = new ModifierToggles([&m] { return m.arrowModifiers(); },
                                  [&m](ModifierKeys keys) { m.setArrowModifiers(keys); });
    arrows_->setObjectName(QStringLiteral("arrowModifiers"));
    markSettings(*arrows_, {services.preferences().snapArrowModifiers.key()});
    arrowsRow_ = keyboard->addLabeledRow(QStringLiteral("Arrow keys with"), arrows_);
    arrowCaption_ = new Caption(QString());
    keyboard->addRow(arrowCaption_);
    auto* maximize = new QWidget;
    auto* maximizeLine = new QHBoxLayout(maximize);
    maximizeLine->setContentsMargins(0, 0, 0, 0);
    maximizeLine->setSpacing(8);
    recorder_ = new ShortcutRecorder(platform.keyboardLayout, platform.sound, services.get<Accent>());
    recorder_->setObjectName(QStringLiteral("maximizeRecorder"));
    markSettings(*recorder_, {services.preferences().snapShortcuts.key()});
    recorder_->setFixedSize(120, 24);
    recorder_->onCommit = [&m](Hotkey::Combination c) { m.setMaximizeShortcut(c); };
    reset_ = new QPushButton(QStringLiteral("Reset"));
    reset_->setToolTip(QString::fromStdString(m.resetToolTip()));
    connect(reset_, &QPushButton::clicked, this, [&m] { m.resetMaximizeShortcut(); });
    maximizeLine->addWidget(recorder_, 0, Qt::AlignVCenter);
    maximizeLine->addWidget(reset_, 0, Qt::AlignVCenter);
    maximizeRow_ = keyboard->addLabeledRow(QStringLiteral("Maximize"), maximize);
    failures_ = new SymbolLabel(QStringLiteral("exclamationmark.triangle"), QString(), Colors::orange());
    keyboard->addRow(failures_);
    sections_.push_back(keyboard);
}

void WindowSettings::addMoveAndResize(Preferences& prefs) {
    auto& m = *model_;
    auto* move = addSection(QStringLiteral("Move and resize"));
    move->addRow(new SettingToggle(QStringLiteral("Move and resize windows with modifier keys"),
                                   prefs.modifierDragEnabled));
    drag_ = new ModifierToggles([&m] { return m.dragModifiers(); },
                                [&m](ModifierKeys keys) { m.setDragModifiers(keys); });
    drag_->setObjectName(QStringLiteral("dragModifiers"));
    markSettings(*drag_, {prefs.dragModifiers.key()});
    dragRow_ = move->addLabeledRow(QStringLiteral("Keys to hold"), drag_);
    raise_ = new SettingToggle(QStringLiteral("Bring the window to the front"), prefs.raiseOnModifierDrag);
    move->addRow(raise_);
    dragCaption_ = new Caption(QString());
    move->addRow(dragCaption_);
    sections_.push_back(move);
}

// Sets the colour both ways on every call, as one label goes back and forth between warning and
// explanation: arrowCaption_ is orange with no modifiers chosen and secondary once there is one.
void WindowSettings::showCaption(Caption* label, const WindowSettingsModel::Caption& caption) {
    label->setText(QString::fromStdString(caption.text));
    if (caption.orange)
        label->setColor(Colors::orange());
    else
        label->setSecondary();
}

void WindowSettings::showState() {
    auto& m = *model_;
    // Everything below the sections' headers follows the form-wide switch.
    for (auto* section : sections_)
        section->setEnabled(m.formEnabled());

    // A row enabled here stays grey inside a disabled section, as Qt keeps the children of a
    // disabled parent disabled. Without Accessibility and with snapping on, the rows are set
    // enabled but cannot be used until their section is enabled too.
    const bool snappingOn = m.snappingRowsEnabled();
    for (auto* row : snappingRows_)
        row->setEnabled(snappingOn);
    sides_.note->setVisible(m.sidesConflict());
    top_.note->setVisible(m.topConflict());
    optionDrag_.note->setVisible(m.optionDragConflict());
    tilingFooter_->setVisible(m.showsTilingSettingsButton());

    const bool shortcutsOn = m.shortcutRowsEnabled();
    arrowsRow_->setEnabled(shortcutsOn);
    arrowCaption_->setEnabled(shortcutsOn);
    maximizeRow_->setEnabled(shortcutsOn);
    // The toggles keep no watch on the preference themselves, so a change made elsewhere reaches
    // the buttons through this call.
    arrows_->refresh();
    showCaption(arrowCaption_, m.arrowCaption());
    recorder_->setCombination(m.maximizeCombination());
    reset_->setEnabled(m.resetEnabled());
    auto failed = m.failureWarning();
    failures_->setVisible(failed.has_value());
    if (failed)
        failures_->set(QStringLiteral("exclamationmark.triangle"), QString::fromStdString(*failed),
                       Colors::orange());

    const bool dragOn = m.dragRowsEnabled();
    dragRow_->setEnabled(dragOn);
    raise_->setEnabled(dragOn);
    drag_->refresh();
    showCaption(dragCaption_, m.dragCaption());

    // Present only while the form is disabled, so this section appears just when the others are
    // greyed out.
    auto last = m.closingCaption();
    closing_->setVisible(last.has_value());
    if (last) showCaption(closingCaption_, *last);
}

// Members are destroyed in reverse order of declaration, so live_, whose callback reads the model,
// goes before model_.
WindowSettings::~WindowSettings() = default;

} // namespace pierwick
