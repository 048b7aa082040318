#include "SimNotifications.h"

namespace pierwick::sim {

bool SimNotifications::post(const std::string& name) {
    posted_.push_back(name);
    for (auto& [id, o] : observers_) {
        if (o.name != name) continue;
        std::weak_ptr<std::function<void()>> weak = o.handler;
        loop_.post([weak] {
            if (auto h = weak.lock()) (*h)();
        });
    }
    return true;
}

platform::DistributedNotifications::ObserverId SimNotifications::observe(const std::string& name,
                                                                        std::function<void()> handler) {
    ObserverId id = nextId_++;
    observers_[id] = Observer{name, std::make_shared<std::function<void()>>(std::move(handler))};
    return id;
}

void SimNotifications::removeObserver(ObserverId id) { observers_.erase(id); }

} // namespace pierwick::sim
