#pragma once
// Typed readers, the frame writer and the containing-window walk over one Accessibility element.
// Every failure of the platform call, a missing value or a value of the wrong type gives an absent
// result (or an empty list); nothing here throws, logs or retries.

#include "Platform/Accessibility.h"

#include <optional>
#include <string>
#include <vector>

namespace pierwick {

class AXUIElement {
  public:
    // How many ancestors the containing-window walk examines.
    static constexpr int kMaxAncestors = 32;

    AXUIElement(platform::Accessibility& ax, platform::Element element)
        : ax_(&ax), element_(std::move(element)) {}

    const platform::Element& element() const { return element_; }
    platform::Accessibility& accessibility() const { return *ax_; }
    bool operator==(const AXUIElement& o) const { return element_ == o.element_; }

    std::optional<std::string> string(platform::AXAttribute attribute) const;
    std::optional<platform::AXRole> role() const;
    std::optional<platform::AXSubrole> subrole() const;
    // The subrole's name for a trace: "no subrole" when there is none.
    std::string subroleText() const;
    // An ordinary document window (the standard window subrole), the only kind the window features move.
    bool isStandardWindow() const { return subrole() == platform::AXSubrole::standardWindow; }
    // A number (Booleans included) taken as true when non-zero.
    std::optional<bool> boolean(platform::AXAttribute attribute) const;
    std::optional<AXUIElement> element(platform::AXAttribute attribute) const;
    // The members of an array value that are elements, in order.
    std::vector<AXUIElement> elements(platform::AXAttribute attribute) const;
    std::optional<platform::TopLeftPoint> position() const;
    std::optional<platform::Size> size() const;
    // The frame attribute in one read where the system offers it, else position and size.
    std::optional<platform::TopLeftRect> frame() const;

    // The frame whole (one request where the system takes both at once, else position then size),
    // then the position again; results are not examined.
    void setFrame(const platform::TopLeftRect& frame) const;

    // The window element that contains this one.
    std::optional<AXUIElement> window() const;
    // The window under a point in top-left coordinates.
    static std::optional<AXUIElement> window(platform::Accessibility& ax, platform::TopLeftPoint at);

  private:
    std::optional<platform::AttributeValue> copy(platform::AXAttribute attribute) const;
    std::optional<platform::AXGeometry> geometry(platform::AXAttribute attribute,
                                                 platform::AXGeometry::Kind kind) const;

    platform::Accessibility* ax_;
    platform::Element element_;
};

} // namespace pierwick
