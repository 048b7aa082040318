#pragma once
// Enumerations stored by their text value. A specialisation of EnumNames lists the texts in
// declaration order; rawValue() and fromRaw<E>() convert, exactly and case-sensitively.

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

namespace pierwick {

template <class E> struct EnumNames; // static constexpr std::array<std::string_view, N> names;

template <class E>
concept TextEnum = requires {
    EnumNames<E>::names;
};

template <TextEnum E> constexpr std::string_view rawValue(E e) {
    return EnumNames<E>::names[static_cast<size_t>(e)];
}

template <TextEnum E> constexpr std::optional<E> fromRaw(std::string_view raw) {
    const auto& names = EnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == raw) return static_cast<E>(i);
    return std::nullopt;
}

// Every case in declaration order.
template <TextEnum E> constexpr auto allCases() {
    constexpr size_t n = EnumNames<E>::names.size();
    std::array<E, n> out{};
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<E>(i);
    return out;
}

} // namespace pierwick
