#pragma once
// A run's shared services over one platform, with every folder's services offered as the app offers them.

#include "Pierwick/app/SharedServices.h"

namespace pierwick::test {

struct TestServices : Services {
    explicit TestServices(platform::Platform& platform, UpdateFramework::Factory updateFramework = {})
        : Services(platform) {
        provideSharedServices(*this, platform, platform, std::move(updateFramework));
    }
};

} // namespace pierwick::test
