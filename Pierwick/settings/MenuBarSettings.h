#pragma once
// The Menu Bar page: the hider switch and its re-hide delay, access to the two protected folders, the
// three group lists with the sort choice, and the restore. Sections come and go as the support gate,
// the folder access and the hider switch change.

#include "MenuBarSettingsModel.h"
#include "Pierwick/ui/SettingsForm.h"

#include <memory>
#include <vector>

namespace pierwick {

class Services;

class MenuBarSettings : public SettingsPage {
public:
    MenuBarSettings(Services& services, MenuBarServices& menuBar, QWidget* parent = nullptr);
    ~MenuBarSettings() override;
    MenuBarSettingsModel& model() { return *model_; }

private:
    void confirmRestore();

    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<MenuBarSettingsModel> model_;
    std::vector<std::unique_ptr<LiveUpdate>> live_;
};

} // namespace pierwick
