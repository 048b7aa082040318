/*
 * Builds the table of settings from the included definitions and runs the reading, checking and
 * writing of settings against it. Command-line text goes through parseCLIValue to a value,
 * validate turns a value into the form to store, and set gathers the checked values and writes
 * them to the defaults in one step. Reading goes the other way: currentValue takes what is stored,
 * or the default, and describe adds the row's type and limits. The rules for a row follow from its
 * kind, picked by std::visit. The table is filled once and shared, so pointers and spans into it
 * stay valid.
 */
#include "SettingsRegistry.h"

#include "Pierwick/core/AccentChoice.h"
#include "Pierwick/core/AppIconOption.h"
#include "Pierwick/core/DockAction.h"
#include "Pierwick/core/ModifierKeys.h"
#include "Preferences.h"
#include "ValueText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace pierwick {

using platform::Value;
using platform::ValueArray;
using platform::ValueDict;

namespace {

template <class E> constexpr std::span<const std::string_view> names() {
    return EnumNames<E>::names;
}

// A bound as the user reads it: whole numbers without a fraction.
std::string displayNumber(double d) {
    // A text ending in ".0" loses those two characters, so "20.0" becomes "20" while "0.25" stays
    // as it is.
    std::string s = ValueText::real(d);
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// The length of a blank (space, tab or another Unicode space separator) at `i`, or 0.
size_t blankAt(const std::string& s, size_t i) {
    // Reads bytes as unsigned, because a signed char above 0x7F is negative and would never equal
    // 0xC2. An index past the end gives 0.
    auto u = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    unsigned c = u(i);
    if (c == ' ' || c == '\t') return 1;
    if (c == 0xC2 && u(i + 1) == 0xA0) return 2;                     // U+00A0
    if (c == 0xE1 && u(i + 1) == 0x9A && u(i + 2) == 0x80) return 3; // U+1680
    if (c == 0xE2 && u(i + 1) == 0x80 && (u(i + 2) <= 0x8A || u(i + 2) == 0xAF))
        return 3;                                                    // U+2000-200A, 202F
    if (c == 0xE2 && u(i + 1) == 0x81 && u(i + 2) == 0x9F) return 3; // U+205F
    if (c == 0xE3 && u(i + 1) == 0x80 && u(i + 2) == 0x80) return 3; // U+3000
    return 0;
}

// Trims both ends without cutting a multi-byte character; a text of nothing but blanks comes out
// empty.
std::string trimBlanks(const std::string& s) {
    size_t begin = 0;
    while (size_t n = blankAt(s, begin))
        begin += n;
    size_t end = s.size();
    // Walk back over blanks: test each start position of the last few bytes.
    for (bool moved = true; moved && end > begin;) {
        moved = false;
        // UTF-8 can't be read backwards by one byte, so each possible start is tried, and the
        // blank found there must end exactly at `end`. For "a" followed by C2 A0, length 1 fails
        // on A0, length 2 matches, and `end` moves from 3 to 1.
        for (size_t len = 1; len <= 3 && len <= end - begin; ++len)
            if (blankAt(s, end - len) == len) {
                end -= len;
                moved = true;
                break;
            }
    }
    return s.substr(begin, end - begin);
}

// Accepts a text only if the whole of it is a number.
std::optional<double> parseDecimal(const std::string& s) {
    // strtod skips leading white space by itself, so that has to be refused first.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it can't use: "12px" leaves `end` after the 2, short of
    // the full length, and is refused.
    if (end != s.c_str() + s.size()) return std::nullopt;
    return d;
}

} // namespace

std::string SettingsRegistry::UpdateError::description() const {
    switch (type) {
    case Type::unknown:
        return "There's no setting called " + key + ". Run pierwick settings for the list.";
    case Type::invalid:
        return key + ": " + reason;
    case Type::notSaved:
        // For a change of several settings `key` holds all their names, joined with commas by set.
        return key + ": couldn't be saved";
    }
    return {};
}

std::span<const SettingsRegistry::Setting> SettingsRegistry::all() {
// The row argument becomes two initialisers, the place and the Setting, which fill the last two
// members of Entry; the parentheses keep the commas inside Setting together. The key is left blank
// here and copied from the entry later. The type and default arguments are dropped.
#define PIERWICK_ROW(place, group, description, ...) place, (Setting{{}, group, description, __VA_ARGS__})
#define PIERWICK_NO_ROW 0, (Setting{})
#define PIERWICK_PROPERTY(type, key, byDefault, row) Entry{#key, row},
#define PIERWICK_KEY(key, byDefault, row) Entry{#key, row},
    struct Entry {
        std::string_view key;
        int place; // 0: no row
        Setting row;
    };
    // Every entry of the definitions, whose places the compiler checks.
    constexpr auto entries = [] {
        constexpr std::string_view general = "General", previews = "Dock previews", windows = "Windows",
                                   dock = "Dock", menuBar = "Menu bar";
        constexpr Choice actions{names<DockAction>()};
        return std::array{
#include "SettingDefinitions.inc"
        };
    };
    // Entries of place 0 are not counted, so the table has exactly one element for each row.
    constexpr std::size_t count =
        std::ranges::count_if(entries(), [](const Entry& e) { return e.place != 0; });
    // Guards the index place - 1 used below. With places 1, 2 and 4 the count is 3, place 3 is
    // found no times and the build stops; otherwise place 4 would write past the end of the table.
    static_assert(
        [&] {
            for (int place = 1; place <= int(count); ++place)
                if (std::ranges::count(entries(), place, &Entry::place) != 1) return false;
            return true;
        }(),
        "the rows' places are 1, 2, 3 and so on, each once");
    // Filled by code on the first call, not laid out as data: a table of pointers in the program's data
    // would be relocated by the loader in every run of the command line, status included.
    static std::array<Setting, count> table;
    // A static's initialiser runs once, even when several threads make the first call together, so
    // the table is complete before any caller gets it.
    [[maybe_unused]] static const bool filled = [&] {
        for (const Entry& e : entries())
            if (e.place) {
                table[e.place - 1] = e.row;
                table[e.place - 1].key = e.key;
            }
        return true;
    }();
    return table;
}

// Searches the rows in order and returns a pointer into the static table, or null for an unknown
// key.
const SettingsRegistry::Setting* SettingsRegistry::setting(std::string_view key) {
    for (auto& s : all())
        if (s.key == key) return &s;
    return nullptr;
}

const SettingsRegistry::Number& SettingsRegistry::range(const std::string& key) {
    const Setting* row = setting(key);
    // An unknown key and a row of another kind both end as null here, so one test covers both.
    const Number* number = row ? std::get_if<Number>(&row->kind) : nullptr;
    if (!number) throw std::out_of_range(key + " is not a number setting");
    return *number;
}

// Returns the stored value unchecked, else the default, else an empty Value. Values registered in
// the UserDefaults object are not consulted.
Value SettingsRegistry::currentValue(const Setting& setting) const {
    const std::string key(setting.key);
    std::optional<Value> v = defaults_.storedObject(key);
    if (!v) v = Preferences::defaultValue(key);
    if (std::holds_alternative<Modifiers>(setting.kind)) {
        // Modifiers are stored as one integer but shown as names, in the order of members(). An
        // absent value, or one that doesn't read as an integer, counts as 0 and gives an empty
        // array.
        const ModifierKeys keys(v ? v->asInteger().value_or(0) : 0);
        ValueArray out;
        for (const auto& member : ModifierKeys::members())
            if (keys.contains(member.key)) out.emplace_back(std::string(member.name));
        return Value(std::move(out));
    }
    return v.value_or(Value());
}

ValueDict SettingsRegistry::describe(const Setting& setting) const {
    ValueDict d{{"key", std::string(setting.key)},
                {"group", std::string(setting.group)},
                {"description", std::string(setting.description)},
                {"value", currentValue(setting)}};
    auto texts = [](std::span<const std::string_view> list) {
        ValueArray a;
        for (auto& s : list)
            a.emplace_back(std::string(s));
        return Value(std::move(a));
    };
    // The last branch takes whatever kind is not named before it, at present Modifiers. A kind
    // added to the variant needs its own branch here, in parseCLIValue and in validate.
    std::visit(
        [&](auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Number>) {
                d["type"] = "number";
                d["range"] = Value(ValueArray{kind.minimum, kind.maximum});
            } else if constexpr (std::is_same_v<K, Choice>) {
                d["type"] = "string";
                d["options"] = texts(kind.options);
            } else if constexpr (std::is_same_v<K, Bool>) {
                d["type"] = "boolean";
            } else {
                d["type"] = "array of strings";
                ValueArray options;
                for (const auto& member : ModifierKeys::members())
                    options.emplace_back(std::string(member.name));
                d["options"] = Value(std::move(options));
            }
        },
        setting.kind);
    return d;
}

