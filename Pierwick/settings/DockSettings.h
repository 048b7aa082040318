#pragma once
// The Dock page: previews, the auto-hide watchdog, the widgets, the mouse actions on Dock icons and
// the music-volume scroll, each bound to its setting, with the permission each still lacks.

#include "DockSettingsModel.h"
#include "Pierwick/ui/SettingsForm.h"

#include <QComboBox>

#include <memory>

namespace pierwick {

class Services;

// A picker of the seven Dock actions bound both ways to an action setting.
class DockActionPicker : public QComboBox {
    Q_OBJECT

  public:
    explicit DockActionPicker(StoredSetting<DockAction>& setting, QWidget* parent = nullptr);

  private:
    Subscription subscription_;
};

class DockSettings : public SettingsPage {
    Q_OBJECT

  public:
    explicit DockSettings(Services& services, QWidget* parent = nullptr);
    ~DockSettings() override;
    DockSettingsModel& model() { return *model_; }

  private:
    std::unique_ptr<DockSettingsModel> model_;
    std::vector<std::unique_ptr<LiveUpdate>> live_;
};

} // namespace pierwick
