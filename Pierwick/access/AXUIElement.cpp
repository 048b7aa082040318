/*
 * Reads typed attributes of one Accessibility element, writes a window's frame, and finds the
 * window around an element or under a point. The readers go through copy, directly or by way of
 * another reader, and then check the kind of value before unpacking it. Elements reached from here
 * are wrapped with the same Accessibility port, so walks can be chained. No attribute is cached:
 * two reads can differ if the application changes in between.
 */
#include "Pierwick/access/AXUIElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierwick {

using platform::AttributeValue;
using platform::AXAttribute;
using platform::AXError;
using platform::AXGeometry;

// The one place where a platform read error is dropped. Callers can't tell a failed call from an
// attribute the element lacks.
std::optional<AttributeValue> AXUIElement::copy(AXAttribute attribute) const {
    auto copied = ax_->copyAttributeValue(element_, attribute);
    if (copied.error != AXError::success) return std::nullopt;
    return std::move(copied.value);
}

std::optional<std::string> AXUIElement::string(AXAttribute attribute) const {
    auto v = copy(attribute);
    const platform::Value* value = v ? v->asValue() : nullptr;
    // The type test comes before asString is dereferenced, so a number or an element under this
    // attribute gives an absent result rather than a converted string.
    if (!value || !value->isString()) return std::nullopt;
    return *value->asString();
}

std::optional<platform::AXRole> AXUIElement::role() const {
    auto v = copy(AXAttribute::role);
    const platform::AXRole* role = v ? v->asRole() : nullptr;
    return role ? std::optional(*role) : std::nullopt;
}

std::optional<platform::AXSubrole> AXUIElement::subrole() const {
    auto v = copy(AXAttribute::subrole);
    const platform::AXSubrole* subrole = v ? v->asSubrole() : nullptr;
    return subrole ? std::optional(*subrole) : std::nullopt;
}

std::string AXUIElement::subroleText() const {
    auto s = subrole();
    return s ? std::string(platform::axName(*s)) : "no subrole";
}

// Absent and false are different answers: a stored 0 gives false, a 2 gives true, and a string
// gives no value. Callers should test for presence before they use the content.
std::optional<bool> AXUIElement::boolean(AXAttribute attribute) const {
    auto v = copy(attribute);
    const platform::Value* value = v ? v->asValue() : nullptr;
    if (!value) return std::nullopt;
    if (auto b = value->asBool()) return *b;
    if (auto n = value->asNumber()) return *n != 0;
    return std::nullopt;
}

std::optional<AXUIElement> AXUIElement::element(AXAttribute attribute) const {
    auto v = copy(attribute);
    // Three things must hold: the read worked, the value is an element, and that element is not
    // empty. The wrapper is therefore not built around an empty reference here.
    if (!v || !v->asElement() || !*v->asElement()) return std::nullopt;
    return AXUIElement(*ax_, *v->asElement());
}

std::vector<AXUIElement> AXUIElement::elements(AXAttribute attribute) const {
    std::vector<AXUIElement> out;
    auto v = copy(attribute);
    if (!v || !v->asArray()) return out;
    // Members of another type and empty elements are skipped, so the result can be shorter than
    // the array and its indexes need not match the array's.
    for (const AttributeValue& member : *v->asArray())
        if (auto e = member.asElement(); e && *e) out.emplace_back(*ax_, *e);
    return out;
}

// Demands the expected kind because the meaning of the fields a to d depends on it: a and b are x
// and y for a point but width and height for a size.
std::optional<AXGeometry> AXUIElement::geometry(AXAttribute attribute, AXGeometry::Kind kind) const {
    auto v = copy(attribute);
    if (!v || !v->asGeometry() || v->asGeometry()->kind != kind) return std::nullopt;
    return *v->asGeometry();
}

std::optional<platform::TopLeftPoint> AXUIElement::position() const {
    auto g = geometry(AXAttribute::position, AXGeometry::Kind::point);
    if (!g) return std::nullopt;
    return platform::TopLeftPoint{g->a, g->b};
}

std::optional<platform::Size> AXUIElement::size() const {
    auto g = geometry(AXAttribute::size, AXGeometry::Kind::size);
    if (!g) return std::nullopt;
    return platform::Size{g->a, g->b};
}

std::optional<platform::TopLeftRect> AXUIElement::frame() const {
    if (auto g = geometry(AXAttribute::frame, AXGeometry::Kind::rect))
        return platform::TopLeftRect{g->a, g->b, g->c, g->d};
    auto p = position();
    // Size is requested only once the position is known, which saves a call when the result would
    // be absent anyway. A missing half makes the whole frame absent.
    auto s = p ? size() : std::nullopt;
    if (!s) return std::nullopt;
    return platform::TopLeftRect::make(*p, *s);
}

void AXUIElement::setFrame(const platform::TopLeftRect& frame) const {
    // Position and size (position first where they are written apart, so the size fits where the
    // window goes), then position again in case the application moved the window to make the new
    // size fit.
    ax_->setFrame(element_, frame);
    ax_->setAttributeValue(element_, AXAttribute::position, AXGeometry::point(frame.origin()));
}

// Tries the cheapest answer first: the element itself, then its window attribute, then its chain
// of parents. The window attribute's element is returned without a check of its role.
std::optional<AXUIElement> AXUIElement::window() const {
    if (role() == platform::AXRole::window) return *this;
    if (auto w = element(AXAttribute::window)) return w;
    auto ancestor = element(AXAttribute::parent);
    // The bound ends the walk even if the parent links form a loop. With a limit of 32, the parent
    // is examined at count 0 and the last ancestor at count 31.
    for (int examined = 0; ancestor && examined < kMaxAncestors; ++examined) {
        if (ancestor->role() == platform::AXRole::window) return ancestor;
        ancestor = ancestor->element(AXAttribute::parent);
    }
    return std::nullopt;
}

std::optional<AXUIElement> AXUIElement::window(platform::Accessibility& ax, platform::TopLeftPoint at) {
    // The platform call takes single-precision coordinates: clamp to their range rather than
    // narrowing a value that does not fit.
    auto narrow = [](double v) {
        // Converting a double beyond float's range is undefined in C++, hence the clamp before the
        // cast: 1e39 becomes about 3.4e38, and NaN stays NaN.
        constexpr double limit = std::numeric_limits<float>::max();
        return std::isnan(v) ? std::numeric_limits<float>::quiet_NaN()
                             : static_cast<float>(std::clamp(v, -limit, limit));
    };
    platform::Element found;
    if (ax.copyElementAtPosition(ax.createSystemWide(), narrow(at.x), narrow(at.y), found) !=
            AXError::success ||
        !found)
        return std::nullopt;
    // The element at the point may be a control deep inside a window, so the member function
    // climbs from it; a hit with no window around it gives an absent result.
    return AXUIElement(ax, found).window();
}

} // namespace pierwick
