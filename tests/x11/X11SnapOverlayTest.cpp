// The snap overlay on a real X server under one window manager (PIERWICK_WM names it; ctest runs it
// under openbox, which composites nothing, and under xfwm4 with its compositor), over a terminal
// that fills the zone, read back from the server: the overlay window's shape and the screen's pixels.
// Without a compositor the window is cut to its rounded border and the terminal shows inside it
// untouched; with one the window keeps its whole rectangle and tints the zone.

#include "X11AppFixture.h"

#include "Pierwick/ui/Accent.h"
#include "Pierwick/windows/SnapOverlayPanel.h"
#include "support/TestServices.h"

#include <xcb/shape.h>

#include <cstdlib>
#include <optional>
#include <vector>

using namespace pierwick;
using namespace pierwick::test;

namespace {

constexpr std::uint32_t kTerminal = 0x203040; // the terminal's background

std::optional<WindowManager> managerUnderTest() {
    const char* name = std::getenv("PIERWICK_WM");
    return WindowManagerSession::named(name ? name : "openbox");
}

// The window's bounding shape as rectangles in its own coordinates; absent when it is not shaped.
std::optional<std::vector<xcb_rectangle_t>> boundingShape(xcb_connection_t* c, xcb_window_t window) {
    auto* extents = xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, window), nullptr);
    const bool shaped = extents && extents->bounding_shaped;
    std::free(extents);
    if (!shaped) return std::nullopt;
    auto* r = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING),
                                             nullptr);
    if (!r) return std::nullopt;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r);
    std::vector<xcb_rectangle_t> out(rects, rects + xcb_shape_get_rectangles_rectangles_length(r));
    std::free(r);
    return out;
}

bool covers(const std::vector<xcb_rectangle_t>& shape, int x, int y) {
    for (const auto& r : shape)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}

int channelDistance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

} // namespace

class X11SnapOverlay : public X11AppTest {
  protected:
    static void SetUpTestSuite() {
        const auto manager = managerUnderTest();
        if (!manager) return;
        XDesktop::Options options;
        options.manager = *manager;
        options.xtermColours = {"#203040"};
        options.xlogo = false;
        shared_ = new XDesktop(options);
        startQt();
    }
    static void TearDownTestSuite() { endQt(); }

    void SetUp() override {
        ASSERT_TRUE(managerUnderTest()) << "PIERWICK_WM names no manager the tests know";
        X11Test::SetUp();
    }
};

TEST_F(X11SnapOverlay, WithoutACompositorOnlyTheBorderCoversTheZone) {
    const bool compositing = *managerUnderTest() == WindowManager::xfwm4Compositor;
    ASSERT_EQ(x->windowServer().composites(), compositing);
    // The terminal over the left half: the zone the overlay shows.
    const xcb_window_t term = desktop->xterms.at(0).window;
    const XDesktop::Rect half{0, 0, desktop->width() / 2, desktop->height()};
    desktop->requestFrame(term, half);
    ASSERT_TRUE(waitUntil("the terminal over the left half", [&] {
        const auto f = desktop->frame(term);
        return f && f->x == 0 && f->y == 0 && f->width > half.width - 20 && f->height > half.height - 20;
    }));

    TestServices services{sim.platform};
    SnapOverlay overlay;
    SnapOverlayPanel panel(overlay, services.get<Accent>(), x->screens(), x->windowServer());
    overlay.show({0, 0, double(half.width), double(half.height)});
    const auto window = static_cast<xcb_window_t>(panel.winId());
    const int inset = static_cast<int>(SnapOverlay::kInset);
    const int w = half.width - 2 * inset, h = half.height - 2 * inset;
    const std::uint32_t accent = panel.accentColor().rgb() & 0xFFFFFF;
    // The left border's middle and the zone's middle, on the screen.
    const int borderX = inset, middleX = inset + w / 2, middleY = inset + h / 2;
    ASSERT_TRUE(waitUntil("the overlay drawn, faded in", [&] {
        return desktop->isViewable(window) && panel.windowOpacity() == 1 &&
               desktop->pixel(borderX, middleY) != kTerminal;
    }));

    const auto shape = boundingShape(desktop->c(), window);
    if (compositing) {
        EXPECT_FALSE(shape) << "the overlay is shaped though a compositor blends it";
        EXPECT_TRUE(
            waitUntil("the zone tinted", [&] { return desktop->pixel(middleX, middleY) != kTerminal; }));
        // A light tint: the terminal shows through.
        EXPECT_LT(channelDistance(*desktop->pixel(middleX, middleY), kTerminal), 40);
        return;
    }
    ASSERT_TRUE(shape) << "without a compositor the overlay is not shaped: it hides the zone";
    struct Point {
        const char* what;
        int x, y;
        bool covered;
    };
    const Point points[] = {
        {"the middle", w / 2, h / 2, false},
        {"just inside the left border", 2, h / 2, false},
        {"just inside the top border", w / 2, 2, false},
        {"near the top-left corner, inside", 8, 8, false},
        {"the left border", 0, h / 2, true},
        {"the left border's inner line", 1, h / 2, true},
        {"the top border", w / 2, 0, true},
        {"the right border", w - 1, h / 2, true},
        {"the bottom border", w / 2, h - 1, true},
        {"the rounded-off top-left corner", 0, 0, false},
        {"the rounded-off bottom-right corner", w - 1, h - 1, false},
        {"the top-left corner's curve", 5, 5, true},
    };
    for (const auto& p : points)
        EXPECT_EQ(covers(*shape, p.x, p.y), p.covered) << p.what;
    // What shows: the terminal inside, the border in the accent colour.
    EXPECT_EQ(desktop->pixel(middleX, middleY), kTerminal);
    EXPECT_EQ(desktop->pixel(inset + 4, middleY), kTerminal);
    EXPECT_EQ(desktop->pixel(borderX, middleY), accent);
    EXPECT_EQ(desktop->pixel(middleX, inset), accent);
}
