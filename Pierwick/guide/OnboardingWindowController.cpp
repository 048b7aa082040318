/*
 * Owns at most one OnboardingView through a raw pointer, where null means that no guide is open.
 * show() creates and wires the view; its onFinish and this class's close() both lead to the view's
 * own close, which comes back through onClosed to windowWillClose(). That method drops the view
 * and tells the owner, while the destructor cuts the callback first and deletes the view itself.
 */
#include "OnboardingWindowController.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/ui/WindowFront.h"
#include "Pierwick/updates/Updater.h"

#include <QGuiApplication>
#include <QScreen>

namespace pierwick {

OnboardingWindowController::Context OnboardingWindowController::sharedContext() {
    Services& s = Services::current();
    auto& p = s.platform();
    return {.guide = {.preferences = s.preferences(),
                      .accessibility = s.get<AccessibilityMonitor>(),
                      .screenRecording = ScreenRecordingPermission::shared(),
                      .updater = s.get<Updater>(),
                      .workspace = p.workspace,
                      .processes = p.processes},
            .accent = s.get<Accent>(),
            .loop = p.mainLoop,
            .bundle = p.bundle};
}

OnboardingWindowController::OnboardingWindowController() : OnboardingWindowController(sharedContext()) {}

OnboardingWindowController::OnboardingWindowController(Context context) : c_(context) {}

OnboardingWindowController::~OnboardingWindowController() {
    if (!window_) return;
    // Gone with its window open: the window goes too, without running onClose.
    window_->onClosed = nullptr;
    // Closing before the delete still lets the view end its guide.
    window_->close();
    delete window_;
}

void OnboardingWindowController::show() {
    if (!window_) {
        auto* view = new OnboardingView(c_.guide, c_.loop, c_.accent, c_.bundle.iconFilePath());
        view->onFinish = life_.guard([this] { close(); });
        view->onClosed = life_.guard([this] { windowWillClose(); });
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            // A 520 × 540 view in an area of 1440 × 900 at the origin has the centre (719, 449)
            // and lands at (459, 179).
            view->move(area.center() - QPoint(view->width() / 2, view->height() / 2));
        }
        window_ = view;
    }
    c_.guide.workspace.activateSelf();
    WindowFront::bring(*window_);
}

void OnboardingWindowController::close() {
    if (window_) window_->close();
}

// Called from a callback that the view itself holds, so the view is left to deleteLater() and not
// destroyed while that callback runs.
void OnboardingWindowController::windowWillClose() {
    // The guide has stored hasCompletedOnboarding and ended its watches by now.
    if (window_) window_->deleteLater();
    // Cleared before onClose, so a show() from there makes a new window.
    window_ = nullptr;
    if (onClose) onClose();
}

} // namespace pierwick
