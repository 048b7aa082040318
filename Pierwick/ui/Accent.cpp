/*
 * Reads the stored accent choice, with system as the fallback, and on assignment sets the
 * observable before writing the store.
 */
#include "Pierwick/ui/Accent.h"

namespace pierwick {

AccentChoice Accent::storedChoice(const UserDefaults& defaults) {
    auto text = defaults.stringForKey(Accents::kKey);
    if (!text) return AccentChoice::system;
    return fromRaw<AccentChoice>(*text).value_or(AccentChoice::system);
}

void Accent::setChoice(AccentChoice c) {
    choice_.set(c);
    defaults_.set(Accents::kKey, std::string(rawValue(c)));
}

} // namespace pierwick
