#pragma once
// The measured matrix of the window tests on one window manager: client × operation → on target,
// or off by (dx, dy, dw, dh), or left alone as the manager wants. Printed as a table, so a run on
// every manager shows at a glance where windows land wrong.

#include "XDesktop.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace pierwick::test {

class WindowMatrix {
  public:
    struct Outcome {
        bool onTarget = false;
        std::string cell;   // "ok", "+0,-20,+0,+20", "gone", or "wm keeps" (the manager's choice)
        std::string detail; // what was read, for a case off target; why, for the manager's choice
    };

    WindowMatrix(std::string manager, std::string keys)
        : manager_(std::move(manager)), keys_(std::move(keys)) {}

    // `got` against `target`: the place exactly, the size within one `increment` below it.
    static Outcome compare(const std::optional<XDesktop::Rect>& got, const XDesktop::Rect& target,
                           int widthIncrement, int heightIncrement);
    static std::string text(const XDesktop::Rect& r);
    // A case the manager itself decides against (not a fault of the app).
    static Outcome managerChoice(const std::string& why) { return {true, "wm keeps", why}; }

    void record(const std::string& client, const std::string& operation, const Outcome& outcome);
    void print(std::ostream& out) const;

  private:
    std::string manager_, keys_;
    std::vector<std::string> clients_, operations_;
    std::map<std::pair<std::string, std::string>, Outcome> cells_;
};

} // namespace pierwick::test
