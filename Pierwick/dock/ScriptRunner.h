#pragma once
// The one executor of scripts to the music players: every script runs on one serial queue, one at
// a time, wrapped in a two-second time-out; script objects are kept by source so each text is
// compiled once per run. Coalesced scripts keep only the newest source per key while one waits.

#include "Platform/MainLoop.h"
#include "Platform/Scripting.h"
#include "Platform/SerialQueue.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pierwick {

class ScriptRunner {
  public:
    static constexpr const char* kQueueLabel = "com.quillmoor.pierwick.applescript";

    ScriptRunner(platform::Scripting& scripting, platform::SerialQueue& queue, platform::MainLoop& mainLoop);

    // The source as it is executed: inside a two-second time-out block.
    static std::string wrapped(const std::string& source);

    // Runs on the queue only: the reply, or nothing when no script object could be made or it failed.
    std::optional<platform::Value> execute(const std::string& source);

    // Queues one execution; the reply is dropped.
    void run(std::string source);
    // Queues an execution unless one for `key` is still waiting; the waiting one runs the newest source.
    void runCoalesced(std::string source, std::string key);
    // Runs the script on the queue and hands `done` the parsed reply on the main loop (nothing when
    // the script gave no reply or the parse gave nothing).
    template <class T>
    void run(std::string source, std::function<std::optional<T>(const platform::Value&)> parse,
             std::function<void(std::optional<T>)> done) {
        auto state = state_;
        state_->queue.async(
            [state, source = std::move(source), parse = std::move(parse), done = std::move(done)]() mutable {
                std::optional<T> result;
                if (auto reply = state->execute(source)) result = parse(*reply);
                state->mainLoop.post([done = std::move(done), result = std::move(result)]() mutable {
                    done(std::move(result));
                });
            });
    }

  private:
    // Shared with queued work, which may run after the runner is gone.
    struct State {
        platform::Scripting& scripting;
        platform::SerialQueue& queue;
        platform::MainLoopPoster mainLoop; // answers come back from the queue's thread
        std::map<std::string, std::shared_ptr<platform::Scripting::Script>> compiled; // queue only
        std::mutex pendingLock;
        std::map<std::string, std::string> pending; // under pendingLock

        std::optional<platform::Value> execute(const std::string& source);
    };
    std::shared_ptr<State> state_;
};

} // namespace pierwick
