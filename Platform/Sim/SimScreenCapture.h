#pragma once
// The simulated desktop's screen capture: shareable content listed from the window server's windows
// and generated pictures of the requested pixel size, each answered on the main loop after a delay
// that a test controls, or failed on request. Access follows the desktop's Screen Recording permission.
// Pictures are drawn on the main loop, at most one per turn, so the loop keeps answering while many
// are asked for.

#include "Platform/Lifetime.h"
#include "Platform/ScreenCapture.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace pierwick::sim {

class SimDesktop;

class SimScreenCapture final : public platform::ScreenCapture {
  public:
    explicit SimScreenCapture(SimDesktop& desktop) : desktop_(desktop) {}

    bool preflightAccess() override;
    bool requestAccess() override;
    void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                             ContentHandler done) override;
    void captureWindow(const platform::ShareableWindow& window,
                       const platform::CaptureConfiguration& configuration, PictureHandler done) override;

    // Seconds until an answer; a negative delay never answers.
    double contentDelay = 0.05;
    double captureDelay = 0.02;
    // Non-empty: the next requests fail with this error.
    std::string contentError;
    std::string captureError;

    // What was asked.
    int contentRequests = 0;
    int accessRequests = 0;
    std::vector<platform::CaptureConfiguration> captures;
    int picturesDrawn = 0;

    // The colour every picture of this window is filled with.
    static std::uint32_t colourOf(std::uint32_t windowNumber);

  private:
    struct Request {
        platform::ShareableWindow window;
        platform::CaptureConfiguration configuration;
        PictureHandler done;
    };
    void drawNext();
    void drawLater();

    SimDesktop& desktop_;
    std::deque<Request> requests_;
    platform::Lifetime life_;
};

} // namespace pierwick::sim
