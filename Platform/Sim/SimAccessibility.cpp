/*
 * Simulates the accessibility tree over the windows and apps of a SimDesktop. Elements handed out
 * hold just a node id and a timeout; each call looks the id up in nodes_, and most then pass
 * reach, which decides whether the target would answer at all. Reads take planted failures first,
 * then fixed attributes, then live state from the desktop; writes check planted refusals, then
 * change the desktop and emit notifications. Emitted notifications are posted to the desktop's
 * loop, so handlers don't run inside the call that caused them. Attribute writes and actions on
 * known nodes are journalled, refused ones too.
 */
#include "SimAccessibility.h"

#include "SimDesktop.h"

#include <algorithm>
#include <cstdio>

namespace pierwick::sim {

using platform::AttributeValue;
using platform::AXAction;
using platform::AXAttribute;
using platform::AXError;
using platform::AXGeometry;
using platform::AXNotification;
using platform::AXRole;
using platform::Element;
using platform::Value;

namespace {

// Identity is the node id alone: two handles to one node are equal and hash alike even when their
// timeouts differ. A reference of another type never compares equal, because the cast gives null.
struct SimElementRef final : platform::ElementRef {
    SimElementRef(std::uint64_t id, float timeout) : id(id), timeout(timeout) {}
    bool sameAs(const platform::ElementRef& other) const override {
        auto o = dynamic_cast<const SimElementRef*>(&other);
        return o && o->id == id;
    }
    std::size_t hash() const override { return std::hash<std::uint64_t>()(id); }
    std::uint64_t id;
    // Mutable because elements give out their reference as const, yet setMessagingTimeout and
    // copyAttributeValue have to change it.
    mutable float timeout; // 0: the default
};

const SimElementRef* refOf(const Element& e) {
    return dynamic_cast<const SimElementRef*>(e.ref());
}

// Gives the text the journal shows for a written value. %g drops trailing zeros and keeps six
// significant digits, so a size of 800 by 600 reads 800x600 and a point (10,20), while 1234567
// would read 1.23457e+06. Strings are put in quotes but not escaped.
std::string describe(const AttributeValue& v) {
    char buf[96];
    if (auto g = v.asGeometry()) {
        if (g->kind == AXGeometry::Kind::size)
            std::snprintf(buf, sizeof buf, "%gx%g", g->a, g->b);
        else
            std::snprintf(buf, sizeof buf, "(%g,%g)", g->a, g->b);
        return buf;
    }
    if (auto e = v.asValue()) {
        if (auto b = e->asBool()) return *b ? "true" : "false";
        if (auto n = e->asNumber()) {
            std::snprintf(buf, sizeof buf, "%g", *n);
            return buf;
        }
        if (auto s = e->asString()) return "\"" + *s + "\"";
    }
    if (v.asElement()) return "<element>";
    return "<value>";
}

} // namespace

SimAccessibility::SimAccessibility(SimDesktop& desktop) : desktop_(desktop) {
    systemWideId_ = newNode(Node::Kind::systemWide);
    desktopId_ = newNode(Node::Kind::desktop);
    // The desktop node stands for the empty area behind all windows; copyElementAtPosition returns
    // it when a system-wide search meets no window. It has no live attributes besides its
    // children, so its role has to be a fixed one.
    nodes_[desktopId_].fixed.emplace(AXAttribute::role, AXRole::scrollArea);
}

// Ids come from a counter and aren't reused, so an old handle can't come to mean a newer node. A
// parent of 0 means there is none, which is how live tests it.
std::uint64_t SimAccessibility::newNode(Node::Kind kind, int pid, std::uint32_t window,
                                        std::uint64_t parent) {
    std::uint64_t id = nextId_++;
    Node& n = nodes_[id];
    n.kind = kind;
    n.pid = pid;
    n.window = window;
    n.parent = parent;
    return id;
}

// Each call makes a fresh reference with timeout 0, meaning the default applies. A timeout set on
// one handle therefore doesn't reach another handle made for the same node.
Element SimAccessibility::handle(std::uint64_t id) {
    return Element(std::make_shared<SimElementRef>(id, 0.0f));
}

// Resolves a handle to its node, or null for an empty element, a foreign reference or an unknown
// id. Nodes marked gone are still returned; turning those away is left to reach. The id is written
// only on success.
SimAccessibility::Node* SimAccessibility::node(const Element& element, std::uint64_t* id) {
    auto ref = refOf(element);
    if (!ref) return nullptr;
    auto it = nodes_.find(ref->id);
    if (it == nodes_.end()) return nullptr;
    if (id) *id = ref->id;
    return &it->second;
}

// One node per process, made on first use, so fixed attributes and registrations on it are shared
// by all later handles. The process need not exist: reach checks that on each use.
std::uint64_t SimAccessibility::applicationNode(int pid) {
    auto it = applications_.find(pid);
    if (it != applications_.end()) return it->second;
    std::uint64_t id = newNode(Node::Kind::application, pid);
    applications_[pid] = id;
    return id;
}

Element SimAccessibility::createSystemWide() {
    return handle(systemWideId_);
}
Element SimAccessibility::createApplication(int pid) {
    return handle(applicationNode(pid));
}

Element SimAccessibility::windowElement(std::uint32_t number) {
    auto it = windows_.find(number);
    return it == windows_.end() ? Element() : handle(it->second);
}

void SimAccessibility::windowAdded(const SimWindow& window) {
    // Such a window gets no node and no entry in windows_. Hit tests rely on the missing entry to
    // answer noValue for it, and windowRemoved to return early.
    if (!window.inAccessibility) return;
    std::uint64_t app = applicationNode(window.pid);
    std::uint64_t id = newNode(Node::Kind::window, window.pid, window.number, app);
    nodes_[app].children.push_back(id);
    windows_[window.number] = id;
    emit(app, AXNotification::windowCreated);
}

void SimAccessibility::windowRemoved(const SimWindow& window) {
    auto it = windows_.find(window.number);
    if (it == windows_.end()) return;
    emit(it->second, AXNotification::uiElementDestroyed);
    // The node is marked, not erased, so that handles still held by clients resolve and get
    // invalidUIElement from reach. With the node erased they would get illegalArgument instead, as
    // if they had never been valid. The window is also left in its parent's children, where live
    // and hit skip it.
    nodes_[it->second].gone = true;
    windows_.erase(it);
}

Element SimAccessibility::addElement(const Element& parent,
                                     std::map<AXAttribute, AttributeValue> attributes) {
    std::uint64_t parentId = 0;
    Node* p = node(parent, &parentId);
    if (!p) return {};
    // The new element takes its parent's pid, which puts it under the same response delay and lets
    // the same observers hear it.
    std::uint64_t id = newNode(Node::Kind::other, p->pid, 0, parentId);
    nodes_[id].fixed = std::move(attributes);
    nodes_[parentId].children.push_back(id);
    return handle(id);
}

Element SimAccessibility::addMenuBarExtra(int pid, const platform::TopLeftRect& frame) {
    if (!desktop_.app(pid)) return {};
    const Element application = handle(applicationNode(pid));
    Element bar;
    auto& fixed = nodes_[applicationNode(pid)].fixed;
    // The bar is made once per application and remembered as a fixed attribute, so a second extra
    // for the same pid becomes a sibling of the first.
    if (auto it = fixed.find(AXAttribute::extrasMenuBar); it != fixed.end() && it->second.asElement())
        bar = *it->second.asElement();
    else {
        bar = addElement(application, {{AXAttribute::role, AXRole::menuBar}});
        setAttribute(application, AXAttribute::extrasMenuBar, bar);
    }
    return addElement(bar, {{AXAttribute::role, AXRole::menuBarItem},
                            {AXAttribute::position, AXGeometry::point(frame.origin())},
                            {AXAttribute::size, AXGeometry::size(frame.size())}});
}

void SimAccessibility::setAttribute(const Element& element, AXAttribute attribute, AttributeValue value) {
    if (Node* n = node(element)) n->fixed.insert_or_assign(attribute, std::move(value));
}

// A planted failure beats both fixed and live values. noValue is special: copyAttributeValue
// reports it as success with an empty value.
void SimAccessibility::failRead(const Element& element, AXAttribute attribute, AXError error) {
    if (Node* n = node(element)) n->readFailures[attribute] = error;
}

void SimAccessibility::refuseWrite(const Element& element, AXAttribute attribute, AXError error) {
    if (Node* n = node(element)) n->writeRefusals[attribute] = error;
}

void SimAccessibility::setWindowNumber(const Element& element, std::uint32_t number) {
    if (Node* n = node(element)) n->windowNumberOverride = number;
}

// Lets writes to an attribute that writeLive doesn't handle itself be stored as a fixed value,
// which later reads return. Attributes backed by the desktop, such as a window's position, are
// handled before this set is looked at.
void SimAccessibility::makeSettable(const Element& element, AXAttribute attribute) {
    if (Node* n = node(element)) n->settable.insert(attribute);
}

// Decides whether a request gets through, in this order: permission, existence, response time. The
// system-wide and desktop nodes belong to no application, so they skip the last two checks.
// Callers that go on to live or writeLive must call this first, as those use the application
// without a null check.
AXError SimAccessibility::reach(const Element& element, Node& n) {
    if (!desktop_.permissions.accessibility) return AXError::apiDisabled;
    if (n.kind == Node::Kind::systemWide || n.kind == Node::Kind::desktop) return AXError::success;
    if (n.gone || !desktop_.app(n.pid)) return AXError::invalidUIElement;
    auto delay = responseDelay_.find(n.pid);
    if (delay == responseDelay_.end() || delay->second <= 0) return AXError::success;
    float own = refOf(element)->timeout;
    // The handle's own timeout wins over the default when it is above 0. With a delay of 2 s and
    // an own timeout of 0.5 s the call fails and adds 0.5 to blockedSeconds; with own timeout 0
    // and a default of 6 s it succeeds. A delay equal to the limit still succeeds. Nothing really
    // sleeps: the time a caller would have been blocked is just added up, and only for failed
    // calls.
    double limit = own > 0 ? own : defaultTimeout_;
    if (delay->second <= limit) return AXError::success;
    blockedSeconds += limit;
    return AXError::cannotComplete;
}

std::string SimAccessibility::written(const std::string& who, AXAttribute attribute,
                                      const std::string& value) {
    return who + " " + std::string(platform::axName(attribute)) + "=" + value;
}

std::string SimAccessibility::performed(const std::string& who, AXAction action) {
    return who + " " + std::string(platform::axName(action));
}

// Names a node in the journal. Windows and applications go by window number and pid, which a test
// knows beforehand; other nodes have only their node id.
std::string SimAccessibility::who(std::uint64_t id, const Node& n) const {
    switch (n.kind) {
    case Node::Kind::application:
        return "app " + std::to_string(n.pid);
    case Node::Kind::window:
        return "window " + std::to_string(n.window);
    default:
        return "element " + std::to_string(id);
    }
}

// Computes an attribute from the desktop's present state, so nothing is cached and a moved or
// renamed window reads correctly at once. An empty result comes with an error: noValue when the
// attribute exists but has nothing to give, attributeUnsupported when the node has no such
// attribute.
std::optional<AttributeValue> SimAccessibility::live(std::uint64_t id, Node& n, AXAttribute attribute,
                                                     AXError& error) {
    error = AXError::success;
    auto childList = [&] {
        AttributeValue::Array out;
        for (auto c : n.children)
            if (!nodes_[c].gone) out.emplace_back(handle(c));
        return out;
    };
    // Parent and children come from the node links and work for every kind of node. A node without
    // a parent falls through to attributeUnsupported.
    if (attribute == AXAttribute::parent && n.parent) return AttributeValue(handle(n.parent));
    if (attribute == AXAttribute::children) return AttributeValue(childList());
    if (n.kind == Node::Kind::application) {
        // Not null here, because reach has already turned away nodes whose application is gone.
        SimApp* app = desktop_.app(n.pid);
        if (attribute == AXAttribute::role) return AttributeValue(AXRole::application);
        if (attribute == AXAttribute::title) return AttributeValue(Value(app->name));
        if (attribute == AXAttribute::frontmost) return AttributeValue(Value(app->active));
        if (attribute == AXAttribute::hidden) return AttributeValue(Value(app->hidden));
        if (attribute == AXAttribute::windows) {
            // Windows on a Space that is not shown are not in the tree; minimised ones are.
            AttributeValue::Array out;
            for (SimWindow* w : desktop_.windowServer.windows(n.pid)) {
                auto it = windows_.find(w->number);
                if (it != windows_.end() && (w->minimized || desktop_.windowServer.isOnCurrentSpace(*w)))
                    out.emplace_back(handle(it->second));
            }
            return AttributeValue(std::move(out));
        }
        if (attribute == AXAttribute::focusedWindow || attribute == AXAttribute::mainWindow) {
            auto f = focusedWindow_.find(n.pid);
            std::uint32_t number = f != focusedWindow_.end() ? f->second : 0;
            // The main window is always searched for, while the focused window uses the one
            // remembered from a focusedWindow write and searches only when none was. The search
            // takes the first window in the window server's list that is not minimised and has a
            // node: with 5 minimised and 7 and 9 open, in that order, it gives 7. A number left at
            // 0 means none was found.
            if (attribute == AXAttribute::mainWindow || !number) {
                auto list = desktop_.windowServer.windows(n.pid);
                number = 0;
                for (SimWindow* w : list)
                    if (!w->minimized && windows_.count(w->number)) {
                        number = w->number;
                        break;
                    }
            }
            auto it = windows_.find(number);
            if (it == windows_.end()) {
                error = AXError::noValue;
                return std::nullopt;
            }
            return AttributeValue(handle(it->second));
        }
    }
    if (n.kind == Node::Kind::window) {
        SimWindow* w = desktop_.windowServer.window(n.window);
        if (!w) {
            error = AXError::invalidUIElement;
            return std::nullopt;
        }
        if (attribute == AXAttribute::role) return AttributeValue(AXRole::window);
        if (attribute == AXAttribute::subrole) return AttributeValue(w->subrole);
        if (attribute == AXAttribute::title) return AttributeValue(Value(w->title));
        if (attribute == AXAttribute::position) return AttributeValue(AXGeometry::point(w->frame.origin()));
        if (attribute == AXAttribute::size) return AttributeValue(AXGeometry::size(w->frame.size()));
        if (attribute == AXAttribute::minimized) return AttributeValue(Value(w->minimized));
        if (attribute == AXAttribute::main) {
            auto list = desktop_.windowServer.windows(n.pid);
            return AttributeValue(Value(!list.empty() && list.front() == w));
        }
    }
    error = AXError::attributeUnsupported;
    return std::nullopt;
}

// The order of the steps sets the precedence: a planted failure hides a fixed value, and a fixed
// value hides the live one. Fixing a title on a window element thus overrides the window's real
// title until the attribute is set again.
platform::Accessibility::Copied SimAccessibility::copyAttributeValue(const Element& element,
                                                                     AXAttribute attribute) {
    std::uint64_t id = 0;
    Node* n = node(element, &id);
    if (!n) return {AXError::illegalArgument, std::nullopt};
    if (AXError e = reach(element, *n); e != AXError::success) return {e, std::nullopt};
    if (auto f = n->readFailures.find(attribute); f != n->readFailures.end()) {
        if (f->second == AXError::noValue) return {AXError::success, std::nullopt};
        return {f->second, std::nullopt};
    }
    if (auto v = n->fixed.find(attribute); v != n->fixed.end()) return {AXError::success, v->second};
    AXError error;
    auto value = live(id, *n, attribute, error);
    // Elements handed out wait as long as the element they were read from.
    if (value) {
        // Handles made by live start with timeout 0, so the timeout has to be copied over here, to
        // a single element or to each member of an array. Otherwise a client that set a short
        // timeout on an application would wait the default time on its windows.
        float timeout = refOf(element)->timeout;
        auto adopt = [&](const AttributeValue& v) {
            if (auto e = v.asElement())
                if (auto r = refOf(*e)) r->timeout = timeout;
        };
        adopt(*value);
        if (auto arr = value->asArray())
            for (auto& m : *arr)
                adopt(m);
    }
    return {error, std::move(value)};
}

// Applies a write that reach and the planted refusals have let through. A value of the wrong type
// gives illegalArgument and changes nothing. Attributes known to windows and applications change
// the desktop itself, so the window server and later reads see the result.
AXError SimAccessibility::writeLive(std::uint64_t id, Node& n, AXAttribute attribute,
                                    const AttributeValue& value) {
    auto geometry = value.asGeometry();
    if (n.kind == Node::Kind::window) {
        SimWindow* w = desktop_.windowServer.window(n.window);
        if (!w) return AXError::invalidUIElement;
        if (attribute == AXAttribute::position) {
            // Points and sizes share the fields a and b, so the kind must be checked; otherwise a
            // size written as a position would move the window.
            if (!geometry || geometry->kind != AXGeometry::Kind::point) return AXError::illegalArgument;
            w->frame.x = geometry->a;
            w->frame.y = geometry->b;
            emit(id, AXNotification::moved);
            return AXError::success;
        }
        if (attribute == AXAttribute::size) {
            if (!geometry || geometry->kind != AXGeometry::Kind::size) return AXError::illegalArgument;
            w->frame.width = geometry->a;
            w->frame.height = geometry->b;
            emit(id, AXNotification::resized);
            return AXError::success;
        }
        if (attribute == AXAttribute::minimized || attribute == AXAttribute::main) {
            auto b = value.truth();
            if (!b) return AXError::illegalArgument;
            if (attribute == AXAttribute::minimized) {
                // Only a real change is announced: minimising a window that is already minimised
                // succeeds silently.
                if (w->minimized != *b) {
                    w->minimized = *b;
                    emit(id, *b ? AXNotification::windowMiniaturized : AXNotification::windowDeminiaturized);
                }
            } else if (*b) {
                // Writing true raises the window, and the change is announced on the parent, the
                // application node. Writing false succeeds but does nothing, since a window stops
                // being main only when another takes its place.
                desktop_.windowServer.raise(n.window);
                emit(nodes_[id].parent, AXNotification::mainWindowChanged);
            }
            return AXError::success;
        }
    }
    if (n.kind == Node::Kind::application) {
        SimApp* app = desktop_.app(n.pid);
        if (attribute == AXAttribute::frontmost) {
            auto b = value.truth();
            if (!b) return AXError::illegalArgument;
            if (*b) {
                // Every app is made inactive before this one is activated, which keeps at most one
                // active. Writing false is accepted without effect.
                for (SimApp* other : desktop_.runningApps())
                    other->active = false;
                app->active = true;
            }
            return AXError::success;
        }
        if (attribute == AXAttribute::focusedWindow) {
            Node* target = value.asElement() ? node(*value.asElement()) : nullptr;
            // The focused window must be a window node of the same application; an element inside
            // a window, or another app's window, is refused. Its number is stored, not the node,
            // and live looks the number up again on each read.
            if (!target || target->kind != Node::Kind::window || target->pid != n.pid)
                return AXError::illegalArgument;
            focusedWindow_[n.pid] = target->window;
            emit(id, AXNotification::focusedWindowChanged);
            return AXError::success;
        }
    }
    if (n.settable.count(attribute)) {
        n.fixed.insert_or_assign(attribute, value);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError SimAccessibility::setFrame(const Element& window, const platform::TopLeftRect& frame) {
    // The system has no write of both: position, then size.
    const AXError moved = setAttributeValue(window, AXAttribute::position, AXGeometry::point(frame.origin()));
    // The size is tried even when the position was refused, so a frame can be half applied and the
    // journal gets two entries for a valid element. When both fail, the position's error is the
    // one returned.
    const AXError sized = setAttributeValue(window, AXAttribute::size, AXGeometry::size(frame.size()));
    return moved != AXError::success ? moved : sized;
}

AXError SimAccessibility::setAttributeValue(const Element& element, AXAttribute attribute,
                                            const AttributeValue& value) {
    std::uint64_t id = 0;
    Node* n = node(element, &id);
    if (!n) return AXError::illegalArgument;
    AXError result = reach(element, *n);
    if (result == AXError::success) {
        auto refusal = n->writeRefusals.find(attribute);
        result = refusal != n->writeRefusals.end() ? refusal->second : writeLive(id, *n, attribute, value);
    }
    // Written after the attempt, so the entry can say how it ended. Moving window 12 to (10,20)
    // gives "window 12 ", the attribute's name and "=(10,20)", with " refused" added on any error,
    // including those from reach. An unknown element returns earlier and leaves no entry.
    journal.push_back(written(who(id, *n), attribute, describe(value)) +
                      (result == AXError::success ? "" : " refused"));
    return result;
}

AXError SimAccessibility::isAttributeSettable(const Element& element, AXAttribute attribute, bool& settable) {
    Node* n = node(element);
    if (!n) return AXError::illegalArgument;
    if (AXError e = reach(element, *n); e != AXError::success) return e;
    static const std::set<AXAttribute> windowAttributes{AXAttribute::position, AXAttribute::size,
                                                        AXAttribute::minimized, AXAttribute::main};
    static const std::set<AXAttribute> appAttributes{AXAttribute::frontmost, AXAttribute::focusedWindow};
    // A planted refusal overrides everything else, so the answer agrees with what a write would
    // do. The two sets must list the attributes writeLive handles for windows and applications;
    // one added there needs adding here too. On an error the caller's variable is left untouched.
    settable = !n->writeRefusals.count(attribute) &&
               (n->settable.count(attribute) ||
                (n->kind == Node::Kind::window && windowAttributes.count(attribute)) ||
                (n->kind == Node::Kind::application && appAttributes.count(attribute)));
    return AXError::success;
}

AXError SimAccessibility::performAction(const Element& element, AXAction action) {
    std::uint64_t id = 0;
    Node* n = node(element, &id);
    if (!n) return AXError::illegalArgument;
    AXError result = reach(element, *n);
    if (result == AXError::success) {
        if (n->kind == Node::Kind::window && action == AXAction::raise)
            desktop_.windowServer.raise(n->window);
        else if (n->kind != Node::Kind::window || action != AXAction::press)
            result = AXError::actionUnsupported;
    }
    journal.push_back(performed(who(id, *n), action) + (result == AXError::success ? "" : " refused"));
    return result;
}

// On the system-wide element this sets the default for every handle without a timeout of its own,
// and 0 puts it back to 6 seconds. On any other element it changes that handle only, and 0 makes
// it follow the default again. No reach check is made, so it works without permission and on
// elements that are gone.
AXError SimAccessibility::setMessagingTimeout(const Element& element, float seconds) {
    std::uint64_t id = 0;
    Node* n = node(element, &id);
    if (!n || seconds < 0) return AXError::illegalArgument;
    if (n->kind == Node::Kind::systemWide)
        defaultTimeout_ = seconds > 0 ? seconds : 6.0f;
    else
        refOf(element)->timeout = seconds;
    return AXError::success;
}

// Looks at fixed position and size only, in the same coordinates as the point, not relative to the
// parent. A child lacking either is skipped with all its descendants. The first matching child in
// order of adding wins, and its later siblings aren't tried.
std::uint64_t SimAccessibility::hit(std::uint64_t id, double x, double y) {
    // The deepest descendant whose own frame holds the point.
    for (auto c : nodes_[id].children) {
        Node& child = nodes_[c];
        auto p = child.fixed.find(AXAttribute::position);
        auto s = child.fixed.find(AXAttribute::size);
        if (child.gone || p == child.fixed.end() || s == child.fixed.end()) continue;
        auto pg = p->second.asGeometry();
        auto sg = s->second.asGeometry();
        // Left and top edges count as inside, right and bottom as outside: a child at x 10 with
        // width 20 holds 10 up to but not including 30, so neighbours that touch never both match.
        if (pg && sg && x >= pg->a && x < pg->a + sg->a && y >= pg->b && y < pg->b + sg->b)
            return hit(c, x, y);
    }
    return id;
}

AXError SimAccessibility::copyElementAtPosition(const Element& element, float x, float y, Element& found) {
    Node* n = node(element);
    if (!n || (n->kind != Node::Kind::systemWide && n->kind != Node::Kind::application))
        return AXError::illegalArgument;
    if (AXError e = reach(element, *n); e != AXError::success) return e;
    // 0 stands for a search across all applications, as started from the system-wide element.
    int onlyPid = n->kind == Node::Kind::application ? n->pid : 0;
    for (SimWindow* w : desktop_.windowServer.windows(onlyPid)) {
        if (!desktop_.windowServer.isOnScreen(*w)) continue;
        const auto& f = w->frame;
        if (!(x >= f.minX() && x < f.maxX() && y >= f.minY() && y < f.maxY())) continue;
        auto it = windows_.find(w->number);
        // The first on-screen window under the point settles the answer. If it has no node the
        // result is noValue, and the search doesn't go on to a window further down the list.
        if (it == windows_.end()) return AXError::noValue;
        found = handle(hit(it->second, x, y));
        return AXError::success;
    }
    // Past the last window, a search limited to one application has found nothing, while a
    // system-wide one lands on the desktop.
    if (onlyPid) return AXError::noValue;
    found = handle(desktopId_);
    return AXError::success;
}

// Answers from the node without asking reach, so it works without permission, for a slow
// application and after the element is gone.
AXError SimAccessibility::pid(const Element& element, int& pid) {
    Node* n = node(element);
    if (!n) return AXError::illegalArgument;
    pid = n->pid;
    return AXError::success;
}

AXError SimAccessibility::windowNumber(const Element& element, std::uint32_t& number) {
    Node* n = node(element);
    if (!n) return AXError::illegalArgument;
    if (AXError e = reach(element, *n); e != AXError::success) return e;
    // A planted number comes before the kind check, so it can give a number to an element that is
    // no window, or a wrong one to a window.
    if (n->windowNumberOverride) {
        number = *n->windowNumberOverride;
        return AXError::success;
    }
    if (n->kind != Node::Kind::window) return AXError::failure;
    number = n->window;
    return AXError::success;
}

platform::Accessibility::ObserverId SimAccessibility::createObserver(int pid, NotificationHandler handler) {
    ObserverId id = nextObserver_++;
    // The handler is held by a shared pointer so that queued deliveries can keep a weak one and
    // notice when the observer has been destroyed.
    observers_[id] = Observer{pid, std::make_shared<NotificationHandler>(std::move(handler)), {}};
    return id;
}

AXError SimAccessibility::addNotification(ObserverId observer, const Element& element,
                                          AXNotification notification) {
    std::uint64_t id = 0;
    Node* n = node(element, &id);
    auto o = observers_.find(observer);
    // An observer serves one process, so an element of another pid is refused; emit relies on this
    // when it skips observers by pid.
    if (!n || o == observers_.end() || n->pid != o->second.pid) return AXError::illegalArgument;
    if (AXError e = reach(element, *n); e != AXError::success) return e;
    o->second.registrations.push_back({id, notification});
    return AXError::success;
}

AXError SimAccessibility::removeNotification(ObserverId observer, const Element& element,
                                             AXNotification notification) {
    std::uint64_t id = 0;
    auto o = observers_.find(observer);
    if (!node(element, &id) || o == observers_.end()) return AXError::illegalArgument;
    auto& regs = o->second.registrations;
    auto before = regs.size();
    // Registering the same pair twice stores two entries, and one removal clears both. Finding
    // none to remove is reported as notificationUnsupported.
    std::erase_if(regs,
                  [&](const Registration& r) { return r.node == id && r.notification == notification; });
    return regs.size() == before ? AXError::notificationUnsupported : AXError::success;
}

void SimAccessibility::destroyObserver(ObserverId observer) {
    // Drops the sole lasting reference to the handler, so notifications already posted but not yet
    // run find it expired and do nothing.
    observers_.erase(observer);
}

void SimAccessibility::post(const Element& element, AXNotification notification) {
    std::uint64_t id = 0;
    if (node(element, &id)) emit(id, notification);
}

void SimAccessibility::emit(std::uint64_t id, AXNotification notification) {
    // Registrations on the element itself or on its application element hear it.
    const Node& n = nodes_[id];
    auto app = applications_.find(n.pid);
    for (auto& [oid, o] : observers_) {
        if (o.pid != n.pid) continue;
        for (auto& r : o.registrations) {
            if (r.notification != notification) continue;
            if (r.node != id && (app == applications_.end() || r.node != app->second)) continue;
            // A strong pointer here would let a handler run after destroyObserver, perhaps on
            // state its owner has already torn down. The lock inside the posted work also keeps
            // the handler alive while it runs, even if it destroys its own observer.
            std::weak_ptr<NotificationHandler> handler = o.handler;
            Element target = handle(id);
            desktop_.loop().post([handler, target, notification] {
                if (auto h = handler.lock()) (*h)(target, notification);
            });
            // One delivery per observer is enough: without this stop, an observer registered on
            // both the window and its application would be called twice for one event.
            break;
        }
    }
}

} // namespace pierwick::sim
