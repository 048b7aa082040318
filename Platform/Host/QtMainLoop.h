#pragma once
// The main loop over Qt's event loop: posted work, timers, descriptor watches (socket notifiers) and
// before-sleep hooks (the event dispatcher's about-to-block signal) run on the thread of the QObject
// context (the application's main thread).

#include "Platform/MainLoop.h"

#include <QObject>
#include <atomic>
#include <map>
#include <memory>

class QTimer;

namespace pierwick::host {

class QtMainLoop final : public platform::MainLoop {
  public:
    QtMainLoop();
    ~QtMainLoop() override;

    void post(std::function<void()> work) override;
    platform::TimerId after(double seconds, std::function<void()> work) override;
    platform::TimerId repeating(double interval, std::function<void()> work) override;
    void cancel(platform::TimerId id) override;
    platform::WatchId watchReadable(int fd, std::function<void()> callback) override;
    platform::WatchId beforeSleep(std::function<void()> hook) override;
    void cancelWatch(platform::WatchId id) override;
    double nowWall() const override;
    double nowMonotonic() const override;

    // From now on no posted work and no timer runs: a quit goes ahead of whatever is queued.
    // Safe to call from a signal handler.
    void halt() { halted_.store(true, std::memory_order_relaxed); }

  private:
    platform::TimerId schedule(double seconds, bool repeats, std::function<void()> work);

    std::unique_ptr<QObject> context_;
    std::map<platform::TimerId, QTimer*> timers_;
    platform::TimerId nextId_ = 1;
    std::atomic<bool> halted_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
    // Socket notifiers and the connections of hooks, each owned by its own context object; a
    // cancelled one stays silent until Qt deletes it.
    struct Watch {
        QObject* owner;
        std::shared_ptr<bool> active;
    };
    std::map<platform::WatchId, Watch> watches_;
    platform::WatchId nextWatch_ = 1;
};

} // namespace pierwick::host
