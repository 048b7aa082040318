/*
 * Captures window pictures asynchronously and remembers the latest one under process id and window
 * number. image() posts its answer to the main loop on every path, so `done` does not run inside
 * the call; without a usable capture it hands out the remembered picture or null.
 */
#include "Pierwick/access/WindowThumbnailer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierwick {

WindowThumbnailer::WindowThumbnailer(Context context) : c_(context) {
    terminations_ = c_.workspace.observe(
        platform::Workspace::Notice::didTerminate,
        life_.guard([this](const platform::RunningApplication& app) {
            // Removes every window of the process, so a later process given the same id cannot
            // inherit its pictures.
            std::erase_if(cache_, [&](const auto& e) { return e.first.first == app.pid; });
        }));
}

WindowThumbnailer::~WindowThumbnailer() {
    c_.workspace.removeObserver(terminations_);
}

std::optional<WindowThumbnailer::PixelSize>
WindowThumbnailer::pictureSize(double frameWidth, double frameHeight, double width, double scale) {
    if (!(frameWidth > 0) || !(frameHeight > 0)) return std::nullopt;
    // A tile never enlarges the window, only the scale does. A 1600 × 1000 frame at width 400 and
    // scale 2 gives 0.25 * 2 = 0.5, so 800 × 500 pixels; a frame 200 wide keeps factor 1 * 2 and
    // becomes 400 wide.
    const double factor = std::min(1.0, width / frameWidth) * scale;
    auto pixels = [](double v) -> std::optional<int> {
        // Never turn a non-finite or too large real into an integer.
        if (!std::isfinite(v) || v >= static_cast<double>(std::numeric_limits<int>::max()))
            return std::nullopt;
        // At least one pixel: a side that comes to 0.1 would otherwise be cut to 0.
        return std::max(1, static_cast<int>(std::trunc(std::max(v, 0.0))));
    };
    auto w = pixels(frameWidth * factor);
    auto h = pixels(frameHeight * factor);
    if (!w || !h) return std::nullopt;
    return PixelSize{*w, *h};
}

WindowThumbnailer::PictureRef WindowThumbnailer::cached(int pid, std::uint32_t number) const {
    auto it = cache_.find({pid, number});
    return it == cache_.end() ? nullptr : it->second;
}

void WindowThumbnailer::image(const WindowInfo& record, double width, std::function<void(PictureRef)> done) {
    auto fallback = [this, record, done] {
        // The cache is read now, not on the later turn, so the posted call does not need this
        // object to be alive.
        c_.loop.post([done, picture = cached(record.pid, record.id)] { done(picture); });
    };
    if (!record.captureWindow || record.isMinimized) return fallback();
    auto main = c_.screens.mainScreen();
    auto size = pictureSize(record.captureWindow->frame.width, record.captureWindow->frame.height, width,
                            main ? main->backingScaleFactor : kDefaultScale);
    if (!size) return fallback();

    platform::CaptureConfiguration configuration;
    configuration.width = size->width;
    configuration.height = size->height;
    configuration.showsCursor = false;
    configuration.ignoreShadowsSingleWindow = true;
    auto alive = life_.weak();
    const std::pair<int, std::uint32_t> key{record.pid, record.id};
    c_.capture.captureWindow(
        *record.captureWindow, configuration,
        [this, alive, key, done, poster = c_.loop.poster()](PictureRef picture, std::string) {
            poster.post([this, alive, key, done, picture] {
                // With the thumbnailer gone there is no cache to store in or fall back on, but the
                // caller still gets its answer.
                if (alive.expired()) return done(picture);
                if (picture) cache_[key] = picture;
                done(picture ? picture : cached(key.first, key.second));
            });
        });
}

// Goes by window number alone, whichever process the picture belongs to.
void WindowThumbnailer::evict(const std::set<std::uint32_t>& numbers) {
    std::erase_if(cache_, [&](const auto& e) { return numbers.count(e.first.second) > 0; });
}

} // namespace pierwick
