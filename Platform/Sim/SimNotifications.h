#pragma once
// Distributed notifications within one process, delivered on the main loop.

#include "Platform/DistributedNotifications.h"
#include "Platform/MainLoop.h"

#include <map>
#include <memory>
#include <vector>

namespace pierwick::sim {

class SimNotifications final : public platform::DistributedNotifications {
  public:
    explicit SimNotifications(platform::MainLoop& loop) : loop_(loop) {}

    bool post(const std::string& name) override;
    ObserverId observe(const std::string& name, std::function<void()> handler) override;
    // This centre hears everything from the start: the handler runs once on a later turn, as when a
    // centre begins to hear.
    ObserverId observeCatchingUp(const std::string& name, std::function<void()> handler) override;
    void removeObserver(ObserverId id) override;
    ObserverId observeWithUserInfo(const std::string& name,
                                   std::function<void(const platform::ValueDict&)> handler) override;
    // Posts `name` with user info, as another application's notifications carry it.
    bool post(const std::string& name, const platform::ValueDict& userInfo);

    // Every name posted so far, in order.
    const std::vector<std::string>& posted() const { return posted_; }

  private:
    struct Observer {
        std::string name;
        std::shared_ptr<std::function<void(const platform::ValueDict&)>> handler;
    };
    // Hands `userInfo` to the observer on a later turn, unless it is removed before then.
    void deliver(const Observer& observer, const platform::ValueDict& userInfo);

    platform::MainLoop& loop_;
    std::map<ObserverId, Observer> observers_;
    ObserverId nextId_ = 1;
    std::vector<std::string> posted_;
};

} // namespace pierwick::sim
