#include "WindowSettings.h"

#include "Pierwick/ui/Caption.h"
#include "ShortcutRecorder.h"
#include "ValueFormatters.h"
#include "Pierwick/ui/ValueSlider.h"

#include "Pierwick/core/Services.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/windows/SystemTiling.h"
#include "Pierwick/windows/SnapShortcuts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace pierwick {

ModifierToggles::ModifierToggles(std::function<ModifierKeys()> read, std::function<void(ModifierKeys)> write,
                                 QWidget* parent)
    : QWidget(parent), read_(std::move(read)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    for (const auto& key : WindowSettingsModel::kModifiers) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(key.name));
        button->setCheckable(true);
        button->setFont(scaledFont(button->font(), 0.85));
        const std::int64_t bit = key.bit;
        connect(button, &QToolButton::clicked, this, [this, write, bit](bool on) {
            write(WindowSettingsModel::toggled(read_(), bit, on));
            refresh();
        });
        line->addWidget(button, 0, Qt::AlignVCenter);
        buttons_.push_back(button);
    }
    refresh();
}

void ModifierToggles::refresh() {
    const ModifierKeys keys = read_();
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(keys.contains(WindowSettingsModel::kModifiers[i].bit));
}

WindowSettings::WindowSettings(Services& services, QWidget* parent) : SettingsPage(parent) {
    auto& platform = services.platform();
    auto& prefs = services.preferences();
    model_ = std::make_unique<WindowSettingsModel>(WindowSettingsModel::Context{
        prefs, services.get<AccessibilityMonitor>(), services.get<SystemTiling>(), services.get<SnapShortcuts>(),
        platform.keyboardLayout, platform.processes});
    auto& m = *model_;
    const QColor secondary = Caption::secondary(palette());
    auto caption = [&](const char* text) { return new Caption(QString::fromUtf8(text), secondary); };
    auto show = [secondary](Caption* label, const WindowSettingsModel::Caption& c) {
        label->setText(QString::fromStdString(c.text));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, c.orange ? Colors::orange() : secondary);
        label->setPalette(p);
    };
    auto warning = [](const QString& text) {
        return new SymbolLabel(QStringLiteral("exclamationmark.triangle"), text, Colors::orange());
    };
    // A toggle with its caption and the note shown while the system tiles on the same gesture.
    struct TilingRow {
        QWidget* row;
        SymbolLabel* note;
    };
    auto tilingRow = [&](const char* title, StoredSetting<bool>& setting, const char* text) {
        auto* row = new QWidget;
        auto* stack = new QVBoxLayout(row);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(new SettingToggle(QString::fromUtf8(title), setting));
        if (text) stack->addWidget(caption(text));
        auto* note = warning(QStringLiteral("macOS has this on too, in Desktop & Dock. Turn one off."));
        stack->addWidget(note);
        return TilingRow{row, note};
    };

    auto* snapping = addSection(QStringLiteral("Snapping"));
    snapping->addRow(new SettingToggle(QStringLiteral("Snap windows while dragging"), prefs.snappingEnabled));
    const TilingRow sides = tilingRow("Drag windows to left or right edge of screen to tile", prefs.snapSidesEnabled,
                                      "Sides give half the screen; corners, a quarter.");
    const TilingRow top = tilingRow("Drag windows to menu bar to fill screen", prefs.snapTopEnabled, nullptr);
    const TilingRow optionDrag =
        tilingRow("Hold Alt key while dragging windows to tile", prefs.snapOptionDragEnabled,
                  "Tile anywhere on screen: corners for quarters, sides for halves, middle to fill.");
    std::vector<QWidget*> snappingRows = {
        sides.row, top.row, optionDrag.row,
        new SettingToggle(QStringLiteral("Tiled windows have margins"), prefs.tileMarginsEnabled),
        new ValueSlider(QStringLiteral("Edge sensitivity"), prefs.snapEdgeThreshold, 2, 30, 1, formatPoints)};
    for (auto* row : snappingRows) snapping->addRow(row);
    auto* footer = new QWidget;
    auto* footerLine = new QHBoxLayout(footer);
    footerLine->setContentsMargins(0, 4, 0, 0);
    auto* openTiling = new QPushButton(QStringLiteral("Open Desktop && Dock Settings…"));
    connect(openTiling, &QPushButton::clicked, this, [&m] { m.openTilingSettings(); });
    footerLine->addWidget(openTiling);
    footerLine->addStretch();
    snapping->addFooter(footer);

    auto* keyboard = addSection(QStringLiteral("Keyboard shortcuts"));
    keyboard->addRow(new SettingToggle(QStringLiteral("Snap the frontmost window with keyboard shortcuts"),
                                       prefs.snapShortcutsEnabled));
    auto* arrows = new ModifierToggles([&m] { return m.arrowModifiers(); },
                                       [&m](ModifierKeys keys) { m.setArrowModifiers(keys); });
    arrows->setObjectName(QStringLiteral("arrowModifiers"));
    auto* arrowsRow = keyboard->addLabeledRow(QStringLiteral("Arrow keys with"), arrows);
    auto* arrowCaption = new Caption(QString(), secondary);
    keyboard->addRow(arrowCaption);
    auto* maximize = new QWidget;
    auto* maximizeLine = new QHBoxLayout(maximize);
    maximizeLine->setContentsMargins(0, 0, 0, 0);
    maximizeLine->setSpacing(8);
    auto* recorder = new ShortcutRecorder(platform.keyboardLayout, platform.sound, services.get<Accent>());
    recorder->setObjectName(QStringLiteral("maximizeRecorder"));
    recorder->setFixedSize(120, 24);
    recorder->onCommit = [&m](Hotkey::Combination c) { m.setMaximizeShortcut(c); };
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    reset->setToolTip(QString::fromStdString(m.resetToolTip()));
    connect(reset, &QPushButton::clicked, this, [&m] { m.resetMaximizeShortcut(); });
    maximizeLine->addWidget(recorder, 0, Qt::AlignVCenter);
    maximizeLine->addWidget(reset, 0, Qt::AlignVCenter);
    auto* maximizeRow = keyboard->addLabeledRow(QStringLiteral("Maximize"), maximize);
    auto* failures = warning(QString());
    keyboard->addRow(failures);

    auto* move = addSection(QStringLiteral("Move and resize"));
    move->addRow(new SettingToggle(QStringLiteral("Move and resize windows with modifier keys"),
                                   prefs.modifierDragEnabled));
    auto* drag = new ModifierToggles([&m] { return m.dragModifiers(); },
                                     [&m](ModifierKeys keys) { m.setDragModifiers(keys); });
    drag->setObjectName(QStringLiteral("dragModifiers"));
    auto* dragRow = move->addLabeledRow(QStringLiteral("Keys to hold"), drag);
    auto* raise = new SettingToggle(QStringLiteral("Bring the window to the front"), prefs.raiseOnModifierDrag);
    move->addRow(raise);
    auto* dragCaption = new Caption(QString(), secondary);
    move->addRow(dragCaption);

    auto* closing = addSection();
    auto* closingCaption = new Caption(QString(), Colors::orange());
    closing->addRow(closingCaption);

    // Everything below the sections' headers follows the form-wide switch.
    std::vector<QWidget*> sections = {snapping, keyboard, move};
    live_.push_back(std::make_unique<LiveUpdate>(platform.mainLoop, [=, &m] {
        for (auto* section : sections) section->setEnabled(m.formEnabled());

        const bool snappingOn = m.snappingRowsEnabled();
        for (auto* row : snappingRows) row->setEnabled(snappingOn);
        sides.note->setVisible(m.sidesConflict());
        top.note->setVisible(m.topConflict());
        optionDrag.note->setVisible(m.optionDragConflict());
        footer->setVisible(m.showsTilingSettingsButton());

        const bool shortcutsOn = m.shortcutRowsEnabled();
        arrowsRow->setEnabled(shortcutsOn);
        arrowCaption->setEnabled(shortcutsOn);
        maximizeRow->setEnabled(shortcutsOn);
        arrows->refresh();
        show(arrowCaption, m.arrowCaption());
        recorder->setCombination(m.maximizeCombination());
        reset->setEnabled(m.resetEnabled());
        auto failed = m.failureWarning();
        failures->setVisible(failed.has_value());
        if (failed) failures->set(QStringLiteral("exclamationmark.triangle"), QString::fromStdString(*failed),
                                  Colors::orange());

        const bool dragOn = m.dragRowsEnabled();
        dragRow->setEnabled(dragOn);
        raise->setEnabled(dragOn);
        drag->refresh();
        show(dragCaption, m.dragCaption());

        auto last = m.closingCaption();
        closing->setVisible(last.has_value());
        if (last) show(closingCaption, *last);
    }));

    onAppear = [&m] { m.pageAppeared(); };
    onDisappear = [&m] { m.pageDisappeared(); };
}

WindowSettings::~WindowSettings() = default;

} // namespace pierwick
