#pragma once
// Brings one window of another application to the front: un-minimises it, makes its application
// active, and raises and focuses it through the Accessibility interface. Every step runs whether or
// not the one before succeeded; an application that quit or does not answer is left as it is.

#include "Pierwick/access/WindowInfo.h"

#include "Platform/Accessibility.h"
#include "Platform/Workspace.h"

namespace pierwick::WindowFocus {

void focus(platform::Accessibility& ax, platform::Workspace& workspace, const WindowInfo& record);

} // namespace pierwick::WindowFocus
