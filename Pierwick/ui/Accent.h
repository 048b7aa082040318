#pragma once
// The accent colour model: one shared choice, stored under "accentColor" on every assignment; a
// choice read from the store is taken without writing it back.

#include "Pierwick/core/AccentChoice.h"
#include "Pierwick/core/Observable.h"
#include "Pierwick/core/UserDefaults.h"

namespace pierwick {

class Accent {
  public:
    explicit Accent(UserDefaults& defaults) : defaults_(defaults), choice_(storedChoice(defaults)) {}

    // The choice whose raw value is stored under "accentColor"; absent, non-text or unknown gives system.
    static AccentChoice storedChoice(const UserDefaults& defaults);

    AccentChoice choice() const { return choice_.get(); }
    // Stores the choice, also when unchanged; observers hear only of a change.
    void setChoice(AccentChoice c);
    // Takes a choice read from the store: observers hear of a change, nothing is written (a write-back
    // could undo another process's newer write).
    void load(AccentChoice c) { choice_.set(c); }
    ObservableBase& choiceObservable() { return choice_; }

  private:
    UserDefaults& defaults_;
    Observable<AccentChoice> choice_;
};

} // namespace pierwick
