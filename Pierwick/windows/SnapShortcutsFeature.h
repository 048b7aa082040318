#pragma once
// The snap shortcuts as the feature controller starts and stops them.

#include "SnapShortcuts.h"

#include "Pierwick/core/ControlledFeatures.h"

namespace pierwick {

class SnapShortcutsFeature final : public ControlledFeatures::SnapShortcuts {
public:
    explicit SnapShortcutsFeature(pierwick::SnapShortcuts& shortcuts) : s_(shortcuts) {}
    bool isRunning() const override { return s_.isRunning.get(); }
    void setRunning(bool running) override { s_.isRunning.set(running); }
    void reload() override { s_.reload(); }
    void reloadIfChanged() override { s_.reloadIfChanged(); }
    void stop() override { s_.stop(); }

private:
    pierwick::SnapShortcuts& s_;
};

} // namespace pierwick
