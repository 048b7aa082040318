#pragma once
// The Menu Bar page: the hider switch and its re-hide delay, access to the two protected folders, the
// three group lists with the sort choice, and the restore. Sections come and go as the support gate,
// the folder access and the hider switch change.

#include "MenuBarSettingsModel.h"
#include "Pierwick/ui/SettingsForm.h"

#include <QButtonGroup>
#include <QPushButton>

#include <memory>
#include <vector>

namespace pierwick {

class Caption;
class MenuBarGroupList;
class Services;
class SymbolLabel;
class ValueSlider;

class MenuBarSettings : public SettingsPage {
    Q_OBJECT

  public:
    MenuBarSettings(Services& services, MenuBarServices& menuBar, QWidget* parent = nullptr);
    ~MenuBarSettings() override;
    MenuBarSettingsModel& model() { return *model_; }

  private:
    void addNotice();
    void addHider(Preferences& prefs);
    void addAccess();
    void addManagement(platform::MainLoop& loop);
    void addRestore();
    // Shows the sections and states that the gate, the grants, the switch and the model call for now.
    void showState(Preferences& prefs);
    void confirmRestore();

    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<MenuBarSettingsModel> model_;
    FormSection* notice_ = nullptr;
    Caption* noticeText_ = nullptr;
    SettingToggle* toggle_ = nullptr;
    ValueSlider* rehide_ = nullptr;
    QWidget* crashHint_ = nullptr;
    std::vector<std::pair<SymbolLabel*, QPushButton*>> accessRows_;
    FormSection* grantBoth_ = nullptr;
    FormSection* error_ = nullptr;
    Caption* errorText_ = nullptr;
    FormSection* sort_ = nullptr;
    QButtonGroup* segments_ = nullptr;
    Caption* sortCaption_ = nullptr;
    std::vector<MenuBarGroupList*> lists_;
    FormSection* restore_ = nullptr;
    std::unique_ptr<LiveUpdate> live_;
};

} // namespace pierwick
