#pragma once
// This OS has no group-container preference functions.

#include "Platform/ContainerPreferences.h"

namespace pierwick::host {

class HostContainerPreferences final : public platform::ContainerPreferences {
public:
    bool functionsFound() const override { return false; }
};

} // namespace pierwick::host
