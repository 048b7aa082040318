#pragma once
// Container preferences of the simulated desktop; whether the functions are found is up to the test.

#include "Platform/ContainerPreferences.h"

namespace pierwick::sim {

class SimContainerPreferences final : public platform::ContainerPreferences {
public:
    bool functionsFound() const override { return found; }
    bool found = true;
};

} // namespace pierwick::sim
