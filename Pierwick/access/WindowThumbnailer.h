#pragma once
// Small pictures of other applications' windows, captured at the size a preview tile needs, and the
// last picture of each window, shown while the window cannot be captured (minimised, no capture
// handle, a failed capture). Pictures are kept per process and window number; an application that
// quits takes its pictures with it.

#include "Pierwick/access/WindowInfo.h"
#include "Platform/Lifetime.h"

#include "Platform/MainLoop.h"
#include "Platform/Picture.h"
#include "Platform/ScreenCapture.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace pierwick {

class WindowThumbnailer {
  public:
    using PictureRef = std::shared_ptr<const platform::Picture>;
    // Scale used when no main screen is known.
    static constexpr double kDefaultScale = 2;

    struct Context {
        platform::ScreenCapture& capture;
        platform::Screens& screens;
        platform::Workspace& workspace;
        platform::MainLoop& loop;
    };
    struct PixelSize {
        int width = 0;
        int height = 0;
        bool operator==(const PixelSize&) const = default;
    };

    explicit WindowThumbnailer(Context context);
    ~WindowThumbnailer();

    // The picture size for a window frame of `frameWidth` × `frameHeight` points at tile width `width`
    // and backing scale `scale`; absent when the frame is empty or the size cannot be a pixel count.
    static std::optional<PixelSize> pictureSize(double frameWidth, double frameHeight, double width,
                                                double scale);

    // A new picture of the window, else its cached one, else null; `done` runs on the main loop.
    void image(const WindowInfo& record, double width, std::function<void(PictureRef)> done);
    // Forgets the pictures of these window numbers.
    void evict(const std::set<std::uint32_t>& numbers);
    PictureRef cached(int pid, std::uint32_t number) const;
    std::size_t cacheSize() const { return cache_.size(); }

  private:
    Context c_;
    std::map<std::pair<int, std::uint32_t>, PictureRef> cache_;
    platform::Workspace::ObserverId terminations_ = 0;
    platform::Lifetime life_;
};

} // namespace pierwick
