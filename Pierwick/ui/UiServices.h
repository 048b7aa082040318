#pragma once
// The shared services of the user interface helpers, offered to a run.

#include "Pierwick/core/Services.h"

namespace pierwick {

// The accent colour.
void provideUiServices(Services& services);

} // namespace pierwick
