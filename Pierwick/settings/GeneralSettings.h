#pragma once
// The General page: where the app shows itself, the application icon, the accent colour, the
// permissions, the start options and automatic update checks.

#include "GeneralSettingsModel.h"
#include "Pierwick/ui/SettingsForm.h"

#include <QAbstractButton>
#include <QCheckBox>

#include <memory>

namespace pierwick {

class Services;

// One presence tile: a small screen with its menu bar and Dock, and the choice's title.
class PresenceTile : public ChoiceButton {
    Q_OBJECT

  public:
    PresenceTile(AppPresence::Choice choice, QWidget* parent = nullptr);
    AppPresence::Choice choice() const { return choice_; }
    QSize sizeHint() const override { return {120, 104}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AppPresence::Choice choice_;
};

class GeneralSettings : public SettingsPage {
    Q_OBJECT

  public:
    explicit GeneralSettings(Services& services, QWidget* parent = nullptr);
    ~GeneralSettings() override;
    GeneralSettingsModel& model() { return *model_; }

  private:
    void addPresence(Preferences& prefs, platform::MainLoop& loop);
    void addStartup(platform::MainLoop& loop);
    // The Startup toggles as the system holds them now.
    void showStartup();

    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<GeneralSettingsModel> model_;
    std::vector<PresenceTile*> presenceTiles_;
    QCheckBox* opens_ = nullptr;
    QCheckBox* reopens_ = nullptr;
    QWidget* approval_ = nullptr;
    std::vector<std::unique_ptr<LiveUpdate>> live_;
};

} // namespace pierwick
