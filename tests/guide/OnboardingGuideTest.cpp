// The first-run guide without its window: the way between pages, what closing stores and ends on
// any page, and what each page says for the state of the permissions and the update service.

#include "support/SharedModelsFixture.h"

#include "Pierwick/core/ModifierKeys.h"
#include "Pierwick/guide/OnboardingGuide.h"

#include <gtest/gtest.h>

using namespace pierwick;
using Page = OnboardingGuide::Page;

namespace {

// The guide is declared after the fixture because make() reads the fixture's models. Members are
// destroyed in reverse order, so the guide also goes first and can release its watches while those
// models still exist.
struct GuideTest : ::testing::Test {
    test::SharedModelsFixture f;
    std::unique_ptr<OnboardingGuide> guide = make();

    // Each call gives a fresh guide on the welcome page over the same models, so preferences and
    // watcher counts carry over from one guide to the next.
    std::unique_ptr<OnboardingGuide> make() {
        return std::make_unique<OnboardingGuide>(
            OnboardingGuide::Context{.preferences = f.preferences(),
                                     .accessibility = f.accessibility(),
                                     .screenRecording = f.screenRecording(),
                                     .updater = f.updater(),
                                     .workspace = f.sim.workspace,
                                     .processes = f.sim.processes});
    }
    // Presses the footer button of this title.
    void press(const std::string& title) {
        // Returning with the press ends the loop at the first match. The press can change the
        // page, and with it the footer buttons, so the old list must not be walked any further.
        for (const auto& b : guide->footerButtons())
            if (b.title == title) return guide->press(b);
        // Reached only when no title matched. FAIL leaves this helper, not the test that called
        // it.
        FAIL() << "no button " << title;
    }
    void pressDefault() {
        for (const auto& b : guide->footerButtons())
            if (b.isDefault) return guide->press(b);
        FAIL() << "no default button";
    }
    // Reads the simulated defaults directly instead of asking the preferences model, which proves
    // that the value was really written under the app's domain.
    std::optional<platform::Value> stored(const char* key) {
        return f.sim.defaults.value("com.quillmoor.pierwick", key);
    }
};

TEST_F(GuideTest, FooterButtonsLeadThroughThePagesBothWays) {
    struct Step {
        Page page;
        std::vector<std::string> titles;
        std::string defaultTitle;
    };
    // One entry per page in walking order. The first page has no "Back", and the last has "Done"
    // in place of "Continue".
    const std::vector<Step> steps = {{Page::welcome, {"Get Started"}, "Get Started"},
                                     {Page::accessibility, {"Back", "Continue"}, "Continue"},
                                     {Page::screenRecording, {"Back", "Continue"}, "Continue"},
                                     {Page::updates, {"Back", "Done"}, "Done"}};
    int finished = 0;
    guide->onFinish = [&] { ++finished; };
    // Forward by the default button (what Return does).
    for (const auto& step : steps) {
        // The page is checked before the press, so each pass also confirms where the previous
        // press led.
        ASSERT_EQ(guide->page(), step.page);
        std::vector<std::string> titles;
        std::string def;
        for (const auto& b : guide->footerButtons()) {
            titles.push_back(b.title);
            if (b.isDefault) def = b.title;
        }
        EXPECT_EQ(titles, step.titles);
        EXPECT_EQ(def, step.defaultTitle);
        pressDefault();
    }
    // Four default presses were made: three moved on a page and only the fourth, "Done", called
    // onFinish.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(guide->page(), Page::updates); // "Done" finishes; the window closes the guide
    // Back again, one page at a time.
    for (Page expected : {Page::screenRecording, Page::accessibility, Page::welcome}) {
        press("Back");
        EXPECT_EQ(guide->page(), expected);
    }
}

TEST_F(GuideTest, ClosingOnAnyPageCompletesTheGuideAndEndsItsWatches) {
    for (int target = 0; target < 4; ++target) {
        SCOPED_TRACE(target);
        f.preferences().hasCompletedOnboarding.set(false);
        // The new guide is built before the old one is destroyed. From the second pass on, the old
        // one has already been closed and holds no watch that could disturb the counts.
        guide = make();
        // The target is the page's position: 0 is welcome, 1 accessibility, 2 screen recording and
        // 3 updates.
        for (int i = 0; i < target; ++i)
            pressDefault();
        // Shows that a watch was really running, since the zero after the close would otherwise
        // prove nothing.
        if (target == 1) {
            EXPECT_EQ(f.accessibility().watchers(), 1);
        }
        if (target == 2) {
            EXPECT_EQ(f.screenRecording().watchers(), 1);
        }

        guide->windowClosed();
        EXPECT_EQ(stored("hasCompletedOnboarding"), std::optional(platform::Value(true)));
        EXPECT_EQ(f.accessibility().watchers(), 0);
        // Having no watchers isn't enough: the model must also have stopped its own watching.
        EXPECT_FALSE(f.accessibility().isWatching());
        EXPECT_EQ(f.screenRecording().watchers(), 0);
        EXPECT_FALSE(f.screenRecording().isObservingActivation());

        // A second close, or a press after the close, starts nothing again.
        guide->windowClosed();
        // Going to this page normally starts a watch, so the count staying at zero shows that a
        // closed guide refuses to.
        guide->goTo(Page::accessibility);
        EXPECT_EQ(f.accessibility().watchers(), 0);
    }
    // No re-check keeps running once the guide is closed.
    int checks = f.sim.accessibilityTrust.trustChecks;
    // Time moves only when the loop is advanced, so a re-check timer left behind would fire here
    // and raise the count.
    f.sim.loop.advance(30);
    EXPECT_EQ(f.sim.accessibilityTrust.trustChecks, checks);
}

TEST_F(GuideTest, EachPermissionIsWatchedOnlyWhileItsPageShows) {
    pressDefault();
    EXPECT_EQ(f.accessibility().watchers(), 1);
    // Moving from one permission page to the next hands the watch over: the accessibility count
    // drops to 0 as the screen recording count rises to 1.
    pressDefault();
    EXPECT_EQ(f.accessibility().watchers(), 0);
    EXPECT_EQ(f.screenRecording().watchers(), 1);
    press("Back");
    EXPECT_EQ(f.screenRecording().watchers(), 0);
    EXPECT_EQ(f.accessibility().watchers(), 1);
    // A guide dropped without a close lets go as well.
    guide.reset();
    EXPECT_EQ(f.accessibility().watchers(), 0);
}

TEST_F(GuideTest, WelcomeRowsFollowTheDragKeysAndWhereTheAppLives) {
    auto rows = guide->welcomeRows();
    // The checks below index rows 2 and 3, so a shorter list has to end the test here.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].title, "Hold Ctrl+Alt and drag to move any window");
    EXPECT_EQ(rows[3].title, "It lives in the menu bar");

    struct Case {
        bool dock, menuBar;
        const char* title;
        const char* symbol;
    };
    // The menu bar wins whenever its icon is shown, even with the Dock icon on as well. The Dock
    // is named only when the menu bar icon is off.
    for (auto c : {Case{true, false, "It lives in the Dock", "dock.rectangle"},
                   Case{true, true, "It lives in the menu bar", "menubar.rectangle"},
                   Case{false, true, "It lives in the menu bar", "menubar.rectangle"}}) {
        f.preferences().showsDockIcon.set(c.dock);
        f.preferences().showsMenuBarIcon.set(c.menuBar);
        // The rows are fetched again after each change, because a list taken earlier keeps its old
        // texts.
        auto row = guide->welcomeRows()[3];
        EXPECT_EQ(row.title, c.title);
        EXPECT_EQ(row.symbol, c.symbol);
    }
    EXPECT_EQ(guide->welcomeRows()[3].detail,
              "The Dock icon up top turns features on and off and opens Settings.");
    // Command is spelled "Super" here, and Shift comes first although the flags are given the
    // other way round.
    f.preferences().dragModifiers.set(ModifierKeys::command | ModifierKeys::shift);
    EXPECT_EQ(guide->welcomeRows()[2].title, "Hold Shift+Super and drag to move any window");
}

TEST_F(GuideTest, AccessibilityPageNamesThePermissionBySystemAndShowsTrust) {
    f.setTrusted(false);
    // The system version alone decides the permission's name: 26 gives "Accessibility" and 27
    // gives the longer override name, with a different hint.
    f.sim.processes.systemVersion = 26;
    auto c = guide->content(Page::accessibility);
    EXPECT_TRUE(c.explanation.ends_with("allow Pierwick under Accessibility."));
    EXPECT_EQ(c.status.button, "Allow Window Control…");
    EXPECT_EQ(c.status.hint, "Turn Pierwick on in the list that opens, then come back here.");

    f.sim.processes.systemVersion = 27;
    c = guide->content(Page::accessibility);
    EXPECT_TRUE(c.explanation.ends_with("allow Pierwick under System & App Protection Override."));
    EXPECT_TRUE(c.status.hint.starts_with("If macOS asks, choose “Override System Protections”."));
    // The count is compared with its value just before the action, so earlier prompts don't
    // matter.
    int prompts = f.sim.accessibilityTrust.prompts;
    c.status.action();
    EXPECT_EQ(f.sim.accessibilityTrust.prompts, prompts + 1);

    // Once trusted, the page swaps its button for a label: the granted text is set and the button
    // title becomes empty.
    f.setTrusted(true);
    c = guide->content(Page::accessibility);
    EXPECT_EQ(c.status.grantedLabel, "Window control is on");
    EXPECT_TRUE(c.status.button.empty());
    EXPECT_EQ(c.footnote, "Previews, snapping, modifier-drag and Dock actions are ready.");
}

TEST_F(GuideTest, ScreenRecordingStatusArea) {
    using Status = ScreenRecordingPermission::Status;
    struct Case {
        Status status;
        const char* label;
        const char* button;
        const char* hint;
    };
    // Granted has a label and no button, while the other two have a button and no label. Only
    // denied adds a hint, because the user must then find the app in the system's list.
    for (auto c : {Case{Status::granted, "Window pictures are on", "", ""},
                   Case{Status::denied, "", "Open Screen Recording Settings…",
                        "Turn Pierwick on in the list. macOS may ask to quit and reopen it."},
                   Case{Status::notRequested, "", "Allow Screen Recording…", ""}}) {
        // The status is set on the model's property directly, so no system check is needed to
        // reach each of the three states.
        f.screenRecording().statusProperty().set(c.status);
        auto content = guide->content(Page::screenRecording);
        EXPECT_EQ(content.status.grantedLabel, c.label);
        EXPECT_EQ(content.status.button, c.button);
        EXPECT_EQ(content.status.hint, c.hint);
        EXPECT_TRUE(content.footnote.starts_with("You can skip this."));
    }
    // The loop ended on notRequested, so denied is set again to get the action that opens the
    // settings.
    f.screenRecording().statusProperty().set(Status::denied);
    guide->content(Page::screenRecording).status.action();
    EXPECT_FALSE(f.sim.workspace.openedURLs.empty());
}

TEST_F(GuideTest, UpdateChoicesShowOnlyWhatWasClickedOnThisVisit) {
    // The setting starts on, so the first choice would show as chosen at once if the guide read
    // its mark from the setting.
    f.updater().setAutomaticallyChecksForUpdates(true);
    // The names bind by position: the first choice turns automatic checks on and the second turns
    // them off.
    const auto& [automatic, never] = OnboardingGuide::choices();
    for (int i = 0; i < 3; ++i)
        pressDefault();
    ASSERT_EQ(guide->page(), Page::updates);
    EXPECT_FALSE(guide->isChosen(automatic)); // before any click, whatever the setting
    EXPECT_FALSE(guide->isChosen(never));

    guide->choose(never);
    // A choice takes effect at the click, without waiting for "Done", and it must reach the update
    // framework as well as the model.
    EXPECT_FALSE(f.updater().automaticallyChecksForUpdates());
    EXPECT_FALSE(f.framework->automatic);
    EXPECT_TRUE(guide->isChosen(never));
    EXPECT_FALSE(guide->isChosen(automatic));

    // Leaving the page and coming back counts as a new visit, so the mark is gone.
    press("Back");
    pressDefault();
    EXPECT_FALSE(guide->isChosen(never));
    EXPECT_EQ(guide->content(Page::updates).footnote,
              "You can change this, or check right away, in Settings and in the Pierwick menu.");
}

TEST(GuideWithoutUpdatesTest, ChoicesAreOffAndTheFootnoteSaysSo) {
    // This test builds its own fixture because it needs one without the update service, while
    // GuideTest uses the default.
    test::SharedModelsFixture f(false);
    OnboardingGuide guide({.preferences = f.preferences(),
                           .accessibility = f.accessibility(),
                           .screenRecording = f.screenRecording(),
                           .updater = f.updater(),
                           .workspace = f.sim.workspace,
                           .processes = f.sim.processes});
    EXPECT_FALSE(guide.choicesEnabled());
    // Choosing while the choices are off must leave no mark, even when choose() is called directly
    // rather than by a click.
    guide.choose(OnboardingGuide::choices()[0]);
    EXPECT_FALSE(guide.isChosen(OnboardingGuide::choices()[0]));
    EXPECT_EQ(guide.content(Page::updates).footnote, "Updates aren't set up in this build.");
}

} // namespace
