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

class Services;
class ShortcutRecorder;

// The four modifier keys as small toggle buttons ("Ctrl", "Alt", "Shift", "Super"), bound to a set of keys.
class ModifierToggles : public QWidget {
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
public:
    explicit WindowSettings(Services& services, QWidget* parent = nullptr);
    ~WindowSettings() override;
    WindowSettingsModel& model() { return *model_; }

private:
    std::unique_ptr<WindowSettingsModel> model_;
    std::vector<std::unique_ptr<LiveUpdate>> live_;
};

} // namespace pierwick