std::vector<ValueDict> SettingsRegistry::describeAll() const {
    std::vector<ValueDict> out;
    for (auto& s : all())
        out.push_back(describe(s));
    return out;
}

std::vector<std::string> SettingsRegistry::splitModifierNames(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The bound is inclusive so that an empty text still ends normally: `comma` becomes 0, no
    // piece is added, and `start` moves to 1, past the size.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        // In "control,,shift" the second comma is found at its own start, 8, so nothing is added
        // for it.
        if (comma > start) out.push_back(trimBlanks(text.substr(start, comma - start)));
        start = comma + 1;
    }
    return out;
}

// Converts only; the options of a choice and the names of modifiers are not checked until
// validate.
Value SettingsRegistry::parseCLIValue(const std::string& text, const Setting& setting) {
    return std::visit(
        [&](auto& kind) -> Value {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Number>) {
                auto d = parseDecimal(text);
                return d ? Value(*d) : Value();
            } else if constexpr (std::is_same_v<K, Choice>) {
                return Value(text);
            } else if constexpr (std::is_same_v<K, Bool>) {
                auto b = parseBool(Value(text));
                return b ? Value(*b) : Value();
            } else {
                ValueArray a;
                for (auto& n : splitModifierNames(text))
                    a.emplace_back(n);
                return Value(std::move(a));
            }
        },
        setting.kind);
}

