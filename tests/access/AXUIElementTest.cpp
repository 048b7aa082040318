/*
 * Puts attributes, failures and screens into a simulated desktop and checks what the accessibility
 * wrapper and the coordinate helpers make of them. Most tests set values directly on the simulated
 * accessibility service and read them back through the wrapper; the frame test goes the other way,
 * writing through the wrapper and reading the service's journal. The last two tests leave elements
 * aside and work on the list of screens alone. Every test gets a fresh fixture, so refused writes,
 * failed reads and withdrawn permissions do not carry over to the next one.
 */
#include "WindowScene.h"

#include "Pierwick/access/AXUIElement.h"
#include "Pierwick/access/Coordinates.h"

#include <gtest/gtest.h>

using namespace pierwick;
using namespace pierwick::platform;
using pierwick::test::WindowScene;

namespace {

// `ax` has to stay the first member: `window` and `button` are initialised from it, in the order
// of declaration.
struct AXHelpers : WindowScene {
    sim::SimAccessibility& ax = desktop.accessibility;
    AXUIElement window{ax, element(front)};
    // The button is created as a child of the front window with nothing but a role, so the tests
    // set the other attributes they want to read from it.
    AXUIElement button{ax, ax.addElement(element(front), {{AXAttribute::role, AXRole::button}})};
};

TEST_F(AXHelpers, ReadersCheckTheTypeOfWhatTheApplicationGives) {
    Element other = ax.addElement(element(front));
    // Two elements with a text and a number between them: `elements` has to drop the middle two
    // and keep the outer ones.
    auto list = AttributeValue::Array{AttributeValue(other), AttributeValue(Value("text")),
                                      AttributeValue(Value(3)), AttributeValue(element(minimised))};
    ax.setAttribute(button.element(), AXAttribute::selectedChildren, list);
    ax.setAttribute(button.element(), AXAttribute::minimized, Value(0));
    ax.setAttribute(button.element(), AXAttribute::zoomed, Value(2.5));
    ax.setAttribute(button.element(), AXAttribute::title, Value("OK"));
    ax.setAttribute(button.element(), AXAttribute::focused, Value(true));
    ax.setAttribute(button.element(), AXAttribute::closeButton, AttributeValue(other));
    ax.setAttribute(button.element(), AXAttribute::position, AXGeometry::point({3, 4}));
    // Two different errors, one for a value that is not there and one for a call that failed; the
    // table expects the readers to treat them alike.
    ax.failRead(button.element(), AXAttribute::focusedWindow, AXError::noValue);
    ax.failRead(button.element(), AXAttribute::mainWindow, AXError::cannotComplete);

    // What each of the four readers should give for one attribute. An `elementCount` of 0 stands
    // both for an empty answer and for a value that is no array.
    struct Row {
        AXAttribute attribute;
        std::optional<std::string> text;
        std::optional<bool> flag;
        bool isElement;
        size_t elementCount;
    };
    const Row rows[] = {
        {AXAttribute::title, "OK", std::nullopt, false, 0},
        {AXAttribute::minimized, std::nullopt, false, false, 0}, // a number is no text; 0 reads as false
        {AXAttribute::zoomed, std::nullopt, true, false, 0},
        {AXAttribute::focused, std::nullopt, true, false, 0},
        {AXAttribute::closeButton, std::nullopt, std::nullopt, true, 0},
        {AXAttribute::selectedChildren, std::nullopt, std::nullopt, false, 2}, // only the elements, in order
        {AXAttribute::position, std::nullopt, std::nullopt, false, 0},
        {AXAttribute::focusedWindow, std::nullopt, std::nullopt, false, 0}, // missing: absent, not false
        {AXAttribute::mainWindow, std::nullopt, std::nullopt, false, 0},
        {AXAttribute::url, std::nullopt, std::nullopt, false, 0},
    };
    // Every attribute goes through all four readers, so a row also checks that the readers of the
    // other types refuse the value. The title "OK", for instance, must not read as a flag, and the
    // point stored as position satisfies none of them.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(axName(r.attribute)));
        EXPECT_EQ(button.string(r.attribute), r.text);
        EXPECT_EQ(button.boolean(r.attribute), r.flag);
        EXPECT_EQ(button.element(r.attribute).has_value(), r.isElement);
        EXPECT_EQ(button.elements(r.attribute).size(), r.elementCount);
    }
    auto members = button.elements(AXAttribute::selectedChildren);
    EXPECT_EQ(members[0].element(), other);
    EXPECT_EQ(members[1].element(), element(minimised));
    // Roles and subroles are their own kind of value, never text.
    EXPECT_EQ(button.role(), AXRole::button);
    EXPECT_EQ(button.string(AXAttribute::role), std::nullopt);
    // The button was given no subrole, so the answer is absent rather than some default.
    EXPECT_EQ(button.subrole(), std::nullopt);
    EXPECT_EQ(window.subrole(), AXSubrole::standardWindow);
}

TEST_F(AXHelpers, PositionAndSizeNeedTheirOwnKindOfValue) {
    EXPECT_EQ(window.position(), (TopLeftPoint{100, 80}));
    EXPECT_EQ(window.size(), (Size{1000, 600}));
    // A size stored where a point belongs, and a plain number where a size belongs: neither is
    // converted, both read as absent.
    ax.setAttribute(button.element(), AXAttribute::position, AXGeometry::size({1, 2}));
    ax.setAttribute(button.element(), AXAttribute::size, Value(5));
    EXPECT_FALSE(button.position());
    EXPECT_FALSE(button.size());
    // The same read succeeded at the top of this test; without the permission it gives nothing
    // instead of an old value.
    desktop.permissions.accessibility = false;
    EXPECT_FALSE(window.position());
}

