/*
 * Collects how each client's window landed after each operation and prints the results as a table.
 * compare turns a measured frame and its target into an outcome, record files it under client and
 * operation, and print lays out clients as rows and operations as columns, with the details of the
 * misses underneath.
 */
#include "WindowMatrix.h"

#include <algorithm>
#include <iomanip>

namespace pierwick::test {

namespace {
std::string signedText(int v) {
    return (v > 0 ? "+" : "") + std::to_string(v);
}

// Keeps the order of first appearance, which becomes the order of rows and columns; the map of
// cells would sort them by name.
void remember(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}
} // namespace

std::string WindowMatrix::text(const XDesktop::Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

WindowMatrix::Outcome WindowMatrix::compare(const std::optional<XDesktop::Rect>& got,
                                            const XDesktop::Rect& target, int widthIncrement,
                                            int heightIncrement) {
    if (!got) return {false, "gone", "the window is gone"};
    // The place must match exactly, but a window that resizes in steps may fall short by less than
    // one step. With a width increment of 10, 705 for a target of 708 passes, while 698 or 709
    // doesn't. An increment of 0 or 1 allows no difference.
    const int dx = got->x - target.x, dy = got->y - target.y;
    const int dw = got->width - target.width, dh = got->height - target.height;
    const bool on = dx == 0 && dy == 0 && dw <= 0 && dw > -std::max(widthIncrement, 1) && dh <= 0 &&
                    dh > -std::max(heightIncrement, 1);
    if (on) return {true, "ok", ""};
    return {false, signedText(dx) + "," + signedText(dy) + "," + signedText(dw) + "," + signedText(dh),
            "at " + text(*got) + ", target " + text(target)};
}

void WindowMatrix::record(const std::string& client, const std::string& operation, const Outcome& outcome) {
    remember(clients_, client);
    remember(operations_, operation);
    // Recording the same pair again replaces the earlier outcome.
    cells_[{client, operation}] = outcome;
}

void WindowMatrix::print(std::ostream& out) const {
    out << "\nwindow matrix on " << manager_ << " (arrow keys with " << keys_
        << "): the visible frame against the target, off by (dx,dy,dw,dh)\n";
    // One width serves all the operation columns: the longest cell or heading, and at least 6.
    std::size_t width = 6;
    for (const auto& [key, outcome] : cells_)
        width = std::max(width, outcome.cell.size());
    for (const auto& o : operations_)
        width = std::max(width, o.size());
    out << "| " << std::left << std::setw(10) << manager_ << " |";
    for (const auto& o : operations_)
        out << " " << std::setw(static_cast<int>(width)) << o << " |";
    out << "\n";
    for (const auto& c : clients_) {
        out << "| " << std::setw(10) << c << " |";
        for (const auto& o : operations_) {
            auto it = cells_.find({c, o});
            // A dash marks a pair that was never recorded, as opposed to one that failed.
            out << " " << std::setw(static_cast<int>(width)) << (it == cells_.end() ? "-" : it->second.cell)
                << " |";
        }
        out << "\n";
    }
    // Outcomes that hit the target have an empty detail, so just the misses are explained here.
    for (const auto& [key, outcome] : cells_)
        if (!outcome.detail.empty())
            out << "  " << manager_ << " " << key.first << " " << key.second << ": " << outcome.detail
                << "\n";
    out << std::flush;
}

} // namespace pierwick::test
