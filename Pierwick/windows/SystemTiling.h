#pragma once
// The system window manager's own tiling switches, read from its preference domain and kept
// current while a view watches them (the settings window warns when they compete with snapping).

#include "Pierwick/core/Observable.h"
#include "Platform/Lifetime.h"

#include "Platform/Defaults.h"
#include "Platform/MainLoop.h"
#include "Platform/Workspace.h"

#include <optional>
#include <string>

namespace pierwick {

class SystemTiling {
  public:
    static constexpr const char* kDomain = "com.apple.WindowManager";
    static constexpr const char* kSidesKey = "EnableTilingByEdgeDrag";
    static constexpr const char* kTopKey = "EnableTopTilingByEdgeDrag";
    static constexpr const char* kOptionDragKey = "EnableTilingOptionAccelerator";
    static constexpr const char* kSettingsURL =
        "x-apple.systempreferences:com.apple.Desktop-Settings.extension";
    static constexpr double kRefreshInterval = 1.0;

    struct Context {
        platform::Defaults& defaults;
        platform::MainLoop& loop;
        platform::Workspace& workspace;
    };

    // Reads the three switches once.
    explicit SystemTiling(Context context);
    ~SystemTiling();
    SystemTiling(const SystemTiling&) = delete;
    SystemTiling& operator=(const SystemTiling&) = delete;

    // Edge tiling, top-edge tiling and the Option accelerator; true when unset or not a Boolean, and
    // all false on a system without the window manager's domain (it tiles nothing of its own).
    Observable<bool> sides{true};
    Observable<bool> top{true};
    Observable<bool> optionDrag{true};

    // One more watcher: refreshes at once; the first starts a refresh every second.
    void startWatching();
    // One watcher less (never below none); at none the refresh stops.
    void stopWatching();
    // Opens the system's Desktop settings; only where the system has that pane.
    bool canOpenSettings() const { return c_.workspace.canOpenURL(kSettingsURL); }
    void openSettings();
    // Re-reads the switches; each property is assigned only when it changed.
    void refresh();

    int watchers() const { return watchers_; }
    bool isRefreshing() const { return timer_.has_value(); }

  private:
    bool readSwitch(const std::string& key);

    Context c_;
    const bool systemTiles_;
    std::optional<platform::TimerId> timer_;
    int watchers_ = 0;
    platform::Lifetime life_;
};

} // namespace pierwick
