#pragma once
// Small helpers over file descriptors that every layer may use.

#include <string_view>

namespace pierwick::platform {

// Writes all of `bytes` to `fd`, again after interruptions; false, with errno set, when the descriptor
// refuses some of them.
bool writeAll(int fd, std::string_view bytes);

} // namespace pierwick::platform
