/*
 * Turns the two presence settings into one choice and back, and mirrors the login item's state for
 * the Startup boxes. Changes to the login item pass through applyStartup, which reads the result
 * back instead of assuming success. While the page is shown, two observers refresh the same
 * mirrored values.
 */
#include "GeneralSettingsModel.h"

#include "Pierwick/core/Preferences.h"

namespace pierwick {

using AppPresence::Choice;
using platform::ActivationPolicy;

// Filled here so that the page has real values for its first display, before pageAppeared is
// called.
GeneralSettingsModel::GeneralSettingsModel(Context context) : c_(context) {
    launchState_.setSilently(c_.loginItem.current());
    needsApproval_.setSilently(c_.loginItem.needsApproval());
}

GeneralSettingsModel::~GeneralSettingsModel() {
    pageDisappeared();
}

const char* GeneralSettingsModel::title(Choice choice) {
    switch (choice) {
    case Choice::both:
        return "Dock and menu bar";
    case Choice::menuBar:
        return "Menu bar only";
    case Choice::dock:
        return "Dock only";
    }
    return "";
}

Choice GeneralSettingsModel::currentPresence() const {
    // Both values are read so that a change of either is heard.
    bool dock = c_.preferences.showsDockIcon.get();
    bool menuBar = c_.preferences.showsMenuBarIcon.get();
    // With both settings off the answer is still menuBar; the menu-bar setting matters only while
    // the Dock icon is on.
    if (!dock) return Choice::menuBar;
    return menuBar ? Choice::both : Choice::dock;
}

void GeneralSettingsModel::choosePresence(Choice choice) {
    // Choosing both stores on and on; menuBar turns the Dock setting off, and dock turns the
    // menu-bar setting off. Only menuBar needs the accessory policy, which has no Dock icon.
    c_.preferences.showsMenuBarIcon.set(choice != Choice::dock);
    c_.preferences.showsDockIcon.set(choice != Choice::menuBar);
    ActivationPolicy wanted =
        choice == Choice::menuBar ? ActivationPolicy::accessory : ActivationPolicy::regular;
    if (c_.workspace.activationPolicy() != wanted) c_.workspace.setActivationPolicy(wanted);
    if (choice == Choice::menuBar) c_.workspace.activateSelf();
}

void GeneralSettingsModel::refresh() {
    launchState_.set(c_.loginItem.current());
    needsApproval_.set(c_.loginItem.needsApproval());
}

void GeneralSettingsModel::applyStartup(const LoginItem::State& state) {
    // apply returns true on failure. The refresh follows either way, so the mirror holds the
    // actual state.
    if (c_.loginItem.apply(state)) c_.sound.beep();
    refresh();
}

void GeneralSettingsModel::setOpensAtLogin(bool on) {
    // Turning login off also turns reopening off. Turning it on keeps the reopening value last
    // read.
    applyStartup({on, on && launchState().reopensAfterCrash});
}

void GeneralSettingsModel::setReopensAfterCrash(bool on) {
    // Reopening depends on opening at login, so login is set to on even when this box is cleared.
    applyStartup({true, on});
}

void GeneralSettingsModel::openLoginItems() {
    c_.workspace.openURL(kLoginItemsSettingsURL);
}

void GeneralSettingsModel::pageAppeared() {
    refresh();
    // A repeated call still refreshes but must not register a second pair of observers.
    if (serviceChanges_) return;
    serviceChanges_ = c_.services.observeChanges(life_.guard([this] { refresh(); }));
    activations_ = c_.workspace.observe(platform::Workspace::Notice::didActivate,
                                        life_.guard([this](const platform::RunningApplication& app) {
                                            // The notice comes for other apps too, so the process
                                            // id picks out this one.
                                            if (app.pid == c_.ownPid) refresh();
                                        }));
}

// Resetting the ids makes a second call, such as the destructor's, do nothing, and lets
// pageAppeared register again.
void GeneralSettingsModel::pageDisappeared() {
    if (serviceChanges_) c_.services.removeObserver(*serviceChanges_);
    if (activations_) c_.workspace.removeObserver(*activations_);
    serviceChanges_.reset();
    activations_.reset();
}

} // namespace pierwick
