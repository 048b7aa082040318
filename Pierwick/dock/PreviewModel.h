#pragma once
// The observable state of the Dock preview: the application shown, its windows and their pictures,
// where the Dock sits, the widget and what it shows, and the callbacks through which the views
// report the user's actions. Main thread only.

#include "CalendarEventInfo.h"
#include "DockObserver.h"
#include "NowPlayingInfo.h"
#include "NowPlayingService.h"
#include "PreviewWidget.h"

#include "Pierwick/access/WindowInfo.h"
#include "Pierwick/core/Observable.h"

#include "Platform/Picture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pierwick {

class PreviewModel {
  public:
    using Widget = PreviewWidget;
    using PictureRef = std::shared_ptr<const platform::Picture>;
    using Thumbnails = std::map<std::uint32_t, PictureRef>;

    static constexpr int kBottomColumns = 5;
    static constexpr int kSideColumns = 2;

    // Setters store equal values without telling anyone, except `windows` and `events`, which
    // notify on every assignment (assignNotifying).
    Observable<std::string> appName;
    Observable<PictureRef> appIcon; // compared by identity
    Observable<std::vector<WindowInfo>> windows;
    Observable<Thumbnails> thumbnails;
    Observable<DockObserver::Orientation> orientation{DockObserver::Orientation::bottom};
    Observable<std::optional<Widget>> widget;
    Observable<std::optional<NowPlayingInfo>> nowPlaying;
    Observable<std::vector<CalendarEventInfo>> events;
    Observable<bool> calendarAuthorized{false};

    std::function<void()> onFinish;
    std::function<void(NowPlayingService::Command)> onPlayerCommand;
    std::function<void(int)> onPlayerVolume;
    std::function<void()> onRequestCalendarAccess;

    // Tile columns: the window count (at least 1), at most 5 beside a bottom Dock and 2 beside a side Dock.
    int columns() const {
        const int cap =
            orientation.get() == DockObserver::Orientation::bottom ? kBottomColumns : kSideColumns;
        const auto count = std::max<std::size_t>(1, windows.get().size());
        return static_cast<int>(std::min<std::size_t>(cap, count));
    }
};

} // namespace pierwick
