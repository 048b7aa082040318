#pragma once
// The General page: where the app shows itself, the application icon, the accent colour, the
// permissions, the start options and automatic update checks.

#include "GeneralSettingsModel.h"
#include "SettingsForm.h"

#include <QAbstractButton>

#include <memory>

class QCheckBox;

namespace pierwick {

class Services;

// One presence tile: a small screen with its menu bar and Dock, and the choice's title.
class PresenceTile : public QAbstractButton {
    Q_OBJECT

public:
    PresenceTile(AppPresence::Choice choice, QWidget* parent = nullptr);
    AppPresence::Choice choice() const { return choice_; }
    void setChosen(bool chosen);
    bool isChosen() const { return chosen_; }
    QSize sizeHint() const override { return {120, 104}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppPresence::Choice choice_;
    bool chosen_ = false;
};

class GeneralSettings : public SettingsPage {
    Q_OBJECT

public:
    explicit GeneralSettings(Services& services, QWidget* parent = nullptr);
    ~GeneralSettings() override;
    GeneralSettingsModel& model() { return *model_; }

private:
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<GeneralSettingsModel> model_;
    std::vector<std::unique_ptr<LiveUpdate>> live_;
};

} // namespace pierwick
