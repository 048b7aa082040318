#pragma once
// Menu-bar management of one process: the folder access, the layout and the shared visibility model
// over one context. The composition root (the app, the command line's direct restore, a test) owns it.

#include "MenuBarAccess.h"
#include "MenuBarContext.h"
#include "MenuBarLayout.h"
#include "MenuBarVisibility.h"

#include <string>

namespace pierwick {

struct MenuBarServices {
    explicit MenuBarServices(MenuBarContext ctx, MenuBarVisibility::PresenceScan scan = {})
        : context(std::move(ctx)), access(context), layout(context, access),
          visibility(context, access, layout, std::move(scan)) {}
    MenuBarServices(const MenuBarServices&) = delete;
    MenuBarServices& operator=(const MenuBarServices&) = delete;

    // The backups' folder under this user's application data folder.
    static std::string backupFolderIn(const std::string& dataFolder) {
        return dataFolder + "/Pierwick/MenuBarBackups";
    }

    MenuBarContext context;
    MenuBarAccess access;
    MenuBarLayout layout;
    MenuBarVisibility visibility;
};

} // namespace pierwick
