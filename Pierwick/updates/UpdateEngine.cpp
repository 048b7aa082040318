/*
 * Runs update checks as sessions, one at a time. A check the person asks for, or one started by
 * the timer, calls beginSession(), fetches and evaluates the feed, reports to the delegate, and
 * ends in endSession(), which arms the next timer. busy_ keeps sessions from overlapping,
 * generation_ drops answers to an abandoned fetch, and the weak handles from life_ stop callbacks
 * that arrive after the engine is gone. The services passed in are held by reference and must
 * outlive the engine.
 */
#include "Pierwick/updates/UpdateEngine.h"

#include <algorithm>

namespace pierwick {

// A bundle without a version counts as "0", so a feed version with a part above zero is newer.
UpdateEngine::Configuration UpdateEngine::Configuration::fromInfo(const platform::Bundle& bundle) {
    return {bundle.infoString(UpdateFramework::kFeedUrlKey).value_or(""),
            bundle.infoString(UpdateFramework::kPublicKeyKey).value_or(""),
            bundle.infoString("CFBundleVersion").value_or("0"),
            bundle.infoString("CFBundleShortVersionString").value_or("")};
}

UpdateEngine::UpdateEngine(platform::Ports<platform::MainLoop, platform::Workspace, platform::Log> platform,
                           platform::Http& http, UserDefaults& defaults, UpdatePresenter& presenter,
                           Configuration configuration, Delegate& delegate)
    : loop_(platform.mainLoop), http_(http), workspace_(platform.workspace), defaults_(defaults),
      presenter_(presenter), configuration_(std::move(configuration)), delegate_(delegate),
      log_(platform.log, "updates"), key_(UpdateKey::fromBase64(configuration_.publicKey)) {
    // The default has to be registered before scheduleNextCheck() reads it: automatic checks stay
    // off until they are turned on.
    defaults_.registerDefaults({{kAutomaticChecksKey, false}});
    if (!key_) log_.error("The update feed's public key is not an Ed25519 key; no update will be offered");
    scheduleNextCheck();
}

UpdateEngine::~UpdateEngine() {
    loop_.cancel(scheduled_);
}

UpdateFramework::Factory UpdateEngine::factory(
    platform::Ports<platform::MainLoop, platform::Workspace, platform::Log, platform::Bundle> platform,
    platform::Http& http, UserDefaults& defaults, UpdatePresenter& presenter) {
    // The references captured here must stay valid for as long as the factory or an engine made by
    // it is in use.
    return [platform, &http, &defaults, &presenter](Delegate& delegate) -> std::unique_ptr<UpdateFramework> {
        return std::make_unique<UpdateEngine>(platform, http, defaults, presenter,
                                              Configuration::fromInfo(platform.bundle), delegate);
    };
}

Subscription UpdateEngine::observeCanCheckForUpdates(std::function<void(bool)> observer) {
    // The observer hears the current value at once, then again on changes. This call has to come
    // before the observer is moved into the lambda.
    observer(canCheck_.get());
    return canCheck_.observe([this, observer = std::move(observer)] { observer(canCheck_.get()); });
}

bool UpdateEngine::automaticallyChecksForUpdates() const {
    return defaults_.boolForKey(kAutomaticChecksKey);
}

void UpdateEngine::setAutomaticallyChecksForUpdates(bool value) {
    defaults_.set(kAutomaticChecksKey, value);
    // Turning checks off cancels the timer. During a session no timer is armed here; endSession()
    // does it later with the new setting.
    scheduleNextCheck();
}

void UpdateEngine::beginSession() {
    busy_ = true;
    loop_.cancel(scheduled_);
    canCheck_.set(false);
}

void UpdateEngine::endSession() {
    // Cleared first, because scheduleNextCheck() arms nothing while busy_ is set.
    busy_ = false;
    canCheck_.set(true);
    scheduleNextCheck();
}

void UpdateEngine::checkForUpdates() {
    if (busy_) return;
    beginSession();
    auto alive = life_.weak();
    presenter_.showChecking([this, alive] {
        // A cancel that arrives after the session has ended must not end it a second time.
        if (alive.expired() || !busy_) return;
        ++generation_; // the answer, when it comes, is dropped
        delegate_.updateSessionWillEnd();
        endSession();
    });
    fetch([this](Result result) {
        report(result);
        showResult(result);
    });
}

// A failure is not passed to the delegate.
void UpdateEngine::report(const Result& result) {
    if (result.outcome == Outcome::found)
        delegate_.updateFound(result.item);
    else if (result.outcome == Outcome::none)
        delegate_.noUpdateFound();
}

void UpdateEngine::showResult(const Result& result) {
    auto alive = life_.weak();
    // Shared by the three kinds of window, so closing any of them tells the delegate first and
    // then frees the engine for the next check.
    auto finish = [this, alive] {
        if (alive.expired()) return;
        delegate_.updateSessionWillEnd();
        endSession();
    };
    switch (result.outcome) {
    case Outcome::found:
        // The url is copied into the callback because the result may be gone by the time the
        // person chooses.
        presenter_.showUpdate(result.item, configuration_.currentShortVersion,
                              [this, alive, finish, url = result.item.url](UpdatePresenter::Choice choice) {
                                  if (alive.expired()) return;
                                  if (choice == UpdatePresenter::Choice::download) workspace_.openURL(url);
                                  finish();
                              });
        break;
    case Outcome::none:
        presenter_.showUpToDate(configuration_.currentShortVersion, finish);
        break;
    case Outcome::failed:
        presenter_.showError(result.message, finish);
        break;
    }
}

void UpdateEngine::scheduleNextCheck() {
    loop_.cancel(scheduled_);
    scheduled_ = 0;
    if (busy_ || !automaticallyChecksForUpdates()) return;
    double delay = kFirstCheckDelay;
    // A check 2 hours ago gives 86400 - 7200 = 79200 seconds. One 3 days ago gives a negative
    // number, raised to 60, and a stored time in the future, as after the clock was set back, is
    // held to one day.
    if (auto last = defaults_.object(kLastCheckKey); last && last->asNumber())
        delay = std::clamp(*last->asNumber() + kCheckInterval - loop_.nowWall(), kFirstCheckDelay,
                           kCheckInterval);
    auto alive = life_.weak();
    scheduled_ = loop_.after(delay, [this, alive] {
        if (alive.expired()) return;
        scheduled_ = 0;
        checkOnSchedule();
    });
}

void UpdateEngine::checkOnSchedule() {
    if (busy_) return;
    beginSession();
    fetch([this](Result result) {
        report(result);
        // A failure was logged; the next scheduled check tries again.
        const bool show =
            result.outcome == Outcome::found && delegate_.shouldShowScheduledUpdate(result.item);
        if (show)
            showResult(result);
        else
            endSession();
    });
}

void UpdateEngine::fetch(std::function<void(Result)> then) {
    // Each fetch takes a new number. If this one is 3 and a cancel raises the counter to 4, the
    // late answer for 3 no longer matches and is dropped.
    const std::uint64_t generation = ++generation_;
    auto alive = life_.weak();
    auto deliver = [this, alive, generation, then = std::move(then)](Result result) {
        if (alive.expired() || generation != generation_) return;
        then(std::move(result));
    };
    if (!key_) {
        // Goes through the loop so that the result takes a callback path, as an HTTP answer does,
        // instead of being delivered from inside fetch().
        loop_.post([deliver] {
            deliver({Outcome::failed, {}, "This copy of Pierwick can't verify updates."});
        });
        return;
    }
    // Stored before the answer is known, so a failed check counts too and the next scheduled one
    // is a full interval away.
    defaults_.set(kLastCheckKey, loop_.nowWall());
    platform::HttpRequest request;
    request.url = configuration_.feedUrl;
    request.timeout = kRequestTimeout;
    request.maxResponseBytes = kMaxFeedBytes;
    http_.send(std::move(request), [this, alive, deliver](platform::HttpResponse response) {
        // Checked before evaluate(), which reads the engine's members.
        if (alive.expired()) return;
        deliver(evaluate(response));
    });
}

UpdateEngine::Result UpdateEngine::evaluate(const platform::HttpResponse& response) const {
    // Status 0 is taken as no answer at all, and the reason is then in the response's error text.
    if (response.status == 0) {
        log_.error("The update feed could not be reached: %{public}s", {response.error});
        return {Outcome::failed, {}, "The update server could not be reached."};
    }
    if (response.status != 200) {
        log_.error("The update feed answered with status %{public}d", {std::to_string(response.status)});
        return {Outcome::failed, {}, "The update server answered with an error."};
    }
    auto feed = UpdateFeed::parse(response.body);
    if (!feed) {
        log_.error("The update feed is not a feed");
        return {Outcome::failed, {}, "The update information could not be read."};
    }
    for (const auto& problem : feed->problems)
        log_.error("Update feed item dropped, %{public}s", {problem});

    const UpdateFeed::Item* best = nullptr;
    // Keeps the highest version that is newer than the running one and correctly signed. With 2.0
    // running and a feed of 2.1 signed, 2.3 unsigned and 2.2 signed, 2.1 is taken, 2.3 is skipped
    // without replacing it, and 2.2 wins. Of two equal versions the first good one stays.
    for (const auto& item : feed->items) {
        if (UpdateFeed::compareVersions(item.version, configuration_.currentVersion) <= 0) continue;
        if (best && UpdateFeed::compareVersions(item.version, best->version) <= 0) continue;
        // key_ is set here, because fetch() sends no request without one.
        if (!key_->verify(item.signedText(), item.signature)) {
            log_.error("Update %{public}s is not signed with the feed key; skipped", {item.version});
            continue;
        }
        best = &item;
    }
    if (!best) return {Outcome::none, {}, {}};
    // best points into the local feed, so the item is copied before the feed goes away.
    return {Outcome::found, *best, {}};
}

} // namespace pierwick
