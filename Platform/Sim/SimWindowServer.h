#pragma once
// The simulated window server: every application's windows, front to back, and the Spaces.
// The Accessibility tree and the screen capture of the simulated desktop read the same windows.

#include "Platform/AXVocabulary.h"
#include "Platform/WindowServer.h"

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace pierwick::sim {

class SimDesktop;

struct SimWindow {
    int pid = 0;
    std::string title;
    platform::TopLeftRect frame;
    bool minimized = false;
    int layer = 0;
    // The Spaces holding the window; empty when added: the current Space of the first display.
    std::vector<std::uint64_t> spaces;
    platform::AXSubrole subrole = platform::AXSubrole::standardWindow;
    // False for a window the application keeps out of its Accessibility tree.
    bool inAccessibility = true;
    std::uint32_t number = 0; // given by addWindow when 0
};

class SimWindowServer final : public platform::WindowServer {
  public:
    explicit SimWindowServer(SimDesktop& desktop) : desktop_(desktop) {}

    std::vector<platform::WindowServerWindow> windowList(bool onScreenOnly) override;
    std::vector<platform::WindowServerWindow> windowListIncluding(std::uint32_t number) override;
    std::optional<platform::Value> copySpacesForWindows(int mask,
                                                        const std::vector<std::uint32_t>& windows) override;
    std::optional<platform::Value> copyManagedDisplaySpaces() override;
    bool composites() override { return compositing; }
    // Test-facing: whether a compositor blends translucent windows.
    bool compositing = true;

    // Test-facing: puts a window in front of the others. Returns its number.
    std::uint32_t addWindow(SimWindow window);
    void removeWindow(std::uint32_t number);
    SimWindow* window(std::uint32_t number);
    // The windows of one process (every process for pid 0), front to back.
    std::vector<SimWindow*> windows(int pid = 0);
    void raise(std::uint32_t number);
    // Shown now: not minimised, its application not hidden or gone, and on a shown Space.
    bool isOnScreen(const SimWindow& window);
    bool isOnCurrentSpace(const SimWindow& window) const;

    // The Space shown on each display.
    std::vector<std::uint64_t> currentSpaces{1};
    // Makes the private Space queries fail (absent answers).
    bool spaceQueriesFail = false;

  private:
    platform::WindowServerWindow entry(const SimWindow& window);

    SimDesktop& desktop_;
    std::list<SimWindow> windows_; // front to back
    std::unordered_map<std::uint32_t, std::list<SimWindow>::iterator> byNumber_;
    std::uint32_t nextNumber_ = 100;
};

} // namespace pierwick::sim
