#pragma once
// The accent colour model: one shared choice, stored under "accentColor" on every assignment.

#include "Pierwick/core/AccentChoice.h"
#include "Pierwick/core/Observable.h"
#include "Pierwick/core/UserDefaults.h"

namespace pierwick {

class Accent {
public:
    explicit Accent(UserDefaults& defaults) : defaults_(defaults), choice_(storedChoice(defaults)) {}

    static Accent& shared();

    // The choice whose raw value is stored under "accentColor"; absent, non-text or unknown gives system.
    static AccentChoice storedChoice(const UserDefaults& defaults);

    AccentChoice choice() const { return choice_.get(); }
    // Stores the choice, also when unchanged; observers hear only of a change.
    void setChoice(AccentChoice c);
    ObservableBase& choiceObservable() { return choice_; }

private:
    UserDefaults& defaults_;
    Observable<AccentChoice> choice_;
};

} // namespace pierwick
