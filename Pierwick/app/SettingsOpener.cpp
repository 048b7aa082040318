/*
 * Settings open by triggering the first menu's item whose shortcut ends in a comma, so code and
 * keyboard take the same path.
 */
#include "Pierwick/app/SettingsOpener.h"

#include "Pierwick/app/PierwickApp.h"

#include <QAction>
#include <QMenu>

namespace pierwick::SettingsOpener {

void open() {
    PierwickApp* app = PierwickApp::current();
    if (!app) return;
    Services::current().platform().workspace.activateSelf();
    auto actions = app->mainMenu().actions();
    if (actions.isEmpty() || !actions.first()->menu()) return;
    for (QAction* item : actions.first()->menu()->actions()) {
        // Portable text reads "Ctrl+," whatever the platform's own notation.
        const QString keys = item->shortcut().toString(QKeySequence::PortableText);
        if (keys.endsWith(",")) {
            item->trigger();
            return;
        }
    }
}

} // namespace pierwick::SettingsOpener