// Text must be one of the listed words in any letter case, while a number is true when it isn't 0:
// the text "2" is refused, but the number 2 is true.
std::optional<bool> SettingsRegistry::parseBool(const Value& value) {
    if (auto b = value.asBool()) return *b;
    if (auto* s = value.asString()) {
        std::string t = ValueText::asciiLowercased(*s);
        if (t == "true" || t == "yes" || t == "on" || t == "1") return true;
        if (t == "false" || t == "no" || t == "off" || t == "0") return false;
        return std::nullopt;
    }
    if (auto n = value.asNumber()) return *n != 0;
    return std::nullopt;
}

// Text follows the strict rule of parseDecimal, so a number with a unit after it is refused.
std::optional<double> SettingsRegistry::parseNumber(const Value& value) {
    if (auto n = value.asNumber()) return *n;
    if (auto* s = value.asString()) return parseDecimal(*s);
    return std::nullopt;
}

// Finds the row, then checks and converts by its kind. The result can differ in type from the
// input: the text "yes" for a flag comes back as true.
std::variant<Value, SettingsRegistry::UpdateError> SettingsRegistry::validate(const std::string& key,
                                                                              const Value& value) const {
    const Setting* row = setting(key);
    if (!row) return UpdateError{UpdateError::Type::unknown, key, {}};
    auto invalid = [&](std::string reason) {
        return UpdateError{UpdateError::Type::invalid, key, std::move(reason)};
    };
    return std::visit(
        [&](auto& kind) -> std::variant<Value, UpdateError> {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Number>) {
                auto v = parseNumber(value);
                if (!v) return invalid("expected a number");
                // Both bounds are allowed. The test is negated because strtod accepts "nan", which
                // fails every comparison: asking whether it lies outside the bounds would let it
                // through.
                if (!(kind.minimum <= *v && *v <= kind.maximum))
                    return invalid("must be between " + displayNumber(kind.minimum) + " and " +
                                   displayNumber(kind.maximum));
                return Value(*v);
            } else if constexpr (std::is_same_v<K, Choice>) {
                // Options match exactly, including letter case. A value that is not text falls
                // through to the same error as an unknown option.
                if (auto* s = value.asString())
                    for (auto& o : kind.options)
                        if (o == *s) return Value(*s);
                std::string joined;
                for (auto& o : kind.options)
                    joined.append(joined.empty() ? "" : ", ").append(o);
                return invalid("must be one of " + joined);
            } else if constexpr (std::is_same_v<K, Bool>) {
                auto b = parseBool(value);
                if (!b) return invalid("expected true or false");
                return Value(*b);
            } else {
                std::vector<std::string> names;
                if (auto* a = value.asArray()) {
                    bool allText = true;
                    for (auto& e : *a)
                        allText = allText && e.isString();
                    if (allText)
                        for (auto& e : *a)
                            names.push_back(*e.asString());
                } else if (auto* s = value.asString()) {
                    names = splitModifierNames(*s);
                }
                ModifierKeys keys;
                for (auto& name : names) {
                    // Names match in any ASCII letter case, so "Shift" finds shift; the error
                    // quotes the name as it was given.
                    std::string lower = ValueText::asciiLowercased(name);
                    bool found = false;
                    for (const auto& member : ModifierKeys::members())
                        if (member.name == lower) {
                            keys.insert(member.key);
                            found = true;
                        }
                    if (!found)
                        return invalid("unknown modifier " + name +
                                       "; use control, option, shift or command");
                }
                // The stored form is the integer that currentValue turns back into names.
                return Value(keys.rawValue);
            }
        },
        row->kind);
}

