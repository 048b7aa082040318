#pragma once
// One row of a Menu Bar group list: the drag handle (in menu-bar order), the item's icon, its name and
// subtitle, and the row menu with the moves and the icon reset. The list updates a row in place as the
// model changes, so a drag that starts or ends on it is never cut short by a rebuild. Its drop-target
// highlight (the insertion line over it and the panel behind it) eases in and out on the main loop; its
// symbols take the palette's colours again whenever the palette changes.

#include "MenuBarDropArea.h"
#include "MenuBarSettingsModel.h"

#include "Pierwick/ui/EasedSwitch.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <functional>

namespace pierwick {

class Caption;
class MenuBarDropPanel;

class MenuBarRow : public MenuBarDropArea {
    Q_OBJECT

  public:
    MenuBarRow(const MenuBarSettingsModel::Row& row, const QPixmap& icon, platform::MainLoop& loop,
               QWidget* parent = nullptr);
    ~MenuBarRow() override;

    // Shows the row's state now: name, subtitle, handle, drop-target highlight and menu.
    void setRow(const MenuBarSettingsModel::Row& row);
    const MenuBarSettingsModel::Item& item() const { return row_.item; }
    bool isDropTarget() const { return row_.isDropTarget; }
    // How far the drop-target highlight has come in: 0 to 1.
    double highlightAmount() const { return highlight_.amount(); }
    QToolButton& menuButton() { return *menuButton_; }
    QPixmap icon() const { return icon_; }

    // The row menu's actions.
    std::function<void(MenuBarVisibility::Group)> onMove;
    std::function<void()> onResetIcon;

    // The app's icon as the row draws it: 20 × 20 points.
    static QPixmap iconPixmap(const platform::Picture* picture);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void fillMenu();
    void drawSymbols();

    MenuBarSettingsModel::Row row_;
    QPixmap icon_;
    QLabel* handle_;
    QLabel* name_;
    Caption* subtitle_;
    QToolButton* menuButton_;
    EasedSwitch highlight_;
    QPointer<MenuBarDropPanel> dropPanel_;
};

} // namespace pierwick
