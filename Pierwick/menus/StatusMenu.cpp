/*
 * Turns menu items into the actions of a QMenu. makeMenu() builds the items and hands them to
 * fill(), which empties the menu and adds a separator or a makeItem() action for each. The menu is
 * the parent of the actions made here, which tells fill() which old ones to delete.
 */
#include "StatusMenu.h"

#include "Pierwick/updates/UpdateText.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QKeySequence>

namespace pierwick {

QAction* StatusMenu::makeItem(QMenu& menu, const MenuItems::Item& item) {
    // Titles are plain text: "&" would otherwise mark a mnemonic.
    auto* action = new QAction(QString::fromStdString(UpdateText::escapingMnemonics(item.title)), &menu);
    if (!item.symbol.empty())
        action->setIcon(SystemSymbol::icon(QString::fromStdString(item.symbol), menu.palette(), 16));
    // Qt maps Ctrl to the Command key on macOS, so "q" becomes Command-Q.
    if (!item.keyEquivalent.empty())
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(item.keyEquivalent)));
    action->setShortcutContext(Qt::ApplicationShortcut);
    if (item.kind == MenuItems::Kind::toggle) {
        action->setCheckable(true);
        action->setChecked(item.checked);
    }
    action->setEnabled(item.enabled);
    // The function is copied, so the item may go away before the action is chosen.
    if (item.action) QObject::connect(action, &QAction::triggered, &menu, [run = item.action] { run(); });
    menu.addAction(action);
    return action;
}

void StatusMenu::fill(QMenu& menu, const std::vector<MenuItems::Item>& items) {
    for (QAction* old : menu.actions()) {
        menu.removeAction(old);
        // Deletion waits for the event loop, as an old action may still be delivering its signal.
        // Actions owned elsewhere are only taken out.
        if (old->parent() == &menu) old->deleteLater();
    }
    for (const auto& item : items) {
        if (item.kind == MenuItems::Kind::separator)
            menu.addSeparator();
        else
            makeItem(menu, item);
    }
}

std::unique_ptr<QMenu> StatusMenu::makeMenu(const MenuItems& items) {
    auto menu = std::make_unique<QMenu>();
    fill(*menu, items.build());
    return menu;
}

} // namespace pierwick
