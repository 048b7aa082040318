#pragma once
// The simulated effective appearance; a test switches it between light and dark.

#include "Platform/Appearance.h"
#include "Platform/MainLoop.h"

#include <map>
#include <memory>

namespace pierwick::sim {

class SimAppearance final : public platform::Appearance {
  public:
    explicit SimAppearance(platform::MainLoop& loop) : loop_(loop) {}

    bool isDark() override { return dark_; }
    ObserverId observe(std::function<void()> handler) override {
        ObserverId id = nextId_++;
        observers_[id] = std::make_shared<std::function<void()>>(std::move(handler));
        return id;
    }
    void removeObserver(ObserverId id) override { observers_.erase(id); }

    // Test-facing: observers hear of a change on the loop.
    void setDark(bool dark) {
        if (dark == dark_) return;
        dark_ = dark;
        for (auto& [id, h] : observers_) {
            std::weak_ptr<std::function<void()>> weak = h;
            loop_.post([weak] {
                if (auto f = weak.lock()) (*f)();
            });
        }
    }

  private:
    platform::MainLoop& loop_;
    bool dark_ = false;
    std::map<ObserverId, std::shared_ptr<std::function<void()>>> observers_;
    ObserverId nextId_ = 1;
};

} // namespace pierwick::sim
