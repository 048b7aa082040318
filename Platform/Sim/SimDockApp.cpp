/*
 * Models the Dock as a list of items mirrored into Accessibility elements. Items can be added
 * before the process exists; start() then builds the tree, and from there on items_ and elements_
 * run in parallel by index. Pointer moves become a selection, which updates the list's attribute
 * and posts a notice. Orientation and auto-hide go to the attached preferences.
 */
#include "SimDockApp.h"

#include "SimDesktop.h"

#include <map>

namespace pierwick::sim {

using platform::AttributeValue;
using platform::AXAttribute;
using platform::AXGeometry;
using platform::Element;
using platform::Value;

SimApp SimDockApp::application() {
    SimApp app;
    app.bundleIdentifier = platform::DockControl::kBundleIdentifier;
    app.bundlePath = "/System/Library/CoreServices/Dock.app";
    app.executablePath = app.bundlePath + "/Contents/MacOS/Dock";
    app.name = "Dock";
    app.activationPolicy = SimApp::Policy::accessory;
    return app;
}

SimDockApp::Item SimDockApp::applicationItem(const std::string& title, const std::string& bundlePath,
                                             platform::TopLeftRect frame) {
    return Item{title, "file://" + bundlePath + "/", platform::AXSubrole::applicationDockItem, frame};
}

bool SimDockApp::running() const {
    // pid_ stays set after the process ends, so the desktop is asked as well.
    return pid_ != 0 && desktop_.app(pid_) != nullptr;
}

void SimDockApp::start(int pid) {
    auto& ax = desktop_.accessibility;
    pid_ = pid;
    selected_.reset();
    app_ = ax.createApplication(pid);
    list_ = ax.addElement(app_, {{AXAttribute::role, platform::AXRole::list}});
    ax.setAttribute(list_, AXAttribute::selectedChildren, AttributeValue::Array{});
    // Items outlive a relaunch, but their elements belong to the old process; emptying the list
    // lets build() append each new element at its item's index.
    elements_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i)
        build(i);
}

void SimDockApp::build(std::size_t index) {
    const Item& item = items_[index];
    std::map<platform::AXAttribute, AttributeValue> attributes{
        {AXAttribute::role, platform::AXRole::dockItem},
        {AXAttribute::subrole, item.subrole},
        {AXAttribute::position, AXGeometry::point({item.frame.x, item.frame.y})},
        {AXAttribute::size, AXGeometry::size(item.frame.size())},
    };
    if (!item.title.empty()) attributes.emplace(AXAttribute::title, Value(item.title));
    if (item.url) attributes.emplace(AXAttribute::url, Value(*item.url));
    elements_.push_back(desktop_.accessibility.addElement(list_, std::move(attributes)));
}

std::size_t SimDockApp::addItem(Item item) {
    items_.push_back(std::move(item));
    // Before start() there is no list to hang the element on; start() builds it later.
    if (list_) build(items_.size() - 1);
    return items_.size() - 1;
}

Element SimDockApp::itemElement(std::size_t index) const {
    return index < elements_.size() ? elements_[index] : Element();
}

void SimDockApp::moveItem(std::size_t index, platform::TopLeftRect frame) {
    if (index >= items_.size()) return;
    items_[index].frame = frame;
    // Not started yet: the stored frame is enough, since build() reads it.
    if (index >= elements_.size()) return;
    desktop_.accessibility.setAttribute(elements_[index], AXAttribute::position,
                                        AXGeometry::point({frame.x, frame.y}));
    desktop_.accessibility.setAttribute(elements_[index], AXAttribute::size, AXGeometry::size(frame.size()));
}

void SimDockApp::select(std::optional<std::size_t> index) {
    if (index && *index >= elements_.size()) index.reset();
    // Staying on the same icon posts nothing, so only changes of selection are reported.
    if (index == selected_ || !running()) return;
    selected_ = index;
    AttributeValue::Array selection;
    if (index) selection.push_back(AttributeValue(elements_[*index]));
    // Set before the notice, so that an observer reading the attribute finds the new selection.
    desktop_.accessibility.setAttribute(list_, AXAttribute::selectedChildren, std::move(selection));
    desktop_.accessibility.post(list_, platform::AXNotification::selectedChildrenChanged);
}

void SimDockApp::pointerMoved(platform::TopLeftPoint p) {
    std::optional<std::size_t> under;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& f = items_[i].frame;
        // Right and bottom edges are excluded: an icon at x 100, 50 wide, takes 100 but not 150.
        // Where frames overlap, the later item wins.
        if (p.x >= f.minX() && p.x < f.maxX() && p.y >= f.minY() && p.y < f.maxY()) under = i;
    }
    select(under);
}

void SimDockApp::openMenu() {
    if (running()) desktop_.accessibility.post(app_, platform::AXNotification::menuOpened);
}

void SimDockApp::setOrientation(const std::string& orientation) {
    if (preferences) preferences->setValue(kDomain, "orientation", Value(orientation));
}

void SimDockApp::setAutoHide(bool enabled) {
    autoHide_ = enabled;
    if (preferences) preferences->setValue(kDomain, "autohide", Value(enabled));
}

void SimDockApp::setAutoHideEnabled(bool enabled) {
    ++autoHideChanges;
    // An ignored call still counts, and autoHideEnabled() keeps reporting the old value.
    if (!ignoresAutoHideChanges) setAutoHide(enabled);
}

} // namespace pierwick::sim
