#include "QtStatusBar.h"

#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace pierwick::host {

struct QtStatusBar::Item {
    std::string autosaveName, symbol, title, accessibilityLabel, toolTip;
    std::function<void()> action;
    std::function<void()> removedByUser; // a tray icon cannot be removed by the user
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<QSystemTrayIcon> tray;
};

QtStatusBar::QtStatusBar(std::string symbolsFolder)
    : symbols_(std::move(symbolsFolder)), tray_(QSystemTrayIcon::isSystemTrayAvailable()) {}

QtStatusBar::~QtStatusBar() = default;

QtStatusBar::Item* QtStatusBar::find(ItemId id) {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second.get();
}

platform::StatusBar::ItemId QtStatusBar::addItem(const std::string& autosaveName) {
    ItemId id = nextId_++;
    auto item = std::make_unique<Item>();
    item->autosaveName = autosaveName;
    if (tray_) {
        item->tray = std::make_unique<QSystemTrayIcon>();
        Item* raw = item.get();
        QObject::connect(item->tray.get(), &QSystemTrayIcon::activated, [raw](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger && !raw->menu && raw->action) raw->action();
        });
        item->tray->show();
    }
    items_[id] = std::move(item);
    return id;
}

void QtStatusBar::removeItem(ItemId item) { items_.erase(item); }

void QtStatusBar::setSymbol(ItemId id, const std::string& symbolName) {
    Item* item = find(id);
    if (!item) return;
    item->symbol = symbolName;
    const QString path = QString::fromStdString(symbols_ + "/" + symbolName + ".svg");
    if (item->tray && QFile::exists(path)) item->tray->setIcon(QIcon(path));
}

void QtStatusBar::setTitle(ItemId id, const std::string& title) {
    if (Item* item = find(id)) item->title = title;
}

void QtStatusBar::setAccessibilityLabel(ItemId id, const std::string& label) {
    Item* item = find(id);
    if (!item) return;
    item->accessibilityLabel = label;
    // A tray icon's only text for assistive tools is its tool tip.
    if (item->tray && item->toolTip.empty()) item->tray->setToolTip(QString::fromStdString(label));
}

void QtStatusBar::setToolTip(ItemId id, const std::string& toolTip) {
    Item* item = find(id);
    if (!item) return;
    item->toolTip = toolTip;
    if (item->tray) item->tray->setToolTip(QString::fromStdString(toolTip));
}

void QtStatusBar::setMenu(ItemId id, std::vector<platform::StatusMenuEntry> entries) {
    Item* item = find(id);
    if (!item) return;
    if (entries.empty()) {
        if (item->tray) item->tray->setContextMenu(nullptr);
        item->menu.reset();
        return;
    }
    auto menu = std::make_unique<QMenu>();
    for (auto& entry : entries) {
        if (entry.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        // Titles are plain text: a "&" (say, in a version from the update feed) is no mnemonic.
        QAction* action = menu->addAction(QString::fromStdString(entry.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setEnabled(entry.enabled);
        action->setCheckable(entry.checked);
        action->setChecked(entry.checked);
        if (entry.action) QObject::connect(action, &QAction::triggered, [f = entry.action] { f(); });
    }
    if (item->tray) item->tray->setContextMenu(menu.get());
    item->menu = std::move(menu);
}

void QtStatusBar::setAction(ItemId id, std::function<void()> action) {
    if (Item* item = find(id)) item->action = std::move(action);
}

void QtStatusBar::setRemovedByUserHandler(ItemId id, std::function<void()> handler) {
    if (Item* item = find(id)) item->removedByUser = std::move(handler);
}

} // namespace pierwick::host
