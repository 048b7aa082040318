#pragma once
// What a middle click or a scroll on a Dock icon does; stored by its raw name.

#include "Pierwick/core/TextEnum.h"

namespace pierwick {

enum class DockAction { none, newWindow, appExpose, hide, hideOthers, minimizeAll, quit };

template <> struct EnumNames<DockAction> {
    static constexpr std::array<std::string_view, 7> names = {
        "none", "newWindow", "appExpose", "hide", "hideOthers", "minimizeAll", "quit"};
};

} // namespace pierwick
