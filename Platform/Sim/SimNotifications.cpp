/*
 * Keeps observers by id and turns each post into one main-loop task per observer of that name. No
 * handler runs inside post itself, so a poster never re-enters its own observers. The three ways
 * to observe share one registration path.
 */
#include "SimNotifications.h"

namespace pierwick::sim {

bool SimNotifications::post(const std::string& name) {
    return post(name, platform::ValueDict{});
}

// Recipients are chosen now: an observer added after this call does not get the notification, even
// if the loop has not turned yet.
bool SimNotifications::post(const std::string& name, const platform::ValueDict& userInfo) {
    posted_.push_back(name);
    for (auto& [id, o] : observers_)
        if (o.name == name) deliver(o, userInfo);
    return true;
}

void SimNotifications::deliver(const Observer& observer, const platform::ValueDict& userInfo) {
    // The queued task holds the handler weakly, so removing the observer cancels deliveries still
    // waiting. Locking it keeps the handler alive through the call, even if it removes its own
    // observer.
    std::weak_ptr<std::function<void(const platform::ValueDict&)>> weak = observer.handler;
    loop_.post([weak, userInfo] {
        if (auto h = weak.lock()) (*h)(userInfo);
    });
}

platform::DistributedNotifications::ObserverId SimNotifications::observe(const std::string& name,
                                                                         std::function<void()> handler) {
    return observeWithUserInfo(name,
                               [handler = std::move(handler)](const platform::ValueDict&) { handler(); });
}

platform::DistributedNotifications::ObserverId
SimNotifications::observeCatchingUp(const std::string& name, std::function<void()> handler) {
    const ObserverId id = observe(name, std::move(handler));
    deliver(observers_.at(id), {});
    return id;
}

platform::DistributedNotifications::ObserverId
SimNotifications::observeWithUserInfo(const std::string& name,
                                      std::function<void(const platform::ValueDict&)> handler) {
    ObserverId id = nextId_++;
    observers_[id] =
        Observer{name, std::make_shared<std::function<void(const platform::ValueDict&)>>(std::move(handler))};
    return id;
}

void SimNotifications::removeObserver(ObserverId id) {
    observers_.erase(id);
}

} // namespace pierwick::sim
