#pragma once
// The first-run guide's window controller, held by the feature controller while the window is
// open. show() brings the open window forward (its page unchanged) or makes a new one on the
// welcome page; every close stores hasCompletedOnboarding, lets the window go, then runs onClose.

#include "OnboardingView.h"

#include "Pierwick/core/ControlledFeatures.h"
#include "Platform/Lifetime.h"

#include "Platform/Bundle.h"
#include "Platform/MainLoop.h"
#include "Platform/Workspace.h"

#include <memory>
#include <optional>

namespace pierwick {

class Accent;

class OnboardingWindowController final : public ControlledFeatures::Onboarding {
  public:
    struct Context {
        OnboardingGuide::Context guide;
        Accent& accent;
        platform::MainLoop& loop;
        const platform::Bundle& bundle; // the welcome page's icon
    };

    // With the shared models of the current services.
    OnboardingWindowController();
    explicit OnboardingWindowController(Context context);
    ~OnboardingWindowController() override;

    void show() override;
    // Closes the window when one is open.
    void close();
    // The open window, or none.
    OnboardingView* window() const { return window_; }

  private:
    static Context sharedContext();
    void windowWillClose();

    Context c_;
    OnboardingView* window_ = nullptr;
    platform::Lifetime life_;
};

} // namespace pierwick
