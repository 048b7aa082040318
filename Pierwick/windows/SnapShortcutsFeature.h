#pragma once
// The snap shortcuts as the feature controller starts and stops them.

#include "SnapShortcuts.h"

#include "Pierwick/core/ControlledFeatures.h"

namespace pierwick {

class SnapShortcutsFeature final : public ControlledFeatures::SnapShortcuts {
  public:
    explicit SnapShortcutsFeature(pierwick::SnapShortcuts& shortcuts) : s_(shortcuts) {}
    bool shouldRun(const Conditions& now) const override { return now.keyboardSnapping(); }
    // Starting registers the keys; while they run they are not registered again.
    void setRunning(bool running) override {
        if (!running) return s_.stop();
        if (s_.isRunning.get()) return;
        s_.isRunning.set(true);
        s_.reload();
    }
    void reloadIfChanged() override {
        if (s_.isRunning.get()) s_.reloadIfChanged();
    }

  private:
    pierwick::SnapShortcuts& s_;
};

} // namespace pierwick
