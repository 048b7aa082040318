#pragma once
// The "Permissions" section of the General page: one row per permission with its status, the
// reason behind an information button, and while it is missing the hints and the one action that
// moves it on. The permission models are watched while the section is shown.

#include "PermissionsModel.h"
#include "SettingsForm.h"

#include <QToolButton>

#include <memory>

namespace pierwick {

// A permission's name with the information button that shows why the app asks for it.
class PermissionLabel : public QWidget {
    Q_OBJECT

public:
    PermissionLabel(const QString& name, const QString& reason, QWidget* parent = nullptr);
    QToolButton& infoButton() { return *info_; }
    bool isShowingReason() const { return popover_ && popover_->isVisible(); }

private:
    void toggleReason();

    QString name_, reason_;
    QToolButton* info_;
    QWidget* popover_ = nullptr;
};

class PermissionsSection : public FormSection {
    Q_OBJECT

public:
    PermissionsSection(PermissionsModel::Context context, platform::MainLoop& loop, QWidget* parent = nullptr);
    PermissionsModel& model() { return *model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();

    std::unique_ptr<PermissionsModel> model_;
    QWidget* body_;
    std::unique_ptr<LiveUpdate> live_;
};

} // namespace pierwick
