/*
 * Turns the stored icon choice into a picture path and puts that picture on the Dock tile. Setting
 * a tile registers for changes of the choice and draws once; later notifications run the same
 * update, which reads the choice, maps it to a file stem, looks for a picture and sets or clears
 * the tile's view. The theme is observed only while a known choice is in force. A null tile stops
 * both kinds of notification.
 */
#include "PierwickDockTilePlugIn.h"

#include "Pierwick/core/PngFile.h"

#include <array>
#include <filesystem>

namespace pierwick {

namespace {

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}
std::string capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

} // namespace

PierwickDockTilePlugIn::PierwickDockTilePlugIn(const Environment& environment,
                                               const std::string& plugInBundlePath)
    : env_(environment), logger_(env_.log, "tile", kLogSubsystem) {
    // "/P.app/Contents/PlugIns/X.docktileplugin/" has an empty last component, which the check
    // drops; without it, the two steps up would stop at PlugIns instead of Contents.
    std::filesystem::path contents = std::filesystem::path(plugInBundlePath).lexically_normal();
    if (!contents.has_filename()) contents = contents.parent_path();
    contents = contents.parent_path().parent_path();
    iconFolder_ = (contents / "Resources" / "AppIcons").string();
}

PierwickDockTilePlugIn::~PierwickDockTilePlugIn() {
    removeIconObservers();
    removeThemeObserver();
}

void PierwickDockTilePlugIn::removeIconObservers() {
    for (auto id : observers_)
        env_.notifications.removeObserver(id);
    observers_.clear();
}

void PierwickDockTilePlugIn::removeThemeObserver() {
    if (themeObserver_) env_.notifications.removeObserver(*themeObserver_);
    themeObserver_.reset();
}

void PierwickDockTilePlugIn::setDockTile(platform::DockTile* tile) {
    // Dropped before a new registration, so a second call with another tile doesn't leave two
    // observers that each redraw.
    removeIconObservers();
    // The tile is borrowed: it must stay valid until a later call replaces it or passes null.
    tile_ = tile;
    logger_.notice("setDockTile %{public}s", {tile ? "tile" : "nil"});
    if (tile) {
        auto id = env_.notifications.observe(kIconChangedNotification, life_.guard([this] { update(); }));
        if (id) observers_.push_back(id);
        update();
    } else {
        removeThemeObserver();
    }
}

// The match is exact and case-sensitive: "crest" gives "Crest", while "Crest" gives none.
std::optional<std::string> PierwickDockTilePlugIn::iconName(const std::string& storedValue) {
    // Only the known choices name pictures: a stored value never becomes a path of its own.
    static constexpr std::array<const char*, 3> known = {"crest", "frame", "tiles"};
    for (const char* k : known)
        if (storedValue == k) return capitalised(storedValue);
    return std::nullopt;
}

void PierwickDockTilePlugIn::update() {
    if (!tile_) return;
    env_.defaults.synchronize(kAppDomain);
    std::string stored;
    if (auto v = env_.defaults.value(kAppDomain, kIconKey); v && v->isString()) stored = *v->asString();

    auto name = iconName(stored);
    // An absent or non-text value leaves the choice empty and, like "rise", quietly means the
    // default icon. Another unknown value is logged but ends the same way.
    if (!name && !stored.empty() && stored != "rise")
        logger_.error("no icon for %{public}s in %{public}s", {capitalised(stored), iconFolder_});

    std::optional<std::string> picture;
    if (name) {
        // Registered once and kept, since this function also runs from that very notification. A
        // failed registration is tried again at the next update.
        if (!themeObserver_) {
            if (auto id =
                    env_.notifications.observe(kThemeChangedNotification, life_.guard([this] { update(); })))
                themeObserver_ = id;
        }
        picture = iconImage(*name);
    } else {
        removeThemeObserver();
    }

    logger_.notice("update choice=%{public}s image=%{public}s",
                   {name ? *name : std::string("default"), picture ? "true" : "false"});

    if (!picture) {
        // Without a view of ours to remove, the tile is not redrawn.
        if (tile_->hasContentView()) {
            tile_->setContentView(std::nullopt);
            tile_->display();
        }
        return;
    }
    tile_->setContentView(platform::DockTile::ImageView{*picture, tile_->width(), tile_->height()});
    tile_->display();
}

std::optional<std::string> PierwickDockTilePlugIn::globalText(const std::string& key) {
    auto v = env_.defaults.value(kGlobalDomain, key);
    if (!v || !v->isString()) return std::nullopt;
    return *v->asString();
}

std::string PierwickDockTilePlugIn::variantSuffix(const std::string& theme, bool darkFallback) {
    // "ClearDark" stays "ClearDark", and "TintedAutomatic" takes its ending from the fallback. A
    // theme without either style gives "Dark" or "Default", not "Light".
    const char* style = startsWith(theme, "Clear") ? "Clear" : startsWith(theme, "Tinted") ? "Tinted" : "";
    bool dark = theme.ends_with("Dark") ? true : theme.ends_with("Light") ? false : darkFallback;
    if (!*style) return dark ? "Dark" : "Default";
    return std::string(style) + (dark ? "Dark" : "Light");
}

std::optional<std::string> PierwickDockTilePlugIn::iconImage(const std::string& name) {
    // A missing or different interface style counts as light.
    bool darkFallback = globalText("AppleInterfaceStyle") == std::optional<std::string>("Dark");
    std::string theme = globalText("AppleIconAppearanceTheme").value_or("RegularAutomatic");
    std::string suffix = variantSuffix(theme, darkFallback);
    // For "Crest" under "ClearDark" this tries Crest-ClearDark.png, then Crest-Default.png.
    for (const std::string& candidate : {name + "-" + suffix + ".png", name + "-Default.png"}) {
        std::string path = iconFolder_ + "/" + candidate;
        if (PngFile::isWhole(path)) return path;
    }
    logger_.error("no icon for %{public}s in %{public}s", {name, iconFolder_});
    return std::nullopt;
}

} // namespace pierwick