std::optional<SettingsRegistry::UpdateError> SettingsRegistry::set(const std::string& key,
                                                                   const Value& value) {
    return set(Change{{key, value}});
}

std::optional<SettingsRegistry::UpdateError> SettingsRegistry::set(const Change& change) {
    // What the write stores, key by key in key order, over what is stored now.
    platform::Defaults::Changes writes;
    // Looks at the pending writes first, so the icon rule sees the state as it will be after the
    // write.
    auto stored = [&](const std::string& key) {
        auto it = writes.find(key);
        return it != writes.end() ? it->second : defaults_.storedObject(key);
    };
    for (auto& [key, value] : change) {
        auto checked = validate(key, value);
        // Returning here leaves the defaults untouched, since earlier keys are so far only in
        // `writes`.
        if (auto* e = std::get_if<UpdateError>(&checked)) return *e;
        writes[key] = std::get<Value>(checked);
        if (key != "showsMenuBarIcon" && key != "showsDockIcon") continue;
        // The icon rule: when neither icon would show, the menu-bar icon comes back on.
        auto menu = stored("showsMenuBarIcon");
        auto dock = stored("showsDockIcon");
        // An absent menu-bar value does not count as off, but an absent Dock value does not count
        // as on. If the menu-bar icon is stored as off and the change turns the Dock icon off,
        // `writes` gains the menu-bar icon as true. Key order matters too: showsDockIcon comes
        // before showsMenuBarIcon, so a change with Dock on and menu bar off finds the Dock icon
        // already on and keeps the menu-bar icon off.
        bool menuOff = menu && menu->asBool() == std::optional<bool>(false);
        bool dockOn = dock && dock->asBool() == std::optional<bool>(true);
        if (menuOff && !dockOn) writes["showsMenuBarIcon"] = Value(true);
    }
    // An empty change succeeds without calling the store.
    if (writes.empty() || defaults_.setValues(writes)) return std::nullopt;
    std::string keys;
    // Names the keys the caller asked for, not one that the icon rule added.
    for (auto& [key, value] : change)
        keys += (keys.empty() ? "" : ", ") + key;
    return UpdateError{UpdateError::Type::notSaved, keys, {}};
}

} // namespace pierwick
