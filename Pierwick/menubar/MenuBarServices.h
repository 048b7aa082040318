#pragma once
// Menu-bar management of one process: the folder access, the layout and the shared visibility model
// over one context. The composition root (the app, the command line's direct restore, a test) owns it.

#include "MenuBarAccess.h"
#include "MenuBarContext.h"
#include "MenuBarLayout.h"
#include "MenuBarVisibility.h"

#include <cstdlib>

namespace pierwick {

struct MenuBarServices {
    explicit MenuBarServices(MenuBarContext ctx, MenuBarVisibility::PresenceScan scan = {})
        : context(std::move(ctx)), access(context), layout(context, access),
          visibility(context, access, layout, std::move(scan)) {}
    MenuBarServices(const MenuBarServices&) = delete;
    MenuBarServices& operator=(const MenuBarServices&) = delete;

    // The backups' folder under this user's application data ($XDG_DATA_HOME, else ~/.local/share).
    static std::string userBackupFolder() {
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        std::string base = data && *data == '/' ? data : std::string(home ? home : "") + "/.local/share";
        return base + "/Pierwick/MenuBarBackups";
    }

    MenuBarContext context;
    MenuBarAccess access;
    MenuBarLayout layout;
    MenuBarVisibility visibility;
};

} // namespace pierwick
