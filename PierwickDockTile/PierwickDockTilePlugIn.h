#pragma once
// The Dock-tile plug-in: draws Pierwick's Dock tile with the application icon chosen in the app's
// settings, in the variant that fits the system's icon appearance, and keeps it current when the app
// announces a new choice and when the system's interface theme changes.

#include "Pierwick/core/Logger.h"
#include "Platform/DockTilePlugIn.h"
#include "Platform/Lifetime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pierwick {

class PierwickDockTilePlugIn final : public platform::DockTilePlugIn {
  public:
    static constexpr const char* kAppDomain = "com.quillmoor.pierwick";
    static constexpr const char* kGlobalDomain = "NSGlobalDomain";
    static constexpr const char* kIconKey = "appIcon";
    static constexpr const char* kIconChangedNotification = "com.quillmoor.pierwick.appIconChanged";
    static constexpr const char* kThemeChangedNotification = "AppleInterfaceThemeChangedNotification";
    static constexpr const char* kLogSubsystem = "com.quillmoor.pierwick.docktile";

    // `plugInBundlePath` is the plug-in's own bundle (".../PierwickDockTile.docktileplugin").
    PierwickDockTilePlugIn(const Environment& environment, const std::string& plugInBundlePath);
    ~PierwickDockTilePlugIn() override;

    void setDockTile(platform::DockTile* tile) override;
    // Re-reads the choice and draws the tile again.
    void update();
    // The picture file for an icon's file stem ("Crest") in the current variant, else its Default
    // picture; none when neither can be loaded.
    std::optional<std::string> iconImage(const std::string& name);

    // The application's AppIcons folder: two levels above the plug-in bundle, then Resources/AppIcons.
    const std::string& iconFolder() const { return iconFolder_; }
    // The file suffix for an icon theme ("RegularAutomatic", "ClearDark", …); `darkFallback` decides
    // when the theme names neither Dark nor Light.
    static std::string variantSuffix(const std::string& theme, bool darkFallback);
    // The file stem of a stored choice; none for the default icon. Only the known choices have a stem.
    static std::optional<std::string> iconName(const std::string& storedValue);

  private:
    void removeIconObservers();
    void removeThemeObserver();
    std::optional<std::string> globalText(const std::string& key);

    Environment env_;
    Logger logger_;
    std::string iconFolder_;
    platform::DockTile* tile_ = nullptr;
    std::vector<platform::DistributedNotifications::ObserverId> observers_;
    std::optional<platform::DistributedNotifications::ObserverId> themeObserver_;
    platform::Lifetime life_;
};

} // namespace pierwick
