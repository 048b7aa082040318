#include "Pierwick/menubar/MenuBarAssembly.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/menubar/MenuBarHider.h"
#include "Pierwick/menubar/MenuBarPresence.h"
#include "Pierwick/menubar/MenuBarServices.h"

namespace pierwick {

namespace {

struct Restore final : ControlledFeatures::MenuBarRestore {
    explicit Restore(MenuBarVisibility& v) : visibility(v) {}
    std::optional<std::string> restoreAll() override { return visibility.restoreAll(); }
    MenuBarVisibility& visibility;
};

} // namespace

void provideMenuBarServices(Services& services, MenuBarServicePorts platform, platform::FileAccess& files,
                            std::string backupFolder, std::function<void()> beep) {
    services.provide<MenuBarServices>([&services, platform, &files, backupFolder = std::move(backupFolder),
                                       beep = std::move(beep)] {
        Preferences& preferences = services.preferences();
        MenuBarContext context{services.appDefaults(), platform.containerPreferences, files, platform.workspace,
                               platform.bundle, platform.processes, platform.mainLoop, platform.log,
                               backupFolder,
                               [&preferences] { return preferences.menuBarHiderEnabled.get(); }, beep};
        return std::make_unique<MenuBarServices>(
            std::move(context), MenuBarPresence({platform.accessibility, platform.workspace, platform.mainLoop,
                                                 platform.serialQueues})
                                    .scan());
    });
}

void addMenuBarFeatures(ControlledFeatures& features, Services& services, MenuBarFeaturePorts platform,
                        std::function<std::vector<platform::StatusMenuEntry>()> makeMenu) {
    MenuBarServices& menuBar = services.get<MenuBarServices>();
    Preferences& preferences = services.preferences();
    features.menuBarHider = std::make_shared<MenuBarHider>(MenuBarHider::Context{
        platform.statusBar, platform.workspace, platform.screens, platform.mainLoop, menuBar.visibility,
        [platform] { return platform.events.mouseLocation(); },
        [&preferences] { return preferences.menuBarAutoRehideSeconds.get(); }, std::move(makeMenu)});
    features.menuBarRestore = std::make_shared<Restore>(menuBar.visibility);
}

} // namespace pierwick
