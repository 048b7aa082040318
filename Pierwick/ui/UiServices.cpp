#include "Pierwick/ui/UiServices.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/ui/Accent.h"

namespace pierwick {

void provideUiServices(Services& services) {
    services.provide<Accent>([&services] {
        // The store registers accentColor's default, so it comes first.
        services.preferences();
        return std::make_unique<Accent>(services.appDefaults());
    });
}

} // namespace pierwick
