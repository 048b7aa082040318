#pragma once
// Observable state: a property tells its observers when it changes, and a tracking scope calls back
// once when any property it read is about to change.

#include "Platform/Lifetime.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace pierwick {

class ObservableBase;

// A subscription to an observable; it ends when this object is destroyed or reset.
class Subscription {
  public:
    Subscription() = default;
    Subscription(std::weak_ptr<void> owner, std::function<void()> cancel)
        : owner_(std::move(owner)), cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept { *this = std::move(o); }
    Subscription& operator=(Subscription&& o) noexcept {
        reset();
        owner_ = std::move(o.owner_);
        cancel_ = std::exchange(o.cancel_, nullptr);
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset() {
        if (cancel_ && !owner_.expired()) cancel_();
        cancel_ = nullptr;
    }

  private:
    std::weak_ptr<void> owner_;
    std::function<void()> cancel_;
};

namespace observation {
// One tracking scope's pending callback: fires at most once.
struct Tracker {
    std::function<void()> onChange;
    bool fired = false;
    void fire() {
        if (fired) return;
        fired = true;
        auto f = std::move(onChange);
        if (f) f();
    }
};
// The tracker of the scope running on this thread, if any.
std::shared_ptr<Tracker>& currentTracker();
} // namespace observation

// Runs `apply`; `onChange` is called once, before the change, when any observable that `apply` read
// is about to change. Returns whatever `apply` returns.
template <class F> auto withObservationTracking(F&& apply, std::function<void()> onChange) {
    auto tracker = std::make_shared<observation::Tracker>();
    tracker->onChange = std::move(onChange);
    auto previous = std::exchange(observation::currentTracker(), tracker);
    struct Restore {
        std::shared_ptr<observation::Tracker> prev;
        ~Restore() { observation::currentTracker() = std::move(prev); }
    } restore{std::move(previous)};
    return apply();
}

class ObservableBase {
  public:
    ObservableBase() = default;
    ObservableBase(const ObservableBase&) = delete;
    ObservableBase& operator=(const ObservableBase&) = delete;

    // Calls `observer` after every change, until the subscription ends.
    Subscription observe(std::function<void()> observer) {
        int id = nextId_++;
        observers_[id] = std::make_shared<std::function<void()>>(std::move(observer));
        return Subscription(life_.weak(), [this, id] { observers_.erase(id); });
    }

  protected:
    void recordRead() const {
        auto& t = observation::currentTracker();
        if (!t) return;
        // Scopes that already fired elsewhere are done with this value.
        std::erase_if(trackers_, [](const auto& k) { return k->fired; });
        trackers_.push_back(t);
    }
    void willChange() {
        auto trackers = std::move(trackers_);
        trackers_.clear();
        for (auto& t : trackers)
            t->fire();
    }
    void didChange() {
        std::vector<std::shared_ptr<std::function<void()>>> list;
        for (auto& [id, f] : observers_)
            list.push_back(f);
        for (auto& f : list)
            (*f)();
    }

  private:
    platform::Lifetime life_;
    std::map<int, std::shared_ptr<std::function<void()>>> observers_;
    // Held strongly: a scope lives until one of the values it read changes.
    mutable std::vector<std::shared_ptr<observation::Tracker>> trackers_;
    int nextId_ = 1;
};

// A value that notifies when it changes.
template <class T> class Observable : public ObservableBase {
  public:
    explicit Observable(T initial = T{}) : value_(std::move(initial)) {}

    const T& get() const {
        recordRead();
        return value_;
    }
    // Stores `v`; observers hear of it only when it differs from the value held.
    void set(T v) {
        if (v == value_) return;
        willChange();
        value_ = std::move(v);
        didChange();
    }
    // Stores `v` and notifies on every assignment.
    void assignNotifying(T v) {
        willChange();
        value_ = std::move(v);
        didChange();
    }
    // Changes the value in place and notifies without comparing.
    template <class F> void mutate(F&& f) {
        willChange();
        f(value_);
        didChange();
    }
    // Sets the value without telling anyone (initial loads).
    void setSilently(T v) { value_ = std::move(v); }

  private:
    T value_;
};

} // namespace pierwick
