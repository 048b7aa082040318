#pragma once
// The "Permissions" section of the General page: one row per permission with its status, the
// reason behind an information button, and while it is missing the hints and the one action that
// moves it on. The permission models are watched while the section is shown. The rows stay as the
// statuses change, so an open reason stays open.

#include "PermissionsModel.h"
#include "Pierwick/ui/SettingsForm.h"

#include <QToolButton>

#include <array>
#include <memory>

namespace pierwick {

// A permission's name with the information button that shows why the app asks for it.
class PermissionLabel : public QWidget {
    Q_OBJECT

  public:
    PermissionLabel(const QString& name, const QString& reason, QWidget* parent = nullptr);
    void setName(const QString& name);
    QToolButton& infoButton() { return *info_; }
    bool isShowingReason() const { return popover_ && popover_->isVisible(); }

  private:
    void toggleReason();

    QString name_, reason_;
    QLabel* nameLabel_;
    QToolButton* info_;
    QWidget* popover_ = nullptr;
    QLabel* heading_ = nullptr;
};

class PermissionsSection : public FormSection {
    Q_OBJECT

  public:
    PermissionsSection(PermissionsModel::Context context, platform::MainLoop& loop,
                       QWidget* parent = nullptr);
    PermissionsModel& model() { return *model_; }
    PermissionLabel& label(std::size_t row) { return *rows_[row].label; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct Row {
        PermissionLabel* label;
        SymbolLabel* status;
        QWidget* help; // remade as the status changes
    };
    Row makeRow(const char* reason);
    void refreshRows();
    QWidget* remakeHelp(Row& row, const std::optional<PermissionsModel::Help>& help);
    void addResetCommand(QVBoxLayout& column, QWidget* parent, const std::string& copyTitle);

    std::unique_ptr<PermissionsModel> model_;
    std::array<Row, 3> rows_{};
    std::unique_ptr<LiveUpdate> live_;
};

} // namespace pierwick
