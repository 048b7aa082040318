/*
 * Answers capture requests from the simulated window server, in two stages for pictures.
 * captureWindow queues a request, and drawNext takes one per main-loop turn, checks it and draws a
 * plain-coloured picture. The answer then follows after captureDelay. Content listings skip the
 * queue: they are built during the call and only their delivery is delayed.
 */
#include "SimScreenCapture.h"

#include "SimDesktop.h"

#include <algorithm>
#include <cstring>

namespace pierwick::sim {

using namespace platform;

bool SimScreenCapture::preflightAccess() {
    const auto& p = desktop_.permissions;
    // A test can set the preflight answer apart from the real permission; without one, both agree.
    return p.screenRecordingPreflight.value_or(p.screenRecording);
}

bool SimScreenCapture::requestAccess() {
    ++accessRequests;
    auto& p = desktop_.permissions;
    if (p.screenRecordingGrantedOnRequest) p.screenRecording = true;
    return p.screenRecording;
}

void SimScreenCapture::getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                           ContentHandler done) {
    ++contentRequests;
    std::shared_ptr<ShareableContent> content;
    std::string error = contentError;
    if (error.empty() && !desktop_.permissions.screenRecording)
        error = "The user declined TCCs for application, window, display capture";
    if (error.empty()) {
        // The list is a snapshot taken at the request: windows that change during the delay are
        // still reported as they were.
        content = std::make_shared<ShareableContent>();
        for (SimWindow* w : desktop_.windowServer.windows()) {
            bool shown = desktop_.windowServer.isOnScreen(*w);
            if (onScreenWindowsOnly && !shown) continue;
            SimApp* app = desktop_.app(w->pid);
            ShareableWindow s;
            s.windowID = w->number;
            s.frame = w->frame;
            if (!w->title.empty()) s.title = w->title;
            s.windowLayer = w->layer;
            s.isOnScreen = shown;
            s.owningApplication = ShareableApplication{app->pid, app->bundleIdentifier, app->name};
            content->windows.push_back(std::move(s));
        }
    }
    if (contentDelay < 0) return;
    desktop_.loop().after(contentDelay, [done = std::move(done), content, error] { done(content, error); });
}

std::uint32_t SimScreenCapture::colourOf(std::uint32_t windowNumber) {
    // The multiplier is odd, so window numbers below 2^24 all get different colours. Window 1
    // gives 0xff3779b1, with the top byte fixed at full opacity.
    return 0xff000000u | ((windowNumber * 2654435761u) & 0x00ffffffu);
}

void SimScreenCapture::captureWindow(const ShareableWindow& window, const CaptureConfiguration& configuration,
                                     PictureHandler done) {
    captures.push_back(configuration);
    requests_.push_back({window, configuration, std::move(done)});
    // A size of 1 means the queue was empty, so no turn is pending and one must be started.
    // Otherwise drawNext continues the chain; posting here as well would draw more than one
    // picture per turn.
    if (requests_.size() == 1) drawLater();
}

void SimScreenCapture::drawLater() {
    desktop_.loop().post(life_.guard([this] { drawNext(); }));
}

void SimScreenCapture::drawNext() {
    auto [window, configuration, done] = std::move(requests_.front());
    requests_.pop_front();
    if (!requests_.empty()) drawLater();
    std::shared_ptr<Picture> picture;
    std::string error = captureError;
    // Permission and window are checked when drawing, so losing either while the request waits in
    // the queue fails it.
    if (error.empty() && !desktop_.permissions.screenRecording) error = "The user declined TCCs";
    if (error.empty() && !desktop_.windowServer.window(window.windowID))
        error = "The window is no longer available";
    if (error.empty() && (configuration.width <= 0 || configuration.height <= 0))
        error = "Invalid configuration";
    if (error.empty()) {
        picture = std::make_shared<Picture>();
        picture->width = configuration.width;
        picture->height = configuration.height;
        std::uint32_t c = colourOf(window.windowID);
        const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(c & 0xff),
                                       static_cast<std::uint8_t>((c >> 8) & 0xff),
                                       static_cast<std::uint8_t>((c >> 16) & 0xff), 0xff};
        auto& rgba = picture->rgba;
        // Widening before multiplying keeps large sizes from overflowing int. Both dimensions are
        // positive here, so there is room for the first pixel.
        rgba.resize(static_cast<std::size_t>(configuration.width) * configuration.height * 4);
        // One pixel, then the filled part copied onto the rest: a window's worth costs a few copies.
        std::memcpy(rgba.data(), pixel, 4);
        // The filled part doubles each time and the last copy is cut to fit: a 3 by 2 picture has
        // 24 bytes, filled by copies of 4, 8 and 8.
        for (std::size_t filled = 4; filled < rgba.size(); filled *= 2)
            std::memcpy(rgba.data() + filled, rgba.data(), std::min(filled, rgba.size() - filled));
        ++picturesDrawn;
    }
    // With a negative delay the picture has still been drawn and counted; only the handler is
    // dropped.
    if (captureDelay < 0) return;
    desktop_.loop().after(captureDelay, [done = std::move(done), picture, error] { done(picture, error); });
}

} // namespace pierwick::sim
