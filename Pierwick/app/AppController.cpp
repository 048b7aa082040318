/*
 * Decides which features run and keeps that decision current. start() connects trust changes and
 * the followed preferences to applyFeatures(), which gathers the conditions once, switches the
 * features in a fixed order, updates the event tap's modifier combinations and records the outcome
 * in the defaults. The two features that take raw input are wrapped so that switching them also
 * adds or removes their tap handler. Beside this, the controller re-reads settings on notice,
 * answers the menu bar restore request, gathers volume scrolls into delayed steps and holds the
 * onboarding guide while it is open.
 */
#include "Pierwick/app/AppController.h"

#include "Pierwick/core/ModifierKeys.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/menubar/MenuBarVisibility.h"
#include "Pierwick/settings/AppIcon.h"
#include "Pierwick/ui/Accent.h"

#include <algorithm>
#include <cmath>

namespace pierwick {

using platform::Value;
using platform::ValueDict;
using Player = ControlledFeatures::NowPlaying::Player;

namespace {

// A feature on the event tap: running it registers its handler under `id` at the end of the tap's
// order (so each pass leaves the tap in the order of the pass), stopping it removes the handler.
class TapRegistration final : public SwitchableFeature {
  public:
    // `id` is kept as a bare pointer, so its text must outlive this object, as a string literal
    // does.
    TapRegistration(EventTap& tap, const char* id, std::shared_ptr<ControlledFeatures::TapFeature> feature)
        : tap_(tap), id_(id), feature_(std::move(feature)) {}

    bool shouldRun(const Conditions& now) const override { return feature_->shouldRun(now); }
    void setRunning(bool running) override {
        feature_->setRunning(running);
        if (!running) return tap_.remove(id_);
        // The tap's handler holds the feature weakly, so it does not keep it alive and answers
        // false once the feature is gone.
        std::weak_ptr<ControlledFeatures::TapFeature> weak = feature_;
        tap_.add(id_, [weak](platform::InputEvent::Type type, const platform::InputEvent& event) {
            auto feature = weak.lock();
            return feature && feature->handle(type, event);
        });
    }

