#pragma once
// The Accessibility interface to other applications' user interfaces: elements, their attributes,
// actions and notifications. Calls block until the target answers or its messaging time-out passes.
// Results are the system's, raw: an error code and, for reads, whatever value the application gave.

#include "AXVocabulary.h"
#include "Geometry.h"
#include "Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pierwick::platform {

// The system's error codes for Accessibility calls.
enum class AXError : int {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    apiDisabled = -25211,
    noValue = -25212,
};

// A backend's reference to one user-interface object of one application.
class ElementRef {
  public:
    virtual ~ElementRef() = default;
    // True when both refer to the same object (the system's equality of elements).
    virtual bool sameAs(const ElementRef& other) const = 0;
    virtual std::size_t hash() const = 0;
};

// An Accessibility element: a shared reference with the system's identity. Default-made: none.
class Element {
  public:
    Element() = default;
    explicit Element(std::shared_ptr<const ElementRef> ref) : ref_(std::move(ref)) {}
    explicit operator bool() const { return ref_ != nullptr; }
    const ElementRef* ref() const { return ref_.get(); }
    bool operator==(const Element& o) const {
        if (!ref_ || !o.ref_) return ref_ == o.ref_;
        return ref_ == o.ref_ || ref_->sameAs(*o.ref_);
    }

  private:
    std::shared_ptr<const ElementRef> ref_;
};

// The system's boxed geometry value, tagged with its kind (point 1, size 2, rect 3, range 4).
struct AXGeometry {
    enum class Kind : int { point = 1, size = 2, rect = 3, range = 4 };
    Kind kind = Kind::point;
    double a = 0, b = 0, c = 0,
           d = 0; // point: x y; size: width height; rect: x y width height; range: location length
    bool operator==(const AXGeometry&) const = default;

    static AXGeometry point(TopLeftPoint p) { return {Kind::point, p.x, p.y}; }
    static AXGeometry size(Size s) { return {Kind::size, s.width, s.height}; }
    static AXGeometry rect(const TopLeftRect& r) { return {Kind::rect, r.x, r.y, r.width, r.height}; }
};

// One attribute value as an application hands it over: a property-list value (text, number,
// Boolean, …), an element, a boxed geometry value, a role or subrole, or an array of any of these.
class AttributeValue {
  public:
    using Array = std::vector<AttributeValue>;
    AttributeValue(Value v) : v_(std::move(v)) {}
    AttributeValue(const char* s) : v_(Value(s)) {}
    AttributeValue(Element e) : v_(std::move(e)) {}
    AttributeValue(AXGeometry g) : v_(g) {}
    AttributeValue(AXRole r) : v_(r) {}
    AttributeValue(AXSubrole r) : v_(r) {}
    AttributeValue(Array a) : v_(std::make_shared<const Array>(std::move(a))) {}

    const Value* asValue() const { return std::get_if<Value>(&v_); }
    // A Boolean or number as a Boolean (as the system reads a number object); absent otherwise.
    std::optional<bool> truth() const {
        const Value* v = asValue();
        if (!v) return std::nullopt;
        if (auto b = v->asBool()) return *b;
        if (auto n = v->asNumber()) return *n != 0;
        return std::nullopt;
    }
    const Element* asElement() const { return std::get_if<Element>(&v_); }
    const AXGeometry* asGeometry() const { return std::get_if<AXGeometry>(&v_); }
    const AXRole* asRole() const { return std::get_if<AXRole>(&v_); }
    const AXSubrole* asSubrole() const { return std::get_if<AXSubrole>(&v_); }
    const Array* asArray() const {
        auto p = std::get_if<std::shared_ptr<const Array>>(&v_);
        return p ? p->get() : nullptr;
    }

  private:
    std::variant<Value, Element, AXGeometry, AXRole, AXSubrole, std::shared_ptr<const Array>> v_;
};

class Accessibility {
  public:
    using ObserverId = std::uint64_t;
    // Called on the main loop with the element concerned and the notification.
    using NotificationHandler = std::function<void(const Element&, AXNotification)>;

    virtual ~Accessibility() = default;

    virtual Element createSystemWide() = 0;
    virtual Element createApplication(int pid) = 0;

    // A successful read may still carry no value (an attribute the application leaves empty).
    struct Copied {
        AXError error = AXError::failure;
        std::optional<AttributeValue> value;
    };
    virtual Copied copyAttributeValue(const Element& element, AXAttribute attribute) = 0;
    virtual AXError setAttributeValue(const Element& element, AXAttribute attribute,
                                      const AttributeValue& value) = 0;
    // A window's position and size together, as its frame in top-left coordinates: one request where
    // the system moves and sizes a window at once, else the position then the size (the first failure
    // returned).
    virtual AXError setFrame(const Element& window, const TopLeftRect& frame) = 0;
    virtual AXError isAttributeSettable(const Element& element, AXAttribute attribute, bool& settable) = 0;
    virtual AXError performAction(const Element& element, AXAction action) = 0;
    // How long calls to this element wait for an answer; 0 restores the default. On the system-wide
    // element it sets the default for every element.
    virtual AXError setMessagingTimeout(const Element& element, float seconds) = 0;
    // The element at a point in top-left coordinates, asked of an application or the system-wide element.
    virtual AXError copyElementAtPosition(const Element& element, float x, float y, Element& found) = 0;
    virtual AXError pid(const Element& element, int& pid) = 0;
    // The window server's number of a window element (a private call of the system).
    virtual AXError windowNumber(const Element& element, std::uint32_t& number) = 0;

    // Notifications from one application's elements.
    virtual ObserverId createObserver(int pid, NotificationHandler handler) = 0;
    virtual AXError addNotification(ObserverId observer, const Element& element,
                                    AXNotification notification) = 0;
    virtual AXError removeNotification(ObserverId observer, const Element& element,
                                       AXNotification notification) = 0;
    virtual void destroyObserver(ObserverId observer) = 0;
};

} // namespace pierwick::platform

template <> struct std::hash<pierwick::platform::Element> {
    size_t operator()(const pierwick::platform::Element& e) const noexcept {
        return e.ref() ? e.ref()->hash() : 0;
    }
};
