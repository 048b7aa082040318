/*
 * Follows the Dock's selection through an Accessibility observer and turns it into one hovered
 * item. Notifications enter at handleNotification; a selection change rereads the list and ends in
 * setHoveredItem, the single place that stores the item and reports it. Attaching needs a running
 * Dock with an item list, and fails quietly otherwise. A separate launch watch outlives each
 * attachment, so a relaunched Dock is picked up after a delay.
 */
#include "DockObserver.h"

#include "Pierwick/access/AXUIElement.h"

#include "Platform/DockControl.h"

namespace pierwick {

using platform::DockControl;

DockObserver::~DockObserver() {
    // Going away is no hover change.
    onHoverChange = nullptr;
    onMenuOpened = nullptr;
    // This clears the hovered item through detach, which would call onHoverChange if it were still
    // set.
    stop();
}

DockObserver::Orientation DockObserver::orientation(platform::Defaults& defaults) {
    auto value = defaults.value(DockControl::kDomain, "orientation");
    const std::string* text = value ? value->asString() : nullptr;
    if (text && *text == "left") return Orientation::left;
    if (text && *text == "right") return Orientation::right;
    // A missing, non-text or unknown value counts as the bottom.
    return Orientation::bottom;
}

void DockObserver::attach() {
    std::optional<platform::RunningApplication> dock;
    for (auto& app : c_.workspace.runningApplications())
        if (app.bundleIdentifier == DockControl::kBundleIdentifier) {
            dock = app;
            break;
        }
    if (!dock) return;
    auto& ax = c_.accessibility;
    AXUIElement application(ax, ax.createApplication(dock->pid));
    // Attribute reads wait for the Dock's answer on the main thread, so the wait is kept to half a
    // second.
    ax.setMessagingTimeout(application.element(), static_cast<float>(kMessagingTimeout));
    std::optional<AXUIElement> list;
    for (auto& child : application.elements(platform::AXAttribute::children))
        if (child.role() == platform::AXRole::list) {
            list = child;
            break;
        }
    if (!list) return;
    auto weak = life_.weak();
    auto observer =
        ax.createObserver(dock->pid, [this, weak](const platform::Element&, platform::AXNotification name) {
            // The callback holds a bare this, so the token is checked before the object is
            // touched.
            if (!weak.expired()) handleNotification(name);
        });
    if (observer == 0) return;
    ax.addNotification(observer, list->element(), platform::AXNotification::selectedChildrenChanged);
    ax.addNotification(observer, application.element(), platform::AXNotification::menuOpened);
    // The old observer goes only once its replacement exists; an earlier return leaves the present
    // attachment as it was.
    if (observer_) detach();
    observer_ = observer;
    dockList_ = list->element();
}

void DockObserver::handleNotification(platform::AXNotification name) {
    if (name == platform::AXNotification::menuOpened) {
        if (onMenuOpened) onMenuOpened();
        return;
    }
    updateHoveredItem();
}

void DockObserver::updateHoveredItem() {
    if (!dockList_) return setHoveredItem(std::nullopt);
    auto& ax = c_.accessibility;
    auto selection = AXUIElement(ax, dockList_).elements(platform::AXAttribute::selectedChildren);
    if (selection.empty()) return setHoveredItem(std::nullopt);
    const AXUIElement& element = selection.front();
    auto position = element.position();
    auto size = element.size();
    // An item without a frame is treated as no item at all, whereas a missing URL or title below
    // still yields one.
    if (!position || !size) return setHoveredItem(std::nullopt);
    DockItem item;
    item.element = element.element();
    auto url = ax.copyAttributeValue(element.element(), platform::AXAttribute::url);
    if (url.error == platform::AXError::success && url.value && url.value->asValue())
        if (auto text = url.value->asValue()->asString())
            item.bundleURL = DockItem::standardizedFileURL(*text);
    item.title = element.string(platform::AXAttribute::title).value_or("");
    item.isApplication = element.subrole() == platform::AXSubrole::applicationDockItem;
    item.frame = platform::TopLeftRect::make(*position, *size);
    setHoveredItem(std::move(item));
}

void DockObserver::setHoveredItem(std::optional<DockItem> item) {
    // Equality is by element alone, so a repeated report of the same item keeps the title and
    // frame first stored.
    if (sameItem(hoveredItem_, item)) return;
    hoveredItem_ = std::move(item);
    // Called after the store, so a listener that reads hoveredItem() sees the new value.
    if (onHoverChange) onHoverChange(hoveredItem_);
}

void DockObserver::detach() {
    if (observer_) c_.accessibility.destroyObserver(*observer_);
    observer_.reset();
    dockList_ = platform::Element();
    // Cleared last, so a listener told of the change already finds isAttached() false.
    setHoveredItem(std::nullopt);
}

void DockObserver::start() {
    if (isAttached()) return;
    attach();
    // When an earlier start found no Dock, this can run again with a watch in place; removing it
    // keeps launches from being handled twice.
    if (relaunchObserver_) c_.workspace.removeObserver(*relaunchObserver_);
    relaunchObserver_ = c_.workspace.observe(
        platform::Workspace::Notice::didLaunch, life_.guard([this](const platform::RunningApplication& app) {
            if (app.bundleIdentifier != DockControl::kBundleIdentifier) return;
            detach();
            // Another launch within the delay restarts the wait: launches at 0 and 0.6 seconds
            // lead to one attach at 1.6.
            if (reattach_) c_.loop.cancel(*reattach_);
            reattach_ = c_.loop.after(kRelaunchDelay, life_.guard([this] {
                reattach_.reset();
                attach();
            }));
        }));
}

void DockObserver::stop() {
    detach();
    if (reattach_) c_.loop.cancel(*reattach_);
    reattach_.reset();
    if (relaunchObserver_) c_.workspace.removeObserver(*relaunchObserver_);
    relaunchObserver_.reset();
}

} // namespace pierwick
