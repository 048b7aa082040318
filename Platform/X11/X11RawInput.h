#pragma once
// XInput2 raw events on the root window: they reach a client that selects them whatever grab is
// active (a window manager's move, another client's key grab). The server keeps one selection per
// client, window and device, so each backend states its own events here and the root window is
// selected for all of them together.

#include "X11Connection.h"

#include <map>

namespace pierwick::x11 {

class X11RawInput {
  public:
    enum class User { pointer, keys };

    explicit X11RawInput(X11Connection& x);
    ~X11RawInput();
    X11RawInput(const X11RawInput&) = delete;
    X11RawInput& operator=(const X11RawInput&) = delete;

    // The extension's major opcode (the `extension` of its events); 0 without XInput 2.2.
    std::uint8_t opcode() const { return opcode_; }
    // The raw events (XCB_INPUT_XI_EVENT_MASK_RAW_…) one user wants now; 0 for none.
    void select(User user, std::uint32_t mask);

  private:
    void apply(std::uint32_t mask);

    X11Connection& x_;
    std::uint8_t opcode_ = 0;
    std::map<User, std::uint32_t> wanted_;
    std::uint32_t selected_ = 0;
};

} // namespace pierwick::x11
