#pragma once
// The kinds of feedback, stored and sent by their text values, in the order the window offers them.

#include "Pierwick/core/TextEnum.h"

namespace pierwick {
namespace FeedbackService {
enum class Category { feedback, bug, feature };
}

template <> struct EnumNames<FeedbackService::Category> {
    static constexpr std::array<std::string_view, 3> names{"feedback", "bug", "feature"};
};

namespace FeedbackService {
// The segment's label: "Feedback", "Bug", "Idea".
constexpr std::string_view label(Category category) {
    constexpr std::array<std::string_view, 3> labels{"Feedback", "Bug", "Idea"};
    return labels[static_cast<size_t>(category)];
}
} // namespace FeedbackService

} // namespace pierwick
