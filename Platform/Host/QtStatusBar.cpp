#include "QtStatusBar.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>

#include <algorithm>
#include <utility>

namespace pierwick::host {

namespace {

// Titles are plain text: a "&" (say, in a version from the update feed) is no mnemonic.
QString plain(const std::string& title) {
    return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

struct QtStatusBar::Item : QObject {
    std::string autosaveName, symbol, title, accessibilityLabel, toolTip;
    std::function<void()> action;
    std::function<void()> removedByUser; // a tray icon cannot be removed by the user
    std::vector<platform::StatusMenuEntry> entries;
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
    std::unique_ptr<QSystemTrayIcon> tray;

    Item() { menu->installEventFilter(this); }

    // Runs the action of entry `index` as it is now (the entry may change while it runs).
    void choose(std::size_t index) {
        if (index >= entries.size() || !entries[index].enabled) return;
        if (auto run = entries[index].action) run();
    }

    // A key equivalent pressed while the menu is open chooses its row. A menu's own shortcuts never
    // reach past it, and the windows' shortcuts do not reach an open menu, so nothing competes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].keyEquivalent.empty() ||
                pressed != QKeySequence(shortcutText(entries[i].keyEquivalent)))
                continue;
            menu->hide();
            choose(i);
            return true;
        }
        return false;
    }
};

QtStatusBar::QtStatusBar(Symbols symbols) : symbols_(std::move(symbols)) {}

QtStatusBar::~QtStatusBar() = default;

bool QtStatusBar::hasTray() const {
    if (!tray_) tray_ = QSystemTrayIcon::isSystemTrayAvailable();
    return *tray_;
}

bool QtStatusBar::trayIcons() const {
    // On X11 Qt follows the tray's selection: an icon made before any tray runs shows once one starts.
    return hasTray() || QGuiApplication::platformName() == QLatin1String("xcb");
}

QtStatusBar::Item* QtStatusBar::find(ItemId id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second.get();
}

QMenu* QtStatusBar::menu(ItemId id) const {
    Item* item = find(id);
    return item && !item->entries.empty() ? item->menu.get() : nullptr;
}

QString QtStatusBar::shortcutText(const std::string& keyEquivalent) {
    return QStringLiteral("Ctrl+") + QString::fromStdString(keyEquivalent).toUpper();
}

platform::StatusBar::ItemId QtStatusBar::addItem(const std::string& autosaveName) {
    ItemId id = nextId_++;
    auto item = std::make_unique<Item>();
    item->autosaveName = autosaveName;
    if (trayIcons()) {
        // Shown once it has an icon (a tray icon without one is refused).
        item->tray = std::make_unique<QSystemTrayIcon>();
        QObject::connect(item->tray.get(), &QSystemTrayIcon::activated,
                         [this, id](QSystemTrayIcon::ActivationReason r) { activated(id, r); });
    }
    items_[id] = std::move(item);
    return id;
}

void QtStatusBar::activated(ItemId id, int reason) {
    Item* item = find(id);
    if (!item) return;
    const bool right = reason == QSystemTrayIcon::Context;
    if (reason != QSystemTrayIcon::Trigger && !right) return;
    // An item with an action keeps both clicks for it (it tells them apart by the click); the tray
    // opens a menu on a right click by itself.
    if (item->action && item->entries.empty()) {
        click_ = Click{right, platform::EventFlags::none};
        auto run = item->action; // the action may replace itself
        run();
        click_.reset();
    } else if (!right && !item->entries.empty()) {
        item->menu->popup(QCursor::pos());
    }
}

std::optional<platform::StatusBar::Click> QtStatusBar::currentClick() {
    return click_;
}

void QtStatusBar::performClick(ItemId id) {
    if (QMenu* shown = menu(id)) shown->exec(QCursor::pos());
}

void QtStatusBar::removeItem(ItemId item) {
    items_.erase(item);
}

void QtStatusBar::setSymbol(ItemId id, const std::string& symbolName) {
    Item* item = find(id);
    if (!item) return;
    item->symbol = symbolName;
    if (!item->tray || !symbols_) return;
    item->tray->setIcon(symbols_(symbolName));
    if (!item->tray->isVisible()) item->tray->show();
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
    QMenu& menu = *item->menu;
    const bool sameRows =
        std::equal(entries.begin(), entries.end(), item->entries.begin(), item->entries.end(),
                   [](const auto& a, const auto& b) { return a.isSeparator() == b.isSeparator(); });
    std::vector<platform::StatusMenuEntry> before = std::exchange(item->entries, std::move(entries));
    // The same menu throughout, and the same rows while their kinds stay: an open menu stays open and
    // shows the change where it is.
    if (!sameRows) {
        before.clear();
        for (QAction* old : menu.actions()) {
            menu.removeAction(old);
            old->deleteLater();
        }
        for (std::size_t i = 0; i < item->entries.size(); ++i) {
            if (item->entries[i].isSeparator()) {
                menu.addSeparator();
                continue;
            }
            QAction* row = menu.addAction(QString());
            QObject::connect(row, &QAction::triggered, &menu, [item, i] { item->choose(i); });
        }
    }
    const QList<QAction*> rows = menu.actions();
    for (std::size_t i = 0; i < item->entries.size(); ++i) {
        const auto& entry = item->entries[i];
        if (entry.isSeparator()) continue;
        // Only what changed is set again: each change re-lays the menu out, and a symbol is drawn anew.
        const platform::StatusMenuEntry* was = i < before.size() ? &before[i] : nullptr;
        QAction& row = *rows[static_cast<qsizetype>(i)];
        if (!was || was->title != entry.title) row.setText(plain(entry.title));
        if (!was || was->symbol != entry.symbol)
            row.setIcon(entry.symbol.empty() || !symbols_ ? QIcon() : symbols_(entry.symbol));
        if (!was || was->state != entry.state) {
            row.setCheckable(entry.state.has_value());
            row.setChecked(entry.state.value_or(false));
        }
        if (!was || was->enabled != entry.enabled) row.setEnabled(entry.enabled);
        if (!was || was->keyEquivalent != entry.keyEquivalent)
            row.setShortcut(entry.keyEquivalent.empty() ? QKeySequence()
                                                        : QKeySequence(shortcutText(entry.keyEquivalent)));
    }
    QMenu* shown = item->entries.empty() ? nullptr : &menu;
    if (item->tray && item->tray->contextMenu() != shown) item->tray->setContextMenu(shown);
}

void QtStatusBar::setAction(ItemId id, std::function<void()> action) {
    if (Item* item = find(id)) item->action = std::move(action);
}

void QtStatusBar::setRemovedByUserHandler(ItemId id, std::function<void()> handler) {
    if (Item* item = find(id)) item->removedByUser = std::move(handler);
}

} // namespace pierwick::host
