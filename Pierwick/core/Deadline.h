#pragma once
// A time limit around an asynchronous operation: the caller hears exactly once, with the
// operation's value or error, or with Exceeded when the limit passes first. The limit runs on the
// main loop's timers (a monotonic clock); a late outcome of the operation is dropped.

#include "Platform/MainLoop.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>

namespace pierwick {

class Deadline {
  public:
    struct Exceeded {
        double seconds = 0;
        bool operator==(const Exceeded&) const = default;
    };
    // What an operation yields: its value or an error text.
    template <class T> using Outcome = std::variant<T, std::string>;
    // What the caller hears.
    template <class T> using Result = std::variant<T, std::string, Exceeded>;
    // The operation starts its work and calls `finish` once, from any thread.
    template <class T> using Operation = std::function<void(std::function<void(Outcome<T>)> finish)>;

    // Runs `operation` with a limit of `seconds`; `done` runs on the main loop.
    template <class T>
    static void run(platform::MainLoop& loop, double seconds, Operation<T> operation,
                    std::function<void(Result<T>)> done) {
        struct Once {
            std::mutex lock;
            bool decided = false;
            bool claim() {
                std::lock_guard guard(lock);
                return !std::exchange(decided, true);
            }
        };
        auto once = std::make_shared<Once>();
        auto shared = std::make_shared<std::function<void(Result<T>)>>(std::move(done));
        loop.after(seconds, [once, shared, seconds] {
            if (once->claim()) (*shared)(Exceeded{seconds});
        });
        operation([poster = loop.poster(), once, shared](Outcome<T> outcome) {
            if (!once->claim()) return;
            poster.post([shared, outcome = std::move(outcome)]() mutable {
                if (auto* v = std::get_if<T>(&outcome))
                    (*shared)(std::move(*v));
                else
                    (*shared)(std::get<std::string>(std::move(outcome)));
            });
        });
    }
};

} // namespace pierwick