  private:
    EventTap& tap_;
    const char* id_;
    std::shared_ptr<ControlledFeatures::TapFeature> feature_;
};

} // namespace

AppController::AppController(Context context, ControlledFeatures features)
    : c_(context), f_(std::move(features)), eventTap_(c_.platform.events, c_.platform.accessibilityTrust) {
    auto onTap = [this](std::shared_ptr<ControlledFeatures::TapFeature> feature,
                        const char* id) -> std::shared_ptr<SwitchableFeature> {
        // A missing feature stays null here, so the loop below leaves it out; a wrapper around
        // null would crash in shouldRun().
        if (!feature) return nullptr;
        return std::make_shared<TapRegistration>(eventTap_, id, std::move(feature));
    };
    // applyFeatures() walks this order on each pass: the Dock observer is switched before the
    // previews, and modifier drag enters the tap ahead of the Dock actions.
    const std::shared_ptr<SwitchableFeature> inOrder[] = {f_.dockObserver,
                                                          f_.previews,
                                                          f_.snapping,
                                                          f_.snapShortcuts,
                                                          onTap(f_.modifierDrag, kModifierDragHandler),
                                                          onTap(f_.dockActions, kDockActionsHandler),
                                                          f_.menuBarHider};
    for (const auto& feature : inOrder)
        if (feature) switched_.push_back(feature);
}

AppController::~AppController() {
    if (c_.accessibility.onChange) c_.accessibility.onChange = nullptr;
}

AppController& AppController::shared() {
    return Services::current().get<AppController>();
}

void AppController::applyActivationPolicy(platform::Workspace& workspace, bool showsDockIcon) {
    auto wanted = showsDockIcon ? platform::ActivationPolicy::regular : platform::ActivationPolicy::accessory;
    // Compared first, so repeating the same wish does not set the policy again.
    if (workspace.activationPolicy() != wanted) workspace.setActivationPolicy(wanted);
}

void AppController::start() {
    auto& p = c_.platform;
    p.accessibilityTrust.setSystemWideMessagingTimeout(kMessagingTimeout);
    if (f_.nowPlaying) f_.nowPlaying->startObserving();
    // A change made while the notice could not reach this app is read when it can again; a restore
    // asked for then is not made later.
    p.notifications.observeCatchingUp(Preferences::kSettingsChangedNotification,
                                      life_.guard([this] { handleSettingsChanged(); }));
    p.notifications.observe(MenuBarVisibility::kRestoreNotification,
                            life_.guard([this] { handleRestoreMenuBar(); }));
    if (f_.previews && f_.dockObserver) f_.previews->followDockObserver();
    if (f_.dockActions) {
        auto weak = life_.weak();
        // Answers false once the controller is gone, just as for a scroll that is not a volume
        // change.
        f_.dockActions->setScrollOverride([this, weak](const std::string& bundleIdentifier, double delta) {
            return !weak.expired() && handleVolumeScroll(bundleIdentifier, delta);
        });
    }
    // Set before monitoring starts, so an early report of a trust change is not lost. The explicit
    // pass below does not wait for such a report.
    c_.accessibility.onChange = life_.guard([this](bool) { applyFeatures(); });
    c_.accessibility.startBackgroundMonitoring();
    applyFeatures();
    auto& prefs = c_.preferences;
    // The values read are thrown away; reading them inside the tracked call is what ties them to
    // applyFeatures(). A preference left out here would not start a pass when it changes.
    follow(
        [&prefs] {
            prefs.previewsEnabled.get();
            prefs.snappingEnabled.get();
            prefs.snapShortcutsEnabled.get();
            prefs.modifierDragEnabled.get();
            prefs.dockActionsEnabled.get();
            prefs.menuBarHiderEnabled.get();
        },
        [this] { applyFeatures(); });
    // Other drag keys do not change which features run, so only the tap is updated, using the
    // running state remembered from the last update.
    follow([&prefs] { prefs.dragModifiers.get(); }, [this] { updateTapCombinations(modifierDragRuns_); });
    // New keys apply at once, however they were set (the settings window, or the command line).
    follow(
        [&prefs] {
            prefs.snapArrowModifiers.get();
            prefs.snapShortcuts.get();
        },
        [this] {
            if (f_.snapShortcuts) f_.snapShortcuts->reloadIfChanged();
        });
}

void AppController::stopWindowFeatures() {
    // A repeated call ends here without another pass. The flag is cleared before applyFeatures()
    // because the conditions are built from it.
    if (!windowDesktop_) return;
    windowDesktop_ = false;
    applyFeatures();
}

void AppController::handleSettingsChanged() {
    // reload() re-reads the file first, so what the command line wrote is what the store keeps.
    c_.preferences.reload();
    // This and the next two steps read from the preferences, so they have to come after the
    // reload.
    applyActivationPolicy(c_.platform.workspace, c_.preferences.showsDockIcon.get());
    c_.appIcon.applyRead(c_.appIcon.current());
    c_.accent.load(Accent::storedChoice(c_.preferences.defaults()));
}

void AppController::handleRestoreMenuBar() {
    if (!MenuBarVisibility::isSupported(c_.platform.processes, c_.platform.containerPreferences)) return;
    if (!f_.menuBarRestore) return;
    // The answer names the command line's request, so a failure reaches it rather than a guess.
    auto& defaults = c_.preferences.defaults();
    // The request was written by another process, so the defaults are synchronized before its
    // token is read.
    defaults.synchronize();
    const std::string token = defaults.stringForKey(MenuBarVisibility::kRestoreRequestKey).value_or("");
    // An empty error in the result means that the restore succeeded. A missing token is likewise
    // answered with an empty one.
    const std::string error = f_.menuBarRestore->restoreAll().value_or("");
    defaults.set(MenuBarVisibility::kRestoreResultKey, Value(ValueDict{{"token", token}, {"error", error}}));
}

void AppController::applyFeatures() {
    ++applications_;
    // One set of conditions serves the whole pass, so the features, the tap and the snapshot agree
    // with each other. setRunning() is called on each pass, even when nothing changed, so features
    // must accept being told the same thing twice.
    const SwitchableFeature::Conditions now = conditions();
    for (auto& feature : switched_)
        feature->setRunning(feature->shouldRun(now));
    updateTapCombinations(f_.modifierDrag && now.moveAndResize());
    writeSnapshot(now);
}

SwitchableFeature::Conditions AppController::conditions() const {
    return {.preferences = c_.preferences,
            .trusted = c_.accessibility.isTrusted(),
            .windowDesktop = windowDesktop_,
            .menuBarManaged =
                MenuBarVisibility::isSupported(c_.platform.processes, c_.platform.containerPreferences)};
}

void AppController::updateTapCombinations(bool modifierDragRuns) {
    modifierDragRuns_ = modifierDragRuns;
    const ModifierKeys keys = c_.preferences.dragModifiers.get();
    std::vector<platform::EventFlags> combinations;
    // When dragging does not run or no key is chosen the list stays empty, and passing it on still
    // replaces the combinations set earlier.
    if (modifierDragRuns && !keys.isEmpty()) combinations.push_back(keys.eventFlags());
    c_.platform.events.setTapModifierCombinations(combinations);
}

void AppController::writeSnapshot(const SwitchableFeature::Conditions& now) {
    // The callback is optional; without it the snapshot says false. The feature entries below come
    // from the same conditions as the switching, not from asking the features.
    const bool screenRecording = f_.screenRecordingGranted && f_.screenRecordingGranted();
    ValueDict features{
        {"previews", Value(now.previews())},
        {"dragSnapping", Value(now.dragSnapping())},
        {"keyboardSnapping", Value(now.keyboardSnapping())},
        {"moveAndResize", Value(now.moveAndResize())},
        {"dockActions", Value(now.dockActions())},
        {"menuBarHider", Value(now.menuBarHider())},
    };
    ValueDict snapshot{
        {"accessibility", Value(now.trusted)},
        {"screenRecording", Value(screenRecording)},
        {"activeFeatures", Value(std::move(features))},
    };
    c_.preferences.defaults().set(kSnapshotKey, Value(std::move(snapshot)));
}

// Each round tracks what `read` touches, applies after a change and then calls itself to track
// again. Several changes made in one turn thus lead to one apply(). The posted step has its own
// guard because the controller may go away between the notice and that later turn.
void AppController::follow(std::function<void()> read, std::function<void()> apply) {
    withObservationTracking(
        [&read] {
            read();
            return 0;
        },
        // Fires before the change: apply on a later turn, when every change of this turn is in.
        life_.guard([this, read, apply] {
            c_.platform.mainLoop.post(life_.guard([this, read, apply] {
                apply();
                follow(read, apply);
            }));
        }));
}

bool AppController::handleVolumeScroll(const std::string& bundleIdentifier, double delta) {
    if (!c_.preferences.scrollAdjustsMusicVolume.get() || !f_.nowPlaying) return false;
    Player player;
    if (bundleIdentifier == "com.apple.Music")
        player = Player::music;
    else if (bundleIdentifier == "com.spotify.client")
        player = Player::spotify;
    else
        return false;
    if (!f_.nowPlaying->isRunning(player)) return false;
    // try_emplace() inserts only when nothing is pending for this player, so `idle` is true for
    // the first scroll of a batch alone and one timer is started. Deltas 3, 2 and 2 before the
    // flush add up to 7 under that single timer, and later scrolls do not push it back.
    auto [pending, idle] = pendingVolumeDelta_.try_emplace(player, 0.0);
    pending->second += delta;
    if (!idle) return true;
    c_.platform.mainLoop.after(kVolumeFlushDelay, life_.guard([this, player] { flushVolume(player); }));
    return true;
}

void AppController::flushVolume(Player player) {
    // The gathered 7 becomes 3.5 and rounds to 4 steps; -5 becomes -2.5 and rounds to -3. A sum of
    // 30 gives 15, which the clamp below cuts to 10 and so also keeps the cast to int in range.
    double steps = std::round(pendingVolumeDelta_[player] * 0.5); // halves away from zero
    // Erasing the entry, rather than zeroing it, lets the next scroll count as the first of a new
    // batch and start its own timer.
    pendingVolumeDelta_.erase(player);
    steps = std::clamp(steps, -10.0, 10.0);
    f_.nowPlaying->adjustVolume(player, static_cast<int>(steps));
    if (auto previews = f_.previews) {
        std::weak_ptr<ControlledFeatures::Previews> weak = previews;
        // The refresh waits for a later turn and holds the previews weakly, so it is dropped if
        // they are gone by then.
        c_.platform.mainLoop.post([weak] {
            if (auto p = weak.lock()) p->refreshNowPlaying();
        });
    }
}

void AppController::showOnboarding() {
    // A guide still open is shown again instead of being made twice. Without a factory, or when it
    // returns null, nothing is shown and a later call tries again.
    if (!onboarding_) {
        if (!f_.makeOnboarding) return;
        onboarding_ = f_.makeOnboarding();
        if (!onboarding_) return;
    }
    // The guide calls this from inside its own close: let go of it on a later turn.
    onboarding_->onClose =
        life_.guard([this] { c_.platform.mainLoop.post(life_.guard([this] { onboarding_.reset(); })); });
    onboarding_->show();
}

} // namespace pierwick
