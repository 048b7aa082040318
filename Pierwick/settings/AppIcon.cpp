/*
 * Picks the picture for the application icon from the stored option, the icon theme and the light
 * or dark appearance, and hands it to the workspace. An apply announces itself, shows the picture
 * and, the first time, starts observing appearance changes and the app's own activation. Those
 * notices lead to refreshIfAppearanceChanged(), which acts only when the variant differs from
 * lastVariant_. show() drops repeats of the picture already set.
 */
#include "AppIcon.h"

#include "Pierwick/core/AppIconChoice.h"
#include "Pierwick/core/PngFile.h"

#include <filesystem>

namespace pierwick {

namespace {

bool startsWith(const std::string& s, const char* prefix) {
    // With position 0, rfind tries only the start of the string and doesn't search the rest.
    return s.rfind(prefix, 0) == 0;
}

} // namespace

// The result is part of the picture's file name in image(), so these words must match the files in
// the bundle.
std::string AppIcon::Variant::suffix() const {
    switch (style) {
    case Style::regular:
        return dark ? "Dark" : "Default";
    case Style::clear:
        return dark ? "ClearDark" : "ClearLight";
    case Style::tinted:
        return dark ? "TintedDark" : "TintedLight";
    }
    return "Default";
}

AppIcon::~AppIcon() {
    // The observers' callbacks use this object, so they are removed before it goes. The appearance
    // and workspace services must still exist then.
    if (appearanceObserver_) c_.appearance.removeObserver(*appearanceObserver_);
    if (activationObserver_) c_.workspace.removeObserver(*activationObserver_);
}

AppIcon::Variant AppIcon::variantFor(const std::optional<std::string>& theme, bool fallbackDark) {
    // A missing theme counts as regular and automatic. "ClearAutomatic" with a dark fallback gives
    // ClearDark, while "TintedLight" stays light whatever the fallback.
    const std::string t = theme.value_or("RegularAutomatic");
    Variant v;
    if (startsWith(t, "Clear"))
        v.style = Variant::Style::clear;
    else if (startsWith(t, "Tinted"))
        v.style = Variant::Style::tinted;
    if (t.ends_with("Dark"))
        v.dark = true;
    else if (t.ends_with("Light"))
        v.dark = false;
    else
        v.dark = fallbackDark;
    return v;
}

AppIconOption AppIcon::current() const {
    return AppIcons::current(c_.defaults);
}

AppIcon::Variant AppIcon::currentVariant() {
    // The app's own domain first, then the global one, as the standard defaults search them.
    std::optional<std::string> theme = c_.defaults.stringForKey(kThemeKey);
    if (!theme) {
        // A global value that isn't a string is ignored, which leaves the theme missing.
        auto global = c_.store.value(kGlobalDomain, kThemeKey);
        if (global && global->isString()) theme = *global->asString();
    }
    return variantFor(theme, c_.appearance.isDark());
}

std::optional<std::string> AppIcon::image(AppIconOption option, const Variant& variant) {
    const std::string stem = AppIcons::displayName(option) + "-" + variant.suffix();
    // Only pictures that passed both checks below are cached, so a cached file isn't opened or
    // checked again.
    if (auto it = imageCache_.find(stem); it != imageCache_.end()) return it->second;
    const std::string path = c_.bundle.resourcesPath() + "/AppIcons/" + stem + ".png";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt; // looked for again next time
    if (!PngFile::isWhole(path)) {
        // A cut or damaged picture is never shown; the Dock keeps what it shows.
        log_.error("%{public}s.png is not a whole picture; not used", {stem});
        return std::nullopt;
    }
    imageCache_[stem] = path;
    return path;
}

void AppIcon::apply(AppIconOption option) {
    c_.defaults.synchronize();
    applyRead(option);
}

void AppIcon::applyRead(AppIconOption option) {
    // The count differs after each apply, so observers have a new value to hear of even when the
    // same option is applied again.
    applications_.set(applications_.get() + 1);
    c_.notifications.post(AppIcons::kChangedNotification);
    const Variant variant = currentVariant();
    // This option has no picture path: the empty string selects the bundle's own icon. For the
    // others, a missing or damaged picture leaves the present icon in place.
    if (option == AppIconOption::rise) {
        show("");
    } else if (auto picture = image(option, variant)) {
        show(*picture);
    }
    startObservingAppearance(variant);
}

void AppIcon::show(const std::string& picture) {
    // shownPicture_ starts with no value, which differs from "", so the first request goes through
    // even when it is for the bundle's own icon.
    if (shownPicture_ == picture) return;
    shownPicture_ = picture;
    c_.workspace.setApplicationIconImage(picture);
}

void AppIcon::startObservingAppearance(const Variant& shown) {
    // Updated on every apply, while the observers below are registered only once.
    lastVariant_ = shown;
    if (appearanceObserver_) return;
    // The notice only posts the check to the main loop, so the appearance is read in a later turn,
    // not in the middle of the notice.
    appearanceObserver_ = c_.appearance.observe(
        life_.guard([this] { c_.loop.post(life_.guard([this] { refreshIfAppearanceChanged(); })); }));
    // Icon-theme changes (clear, tinted) leave the appearance alone; activation catches them.
    activationObserver_ = c_.workspace.observe(platform::Workspace::Notice::didActivate,
                                               life_.guard([this](const platform::RunningApplication& app) {
                                                   if (app.pid == c_.ownPid) refreshIfAppearanceChanged();
                                               }));
}

void AppIcon::refreshIfAppearanceChanged() {
    Variant v = currentVariant();
    if (lastVariant_ && *lastVariant_ == v) return;
    // Stored before the option is looked at, so the variant is up to date even when no picture
    // needs changing.
    lastVariant_ = v;
    AppIconOption option = current();
    if (option == AppIconOption::rise) return;
    if (auto picture = image(option, v)) show(*picture);
}

} // namespace pierwick