// The journal is compared as a whole, so a missing, extra or reordered write fails the test. The
// refused size must not stop the second write of the position: the window ends at (10,20) with its
// old 1000x600.
TEST_F(AXHelpers, SetFrameWritesPositionSizePositionEvenWhenTheSizeIsRefused) {
    ax.refuseWrite(window.element(), AXAttribute::size);
    window.setFrame({10, 20, 300, 200});
    const std::string w = "window " + std::to_string(front);
    const std::string position = sim::SimAccessibility::written(w, AXAttribute::position, "(10,20)");
    const std::string size = sim::SimAccessibility::written(w, AXAttribute::size, "300x200");
    EXPECT_EQ(ax.journal, (std::vector<std::string>{position, size + " refused", position}));
    EXPECT_EQ(desktop.windowServer.window(front)->frame, (TopLeftRect{10, 20, 1000, 600}));
}

TEST_F(AXHelpers, ContainingWindowWalk) {
    EXPECT_EQ(window.window(), window);
    // A button that names its window is answered without walking.
    Element orphan = ax.addElement(ax.createApplication(pid));
    // This element hangs under the application, not under the window, so walking up its parents
    // would never meet the window; only the attribute can give the answer.
    ax.setAttribute(orphan, AXAttribute::window, element(front));
    EXPECT_EQ(AXUIElement(ax, orphan).window(), window);
    EXPECT_EQ(button.window(), window);

    // Chains of plain elements under the window; unreadable roles are walked past.
    auto chain = [&](int depth) {
        // Builds `depth` elements, each the child of the one before, and returns the lowest. Its
        // window attribute is made to fail so that the parents have to be walked. With a depth of
        // 32 there are 31 plain elements between it and the window.
        Element e = element(front);
        for (int i = 0; i < depth; ++i)
            e = ax.addElement(e);
        ax.failRead(e, AXAttribute::window, AXError::attributeUnsupported);
        return AXUIElement(ax, e);
    };
    EXPECT_EQ(chain(32).window(), window); // the window is the 32nd ancestor
    EXPECT_FALSE(chain(33).window());      // the 33rd is fetched, never examined
    // The window is the direct parent here, but the failed read of the parent ends the walk with
    // no answer.
    Element lost = ax.addElement(element(front));
    ax.failRead(lost, AXAttribute::parent, AXError::cannotComplete);
    EXPECT_FALSE(AXUIElement(ax, lost).window());
}

TEST_F(AXHelpers, WindowUnderAPoint) {
    // The button now covers x 110 to 150 and y 90 to 110, so the point (120,95) falls on it, and
    // the lookup must still answer with the window around it.
    ax.setAttribute(button.element(), AXAttribute::position, AXGeometry::point({110, 90}));
    ax.setAttribute(button.element(), AXAttribute::size, AXGeometry::size({40, 20}));
    EXPECT_EQ(AXUIElement::window(ax, {120, 95}), window);
    EXPECT_EQ(AXUIElement::window(ax, {60, 70}), std::nullopt); // over the minimised window's frame: desktop
    // 1e300 is a finite double but far beyond the range of a float; such a point has to give no
    // window.
    EXPECT_EQ(AXUIElement::window(ax, {1e300, 5}), std::nullopt);
}

TEST_F(AXHelpers, FlipUsesTheFirstScreensHeight) {
    // Without screens the height counts as 0, so y becomes 0 - 50 - 300 = -350.
    desktop.screens.list.clear();
    EXPECT_EQ(Coordinates::flipped(TopLeftRect{100, 50, 400, 300}, desktop.screens),
              (BottomLeftRect{100, -350, 400, 300}));
    desktop.screens.add({0, 0, 1440, 900});
    desktop.screens.add({1440, 0, 1920, 1200});
    // The second screen is made the main one to show that the flip ignores this: 900 - 50 - 300 =
    // 550, where the main screen's height of 1200 would give 850.
    desktop.screens.mainIndex = 1;
    auto down = Coordinates::flipped(TopLeftRect{100, 50, 400, 300}, desktop.screens);
    EXPECT_EQ(down, (BottomLeftRect{100, 550, 400, 300}));
    EXPECT_EQ(Coordinates::flipped(down, desktop.screens), (TopLeftRect{100, 50, 400, 300}));
    // A rectangle with negative extent comes back standardised.
    EXPECT_EQ(Coordinates::flipped(TopLeftRect{500, 350, -400, -300}, desktop.screens),
              (BottomLeftRect{100, 550, 400, 300}));
}

TEST_F(AXHelpers, ScreenContainingAPoint) {
    desktop.screens.list.clear();
    auto left = desktop.screens.add({0, 0, 1440, 900});
    auto right = desktop.screens.add({1440, 0, 1920, 1200});
    // With the second screen as main, falling back to the main screen can be told apart from
    // simply taking the first in the list.
    desktop.screens.mainIndex = 1;
    // Gives 0 when no screen is found, which is what the last check expects once there is no main
    // screen to fall back on.
    auto at = [&](double x, double y) {
        auto s = Coordinates::screen({x, y}, desktop.screens);
        return s ? s->displayID : 0;
    };
    EXPECT_EQ(at(1440, 400), right); // shared edge belongs to the right screen
    EXPECT_EQ(at(1439.5, 400), left);
    EXPECT_EQ(at(100, 900), left);  // top edge inside
    EXPECT_EQ(at(100, 0), right);   // bottom edge outside: the main screen
    EXPECT_EQ(at(-5000, 5), right); // outside every screen: the main screen
    desktop.screens.hasMainScreen = false;
    EXPECT_EQ(at(-5000, 5), 0u);
}

} // namespace
