#pragma once
// The Dock as an application of the simulated desktop: an Accessibility tree whose list holds the
// Dock items (title, address, kind, frame) and reports its selected child, the item the pointer
// rests on; the Dock's menu notice; its preferences (orientation, auto-hide) in the defaults domain
// "com.apple.dock"; and the private controls behind the DockControl port.

#include "Platform/Accessibility.h"
#include "Platform/Defaults.h"
#include "Platform/DockControl.h"
#include "Platform/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace pierwick::sim {

class SimDesktop;
struct SimApp;

class SimDockApp final : public platform::DockControl {
  public:
    struct Item {
        std::string title;              // empty: the item has no title attribute
        std::optional<std::string> url; // the address as the Dock gives it ("file:///Applications/Mail.app/")
        platform::AXSubrole subrole = platform::AXSubrole::applicationDockItem;
        platform::TopLeftRect frame;
    };

    explicit SimDockApp(SimDesktop& desktop) : desktop_(desktop) {}

    // The Dock's process as the workspace lists it.
    static SimApp application();
    // Builds the Dock's tree for its process `pid` (after a relaunch, for the new process).
    void start(int pid);
    int pid() const { return pid_; }

    // Adds an item at the end of the list; returns its index.
    std::size_t addItem(Item item);
    // An application's item for the bundle at `bundlePath`, with its title.
    static Item applicationItem(const std::string& title, const std::string& bundlePath,
                                platform::TopLeftRect frame);
    const std::vector<Item>& items() const { return items_; }
    platform::Element itemElement(std::size_t index) const;
    platform::Element listElement() const { return list_; }
    platform::Element applicationElement() const { return app_; }
    // The Dock moves an icon (magnification, bouncing).
    void moveItem(std::size_t index, platform::TopLeftRect frame);

    // The item the pointer rests on, or none; a change is reported as the selected children changing.
    void select(std::optional<std::size_t> index);
    std::optional<std::size_t> selected() const { return selected_; }
    // The pointer moved to `location`: the item under it becomes the selection.
    void pointerMoved(platform::TopLeftPoint location);
    // An item's context menu opens (the menu-opened notice on the Dock's application element).
    void openMenu();

    // Preferences: written to `preferences` when one is attached.
    platform::Defaults* preferences = nullptr;
    void setOrientation(const std::string& orientation);

    bool autoHideEnabled() override { return autoHide_; }
    void setAutoHideEnabled(bool enabled) override;
    void sendNotification(const std::string& name) override { notificationsSent.push_back(name); }

    // The Dock ignores auto-hide changes.
    bool ignoresAutoHideChanges = false;
    void setAutoHide(bool enabled); // as the user sets it
    int autoHideChanges = 0;        // calls of setAutoHideEnabled
    std::vector<std::string> notificationsSent;

  private:
    void build(std::size_t index);
    bool running() const;

    SimDesktop& desktop_;
    int pid_ = 0;
    platform::Element app_;
    platform::Element list_;
    std::vector<Item> items_;
    std::vector<platform::Element> elements_;
    std::optional<std::size_t> selected_;
    bool autoHide_ = false;
};

} // namespace pierwick::sim
