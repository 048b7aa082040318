#pragma once
// The first-run guide without its pixels: the four pages and the way between them, what each page
// says for the present state, the buttons of the footer and of the status areas, the watches of the
// permission models while their page is shown, and what closing the guide stores.
//
// Reading page(), welcomeRows(), content() and isChosen() records the values read, so a view inside
// an observation-tracking scope hears of the next change. The guide's window calls windowClosed()
// whenever it closes, on any page: the watches end there and hasCompletedOnboarding is stored.

#include "Pierwick/core/Observable.h"

#include "Platform/Processes.h"
#include "Platform/Workspace.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pierwick {

class AccessibilityMonitor;
class Preferences;
class ScreenRecordingPermission;
class Updater;

class OnboardingGuide {
  public:
    enum class Page { welcome, accessibility, screenRecording, updates };
    static constexpr std::array<Page, 4> kPages = {Page::welcome, Page::accessibility, Page::screenRecording,
                                                   Page::updates};

    struct Context {
        Preferences& preferences;
        AccessibilityMonitor& accessibility;
        ScreenRecordingPermission& screenRecording;
        Updater& updater;
        platform::Workspace& workspace;
        const platform::Processes& processes;
    };

    struct Row {
        std::string symbol, title, detail;
    };

    // The status area of a permission page: a granted label, or a button with an optional hint.
    struct Status {
        std::string grantedLabel;
        std::string button;
        std::function<void()> action;
        std::string hint;
    };

    struct Content {
        std::string symbol, title, explanation;
        Status status;
        std::string footnote;
    };

    struct FooterButton {
        std::string title;
        bool isDefault = false;
        // The page it leads to; none for "Done", which finishes the guide.
        std::optional<Page> target;
    };

    struct Choice {
        std::string title, symbol;
        bool value = false;
    };

    static constexpr const char* kWindowTitle = "Welcome to Pierwick";
    static constexpr const char* kAllSetLine = "You're all set. Hover an app in your Dock to try it.";

    explicit OnboardingGuide(Context context);
    ~OnboardingGuide();
    OnboardingGuide(const OnboardingGuide&) = delete;
    OnboardingGuide& operator=(const OnboardingGuide&) = delete;

    Page page() const { return page_.get(); }
    // Shows `target`: the watch of the page left ends, the watch of the page shown starts.
    void goTo(Page target);
    std::vector<FooterButton> footerButtons() const;
    // Runs a footer button: goes to its page, or finishes the guide ("Done").
    void press(const FooterButton& button);
    // Called by "Done"; the window closes the guide with it.
    std::function<void()> onFinish;

    // The welcome page: heading, explanation and its four rows.
    std::vector<Row> welcomeRows() const;
    // Pages 2 to 4.
    Content content(Page page) const;

    // The updates page's two choice buttons.
    static const std::array<Choice, 2>& choices();
    bool choicesEnabled() const;
    bool isChosen(const Choice& choice) const;
    void choose(const Choice& choice);

    // The guide's window closed (on any page, by any means). Ends every watch and stores
    // hasCompletedOnboarding = true; later calls do nothing.
    void windowClosed();
    bool isClosed() const { return closed_; }

    // "Accessibility" before system 27, "System & App Protection Override" from 27 on.
    static std::string accessibilityName(int systemMajorVersion);

  private:
    void setWatching(Page page, bool on);

    Context c_;
    Observable<Page> page_{Page::welcome};
    Observable<bool> answered_{false};
    bool closed_ = false;
};

} // namespace pierwick
