/*
 * Wires menu-bar management into a run in two steps. provideMenuBarServices() registers a maker
 * that builds the context and scans the menu bar's presence, and addMenuBarFeatures() fetches the
 * resulting services and hands their visibility to the hider and the restore. The first must
 * therefore have run on the same Services before the second. Settings are passed as functions that
 * read the preferences when called, so later changes count without rebuilding anything.
 */
#include "Pierwick/menubar/MenuBarAssembly.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/menubar/MenuBarHider.h"
#include "Pierwick/menubar/MenuBarPresence.h"
#include "Pierwick/menubar/MenuBarServices.h"

namespace pierwick {

namespace {

// Adapts the visibility model to the controller's restore interface. It holds only a reference, so
// the menu-bar services must outlive it.
struct Restore final : ControlledFeatures::MenuBarRestore {
    explicit Restore(MenuBarVisibility& v) : visibility(v) {}
    std::optional<std::string> restoreAll() override { return visibility.restoreAll(); }
    MenuBarVisibility& visibility;
};

} // namespace

void provideMenuBarServices(Services& services, MenuBarServicePorts platform, platform::FileAccess& files,
                            std::string backupFolder, std::function<void()> beep) {
    // The maker keeps references to services and files but its own copies of the ports, the folder
    // and the beep, since those parameters end with this call.
    services.provide<MenuBarServices>(
        [&services, platform, &files, backupFolder = std::move(backupFolder), beep = std::move(beep)] {
            Preferences& preferences = services.preferences();
            MenuBarContext context{
                .defaults = services.appDefaults(),
                .containers = platform.containerPreferences,
                .files = files,
                .workspace = platform.workspace,
                .bundle = platform.bundle,
                .processes = platform.processes,
                .mainLoop = platform.mainLoop,
                .log = platform.log,
                .backupFolder = backupFolder,
                .hiderEnabled = [&preferences] { return preferences.menuBarHiderEnabled.get(); },
                .beep = beep};
            // The MenuBarPresence is a temporary that ends with this statement; what scan()
            // returned is passed on to the services.
            return std::make_unique<MenuBarServices>(std::move(context),
                                                     MenuBarPresence({.accessibility = platform.accessibility,
                                                                      .workspace = platform.workspace,
                                                                      .mainLoop = platform.mainLoop,
                                                                      .queues = platform.serialQueues})
                                                         .scan());
        });
}

void addMenuBarFeatures(ControlledFeatures& features, Services& services, MenuBarFeaturePorts platform,
                        std::function<std::vector<platform::StatusMenuEntry>()> makeMenu) {
    MenuBarServices& menuBar = services.get<MenuBarServices>();
    Preferences& preferences = services.preferences();
    // pointerLocation captures the ports by value because the parameter is gone once this function
    // returns, while the preferences are captured by reference and must outlive the hider.
    features.menuBarHider = std::make_shared<MenuBarHider>(MenuBarHider::Context{
        .statusBar = platform.statusBar,
        .workspace = platform.workspace,
        .screens = platform.screens,
        .mainLoop = platform.mainLoop,
        .visibility = menuBar.visibility,
        .pointerLocation = [platform] { return platform.events.mouseLocation(); },
        .autoRehideSeconds = [&preferences] { return preferences.menuBarAutoRehideSeconds.get(); },
        .makeMenu = std::move(makeMenu)});
    features.menuBarRestore = std::make_shared<Restore>(menuBar.visibility);
}

} // namespace pierwick
