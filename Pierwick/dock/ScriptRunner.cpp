/*
 * Sources go through a shared State that each queued block holds, so waiting work stays valid
 * after the runner is gone. A plain run carries its source in the block, while a coalesced one
 * leaves it in the pending map until its block starts. That map needs a lock because callers and
 * the queue both use it; the compiled map belongs to the queue alone.
 */
#include "ScriptRunner.h"

namespace pierwick {

ScriptRunner::ScriptRunner(platform::Scripting& scripting, platform::SerialQueue& queue,
                           platform::MainLoop& mainLoop)
    : state_(std::make_shared<State>(scripting, queue, mainLoop.poster())) {}

std::string ScriptRunner::wrapped(const std::string& source) {
    return "with timeout of 2 seconds\n" + source + "\nend timeout";
}

std::optional<platform::Value> ScriptRunner::execute(const std::string& source) {
    return state_->execute(source);
}

std::optional<platform::Value> ScriptRunner::State::execute(const std::string& source) {
    const std::string full = wrapped(source);
    auto found = compiled.find(full);
    std::shared_ptr<platform::Scripting::Script> script =
        found != compiled.end() ? found->second : scripting.makeScript(full);
    // Nothing is cached on failure, so the next call with this source tries again.
    if (!script) return std::nullopt;
    compiled[full] = script;
    return script->execute();
}

void ScriptRunner::run(std::string source) {
    auto state = state_;
    state_->queue.async([state, source = std::move(source)] { state->execute(source); });
}

void ScriptRunner::runCoalesced(std::string source, std::string key) {
    bool alreadyPending;
    {
        std::lock_guard lock(state_->pendingLock);
        alreadyPending = state_->pending.count(key) > 0;
        state_->pending[key] = std::move(source);
    }
    if (alreadyPending) return;
    auto state = state_;
    state_->queue.async([state, key = std::move(key)] {
        std::optional<std::string> newest;
        {
            // The entry is removed before the script executes, so a call arriving meanwhile queues
            // a new block and its source is not lost.
            std::lock_guard lock(state->pendingLock);
            if (auto it = state->pending.find(key); it != state->pending.end()) {
                newest = std::move(it->second);
                state->pending.erase(it);
            }
        }
        if (newest) state->execute(*newest);
    });
}

} // namespace pierwick
