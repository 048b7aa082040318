#pragma once
// Modifier-drag: with the chosen modifier keys held, a left-button drag anywhere in a standard
// window moves it and a right-button drag resizes it from the corner nearest the press. Runs as a
// handler of the event tap; the presses, drags and releases it takes never reach the application.
// Only standard windows are moved (dialogs are not). The start and the end of each drag are traced
// under the category "modifier-drag"; nothing is traced per pointer step.

#include "Pierwick/core/ControlledFeatures.h"

#include "Platform/Ports.h"
#include "Platform/Trace.h"

#include <optional>

namespace pierwick {

class Preferences;

class ModifierDragController final : public ControlledFeatures::TapFeature {
  public:
    static constexpr double kMinWidth = 160;
    static constexpr double kMinHeight = 100;
    static constexpr float kAppMessagingTimeout = 0.5f;
    static constexpr const char* kTraceCategory = "modifier-drag";

    struct Context {
        platform::Ports<platform::Log, platform::Events, platform::Accessibility> platform;
        Preferences& preferences;
    };

    struct Session {
        enum class Mode { move, resize };
        Mode mode = Mode::move;
        platform::Element window;
        platform::TopLeftPoint startMouse;
        platform::TopLeftRect startFrame;
        bool growsFromLeft = false;
        bool growsFromTop = false;
    };

    explicit ModifierDragController(Context context);

    // The feature controller's interface; stopping ends a drag in progress.
    bool shouldRun(const Conditions& now) const override { return now.moveAndResize(); }
    void setRunning(bool running) override {
        isRunning_ = running;
        if (!running) session_.reset();
    }
    // The tap handler: true swallows the event.
    bool handle(platform::InputEvent::Type type, const platform::InputEvent& event) override;

    bool isRunning() const { return isRunning_; }
    const std::optional<Session>& session() const { return session_; }

    // The frame a resize gives for the pointer moved by (dx, dy) from the press.
    static platform::TopLeftRect resized(const Session& session, double dx, double dy);

  private:
    bool begin(bool resize, const platform::InputEvent& event);
    void applyDrag(const Session& session, platform::TopLeftPoint to);

    Context c_;
    platform::Trace trace_;
    std::optional<Session> session_;
    bool isRunning_ = false;
};

} // namespace pierwick
