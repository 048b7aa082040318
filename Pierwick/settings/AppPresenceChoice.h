#pragma once
// Where the app shows itself: the three tiles of the General page, in their order.

#include <array>

namespace pierwick::AppPresence {

enum class Choice { both, menuBar, dock };
inline constexpr std::array<Choice, 3> kChoices = {Choice::both, Choice::menuBar, Choice::dock};

} // namespace pierwick::AppPresence
