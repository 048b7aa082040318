// Work that other threads hand back to the main loop while the loop goes away. Built with
// AddressSanitizer (see tests.cmake): a late answer that reached a destroyed loop would be a
// reported use after free, not a silent one.

#include "Pierwick/core/Deadline.h"
#include "Pierwick/dock/ScriptRunner.h"
#include "Platform/Host/HostMainLoop.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <thread>

using namespace pierwick;

namespace {

// A serial queue on a thread of its own, as the system's dispatch queues are.
class ThreadQueue final : public platform::SerialQueue {
  public:
    ThreadQueue() : thread_([this] { run(); }) {}
    // Setting done_ under the mutex keeps the worker from missing it between testing its condition
    // and going to sleep. The join then waits until work already queued has run, so whatever that
    // work uses must still exist.
    ~ThreadQueue() override {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void async(std::function<void()> work) override {
        {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return done_ || !work_.empty(); });
            // Reached with an empty queue only when done_ is set; while work remains, it is run
            // first even if the queue is being destroyed.
            if (work_.empty()) return;
            auto work = std::move(work_.front());
            work_.pop_front();
            // Work runs without the lock, so it can call async on this same queue without
            // deadlock, and other threads can add work meanwhile.
            lock.unlock();
            work();
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool done_ = false;
    // Declared last because members are constructed in this order: the thread enters run at once
    // and needs the mutex, condition, deque and flag ready.
    std::thread thread_;
};

// Scripts that answer only once the test lets them.
struct HeldScripts final : platform::Scripting {
    // Shared, so each script made can hold its own copy and wait for the same opening.
    std::shared_future<void> gate;
    struct Script final : platform::Scripting::Script {
        std::shared_future<void> gate;
        std::optional<platform::Value> execute() override {
            // Blocks the thread that executes the script until the test fulfils the promise, which
            // it does after the loop is gone.
            gate.wait();
            return platform::Value(std::string("playing"));
        }
    };
    std::shared_ptr<platform::Scripting::Script> makeScript(const std::string&) override {
        auto script = std::make_shared<Script>();
        script->gate = gate;
        return script;
    }
};

std::unique_ptr<platform::MainLoop> makeLoop(bool host) {
    if (host) return std::make_unique<host::HostMainLoop>();
    return std::make_unique<sim::VirtualMainLoop>();
}

TEST(LoopLifetime, APosterHandsWorkToItsLoopAndDropsItOnceTheLoopIsGone) {
    for (bool host : {false, true}) {
        SCOPED_TRACE(host ? "host loop" : "virtual loop");
        auto loop = makeLoop(host);
        // Taken while the loop exists but kept beyond it, since the second half of the test posts
        // through it after the reset.
        const platform::MainLoopPoster poster = loop->poster();
        bool ran = false;
        std::thread([&] { EXPECT_TRUE(poster.post([&] { ran = true; })); }).join();
        if (host) {
            auto& h = static_cast<host::HostMainLoop&>(*loop);
            // Posted after the work from the other thread, so that run gets to that work first and
            // then returns.
            h.post([&] { h.quit(0); });
            h.run();
        } else {
            static_cast<sim::VirtualMainLoop&>(*loop).runPending();
        }
        EXPECT_TRUE(ran);

        loop.reset();
        bool late = false;
        // With the loop gone, post has to report false and leave the work unrun, so a caller can
        // tell that it was dropped.
        std::thread([&] { EXPECT_FALSE(poster.post([&] { late = true; })); }).join();
        EXPECT_FALSE(late);
    }
}

TEST(LoopLifetime, AnOperationThatFinishesAfterTheLoopIsGoneIsDropped) {
    std::promise<void> open;
    std::thread worker;
    bool heard = false;
    {
        sim::VirtualMainLoop loop;
        Deadline::run<int>(
            loop, 5,
            [&](auto finish) {
                // The worker holds its own copy of finish and calls it only after the gate opens,
                // by which time the loop has been destroyed.
                worker = std::thread([finish, gate = open.get_future()]() mutable {
                    gate.wait();
                    finish(42);
                });
            },
            [&](Deadline::Result<int>) { heard = true; });
        // One of the five units of the deadline passes, so the operation is still pending, neither
        // finished nor timed out, when the loop goes away.
        loop.advance(1);
    }
    open.set_value();
    // Joining first makes sure finish has returned before heard is checked.
    worker.join();
    EXPECT_FALSE(heard);
}

TEST(LoopLifetime, AScriptAnswerAfterTheLoopIsGoneIsDropped) {
    std::promise<void> open;
    HeldScripts scripting;
    scripting.gate = open.get_future().share();
    // Declared outside the block, so it outlives the loop and the runner, and after scripting, so
    // its destructor joins the thread while the scripts' maker still exists.
    ThreadQueue queue;
    bool heard = false;
    {
        sim::VirtualMainLoop loop;
        ScriptRunner runner(scripting, queue, loop);
        runner.run<std::string>(
            "poll",
            [](const platform::Value& v) {
                return v.asString() ? std::optional(*v.asString()) : std::nullopt;
            },
            [&](std::optional<std::string>) { heard = true; });
    }
    open.set_value(); // the script answers; the queue's thread hands the answer back
    EXPECT_FALSE(heard);
}

} // namespace
