#pragma once
// The Windows page: snapping by dragging to a screen edge, with notes where the system's own tiling
// does the same; the keyboard shortcuts with the arrow keys' modifiers and the Maximize recorder;
// moving and resizing with held modifier keys. Disabled as a whole without Accessibility.

#include "Pierwick/ui/SettingsForm.h"
#include "WindowSettingsModel.h"

#include <QAbstractButton>

#include <functional>
#include <memory>
#include <vector>

namespace pierwick {

class Caption;
class Services;
class ShortcutRecorder;
class SymbolLabel;

// The four modifier keys as small toggle buttons ("Ctrl", "Alt", "Shift", "Super"), bound to a set of keys.
class ModifierToggles : public QWidget {
    Q_OBJECT

  public:
    ModifierToggles(std::function<ModifierKeys()> read, std::function<void(ModifierKeys)> write,
                    QWidget* parent = nullptr);
    // Shows the set as it is now.
    void refresh();
    QAbstractButton& button(std::size_t index) { return *buttons_[index]; }

  private:
    std::function<ModifierKeys()> read_;
    std::vector<QAbstractButton*> buttons_;
};

class WindowSettings : public SettingsPage {
    Q_OBJECT

  public:
    explicit WindowSettings(Services& services, QWidget* parent = nullptr);
    ~WindowSettings() override;
    WindowSettingsModel& model() { return *model_; }

  private:
    // A toggle with its caption and the note shown while the system tiles on the same gesture.
    struct TilingRow {
        QWidget* row;
        SymbolLabel* note;
    };
    TilingRow tilingRow(const char* title, StoredSetting<bool>& setting, const char* caption);
    void addSnapping(Preferences& prefs);
    void addKeyboard(Services& services);
    void addMoveAndResize(Preferences& prefs);
    // Shows the rows' states, notes and captions as the model has them now.
    void showState();
    void showCaption(Caption* label, const WindowSettingsModel::Caption& caption);

    std::unique_ptr<WindowSettingsModel> model_;
    std::vector<QWidget*> sections_;
    std::vector<QWidget*> snappingRows_;
    TilingRow sides_{}, top_{}, optionDrag_{};
    QWidget* tilingFooter_ = nullptr;
    QWidget* arrowsRow_ = nullptr;
    ModifierToggles* arrows_ = nullptr;
    Caption* arrowCaption_ = nullptr;
    QWidget* maximizeRow_ = nullptr;
    ShortcutRecorder* recorder_ = nullptr;
    QAbstractButton* reset_ = nullptr;
    SymbolLabel* failures_ = nullptr;
    QWidget* dragRow_ = nullptr;
    ModifierToggles* drag_ = nullptr;
    QWidget* raise_ = nullptr;
    Caption* dragCaption_ = nullptr;
    FormSection* closing_ = nullptr;
    Caption* closingCaption_ = nullptr;
    std::unique_ptr<LiveUpdate> live_;
};

} // namespace pierwick
