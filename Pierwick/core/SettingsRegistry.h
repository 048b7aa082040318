#pragma once
// The command line's table of settings: key, group, description and kind, with the reading,
// parsing, validation and writing rules of each kind. Works on the defaults directly.

#include "UserDefaults.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pierwick {

class SettingsRegistry {
  public:
    struct Number {
        double minimum, maximum;
    };
    struct Choice {
        std::span<const std::string_view> options;
    };
    struct Bool {};
    struct Modifiers {};
    using Kind = std::variant<Number, Choice, Bool, Modifiers>;

    struct Setting {
        std::string_view key, group, description;
        Kind kind;
    };

    struct UpdateError {
        enum class Type { unknown, invalid, notSaved };
        Type type;
        std::string key;
        std::string reason;
        std::string description() const;
    };

    // Reads and writes `defaults` (the app's domain; nothing needs to be registered).
    explicit SettingsRegistry(UserDefaults& defaults) : defaults_(defaults) {}

    // The rows in the command line's order, made on first use without allocating.
    static std::span<const Setting> all();
    static const Setting* setting(std::string_view key);
    // The bounds of a number setting, where the settings window's sliders take theirs from; throws
    // std::out_of_range for a key that is not a number setting.
    static const Number& range(const std::string& key);

    platform::Value currentValue(const Setting& setting) const;
    platform::ValueDict describe(const Setting& setting) const;
    std::vector<platform::ValueDict> describeAll() const;

    // Command-line text to a value of the setting's kind; null where a number or flag did not parse.
    static platform::Value parseCLIValue(const std::string& text, const Setting& setting);
    static std::optional<bool> parseBool(const platform::Value& value);
    static std::optional<double> parseNumber(const platform::Value& value);
    // Splits at commas, drops empty pieces and trims blanks (not line breaks) from each.
    static std::vector<std::string> splitModifierNames(const std::string& text);

    // The value that writing `value` to `key` would store, or why it is refused. Writes nothing.
    std::variant<platform::Value, UpdateError> validate(const std::string& key,
                                                        const platform::Value& value) const;
    // Validates, writes, then applies the icon rule. Returns the error and writes nothing on failure.
    std::optional<UpdateError> set(const std::string& key, const platform::Value& value);
    // The same for several keys as one write: each value is validated, the keys are taken in key
    // order with the icon rule after each, and everything is stored at once, or nothing is.
    using Change = std::map<std::string, platform::Value>;
    std::optional<UpdateError> set(const Change& change);

  private:
    UserDefaults& defaults_;
};

} // namespace pierwick
