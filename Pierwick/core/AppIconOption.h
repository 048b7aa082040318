#pragma once
// The application-icon choice, stored by name under "appIcon" (no registered default; absent means rise).

#include "Pierwick/core/TextEnum.h"

#include <string>

namespace pierwick {

enum class AppIconOption { rise, crest, frame, tiles };

template <> struct EnumNames<AppIconOption> {
    static constexpr std::array<std::string_view, 4> names = {"rise", "crest", "frame", "tiles"};
};

namespace AppIcons {
inline constexpr const char* kKey = "appIcon";
inline constexpr const char* kChangedNotification = "com.quillmoor.pierwick.appIconChanged";
// The display name, also the picture files' stem: Razo, Crest, Frame, Tiles.
std::string displayName(AppIconOption o);
} // namespace AppIcons

} // namespace pierwick
