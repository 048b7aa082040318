// The run's shared services: asking for one that nobody provided ends the program at once and names
// the type, in every build type (no assert that NDEBUG removes).

#include "Pierwick/core/Services.h"
#include "Pierwick/access/HotkeyCenter.h"
#include "support/SimPlatform.h"

#include <gtest/gtest.h>

using namespace pierwick;

namespace {

TEST(ServicesDeathTest, AServiceNobodyProvidedEndsTheProgramNamingItsType) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::SimPlatform sim;
    Services services(sim.platform);
    EXPECT_DEATH(services.get<HotkeyCenter>(),
                 "Pierwick: no service was provided for pierwick::HotkeyCenter\n");
}

} // namespace
