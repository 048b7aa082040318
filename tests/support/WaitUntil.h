#pragma once
// Waiting in a test for what another process, thread or server does: `waitUntil` looks at a
// condition until it holds or a bounded deadline passes, and names what it waited for when it fails.
// For the app's own work use the virtual main loop instead; this is for what runs on real time.

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace pierwick::test {

// Looks at `done` until it holds, at most `seconds` of real time. Before each look it runs `pump`
// (the test's own event loop or connection, so that what it waits for can arrive), and between looks
// it waits 5 ms. On time-out the failure says "waited <seconds> s for <what>", for ASSERT_TRUE or
// EXPECT_TRUE to report.
[[nodiscard]] ::testing::AssertionResult waitUntil(const std::string& what, const std::function<bool()>& done,
                                                   double seconds = 5,
                                                   const std::function<void()>& pump = {});

} // namespace pierwick::test
