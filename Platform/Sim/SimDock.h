#pragma once
// The simulated Dock's side of Dock-tile plug-ins: it loads a plug-in bundle's library with dlopen,
// makes the plug-in with the services of the Dock's process, hands it a tile and records what the
// plug-in draws on it.

#include "Platform/DockTilePlugIn.h"

#include <optional>
#include <string>
#include <vector>

namespace pierwick::sim {

class SimDock {
  public:
    // A tile that keeps its content view and every redisplay.
    class Tile final : public platform::DockTile {
      public:
        double width() const override { return size; }
        double height() const override { return size; }
        bool hasContentView() const override { return content.has_value(); }
        void setContentView(const std::optional<ImageView>& view) override { content = view; }
        void display() override { drawn.push_back(content ? content->picturePath : std::string()); }

        double size = 128;
        std::optional<ImageView> content;
        // The picture of each redisplay, in order; empty: the application's own icon.
        std::vector<std::string> drawn;
    };

    explicit SimDock(const platform::DockTilePlugIn::Environment& environment) : environment_(environment) {}
    ~SimDock();
    SimDock(const SimDock&) = delete;
    SimDock& operator=(const SimDock&) = delete;

    // Loads ".../Name.docktileplugin" (its library Contents/MacOS/Name) and makes the plug-in.
    // False, with the reason in lastError(), when the library or its entry points are missing.
    bool load(const std::string& plugInBundlePath);
    // Hands the plug-in the tile, or detaches it with none.
    void attach() { plugIn_->setDockTile(&tile); }
    void detach() { plugIn_->setDockTile(nullptr); }
    // Disposes of the plug-in and unloads its library.
    void unload();

    const std::string& lastError() const { return error_; }
    Tile tile;

  private:
    platform::DockTilePlugIn::Environment environment_;
    void* library_ = nullptr;
    platform::DockTilePlugIn* plugIn_ = nullptr;
    platform::DockTilePlugIn::DestroyFunction destroy_ = nullptr;
    std::string error_;
};

} // namespace pierwick::sim
