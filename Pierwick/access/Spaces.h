#pragma once
// Which Spaces hold a window and which Spaces are shown, from the window server's private answers.
// Any answer of an unexpected shape gives the empty set.

#include "Platform/WindowServer.h"

#include <cstdint>
#include <set>

namespace pierwick::Spaces {

std::set<std::uint64_t> spaceIDs(platform::WindowServer& server, std::uint32_t ofWindow);
std::set<std::uint64_t> currentSpaceIDs(platform::WindowServer& server);

} // namespace pierwick::Spaces
