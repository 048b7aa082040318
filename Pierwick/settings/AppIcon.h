#pragma once
// The application icon: applying the stored choice, the picture variant for the icon theme and
// appearance, the picture files in the bundle's AppIcons folder, and following appearance changes.

#include "Pierwick/core/AppIconOption.h"
#include "Pierwick/core/Logger.h"
#include "Pierwick/core/Observable.h"
#include "Pierwick/core/UserDefaults.h"
#include "Platform/Lifetime.h"

#include "Platform/Appearance.h"
#include "Platform/Bundle.h"
#include "Platform/DistributedNotifications.h"
#include "Platform/MainLoop.h"
#include "Platform/Workspace.h"

#include <map>
#include <optional>
#include <string>

namespace pierwick {

class AppIcon {
  public:
    static constexpr const char* kThemeKey = "AppleIconAppearanceTheme";
    static constexpr const char* kGlobalDomain = "NSGlobalDomain";

    struct Variant {
        enum class Style { regular, clear, tinted } style = Style::regular;
        bool dark = false;
        bool operator==(const Variant&) const = default;
        // "Default", "Dark", "ClearLight", "ClearDark", "TintedLight" or "TintedDark".
        std::string suffix() const;
    };

    struct Context {
        UserDefaults& defaults;
        platform::Defaults& store; // for the global domain
        platform::DistributedNotifications& notifications;
        platform::Workspace& workspace;
        platform::Appearance& appearance;
        const platform::Bundle& bundle;
        platform::MainLoop& loop;
        int ownPid;
        platform::Log& log;
    };

    explicit AppIcon(Context context) : c_(context), log_(context.log, "appicon") {}
    ~AppIcon();
    AppIcon(const AppIcon&) = delete;
    AppIcon& operator=(const AppIcon&) = delete;

    // The variant rule: the icon theme decides the style and, when it says, the darkness;
    // otherwise `fallbackDark` does.
    static Variant variantFor(const std::optional<std::string>& theme, bool fallbackDark);

    AppIconOption current() const;
    Variant currentVariant();
    // The picture file of the option and variant, or empty when there is none that loads.
    std::optional<std::string> image(AppIconOption option, const Variant& variant);
    void apply(AppIconOption option);
    // `apply` for a caller that has just read the defaults from disk (a reload on a settings-changed
    // notice): the file is not read a second time.
    void applyRead(AppIconOption option);
    void refreshIfAppearanceChanged();

    std::optional<Variant> lastVariant() const { return lastVariant_; }
    // Told after every apply, from the picker or from a change of "appIcon" behind the window's back
    // (the command line), so the picker can show the stored choice.
    ObservableBase& applications() { return applications_; }

  private:
    void startObservingAppearance(const Variant& shown);
    // Sets the application's icon image ("" for the bundle's own), unless it shows that one already.
    void show(const std::string& picture);

    Context c_;
    Logger log_;
    Observable<unsigned> applications_{0};
    std::optional<Variant> lastVariant_;
    std::optional<std::string> shownPicture_;
    std::map<std::string, std::string> imageCache_;
    std::optional<platform::Appearance::ObserverId> appearanceObserver_;
    std::optional<platform::Workspace::ObserverId> activationObserver_;
    platform::Lifetime life_;
};

} // namespace pierwick
