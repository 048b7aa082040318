/*
 * Tells observers when the application palette turns from light to dark or back. An event filter
 * on the application catches palette changes, compares isDark() with lastDark_ and runs the
 * handlers when the two differ.
 */
#include "QtAppearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace pierwick::host {

QtAppearance::QtAppearance() : lastDark_(isDark()) {
    if (qApp) qApp->installEventFilter(this);
}

bool QtAppearance::isDark() {
    if (!qApp) return false;
    // Lightness runs from 0 to 255: a window colour of #1e1e1e gives 30, so dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

platform::Appearance::ObserverId QtAppearance::observe(std::function<void()> handler) {
    ObserverId id = nextId_++;
    observers_[id] = std::make_shared<std::function<void()>>(std::move(handler));
    return id;
}

void QtAppearance::removeObserver(ObserverId id) {
    observers_.erase(id);
}

bool QtAppearance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        bool dark = isDark();
        if (dark != lastDark_) {
            lastDark_ = dark;
            std::vector<std::shared_ptr<std::function<void()>>> list;
            // Copied first, since a handler may add or remove observers while the round runs.
            for (auto& [id, h] : observers_)
                list.push_back(h);
            for (auto& h : list)
                (*h)();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pierwick::host
