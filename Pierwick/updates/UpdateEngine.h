#pragma once
// The app's software-update framework: reads the update feed over HTTP, offers only updates whose
// Ed25519 signature matches the feed key of the info list, checks once a day while automatic checks
// are on, and shows its windows through an UpdatePresenter. A download opens in the browser.

#include "Pierwick/core/Logger.h"
#include "Pierwick/core/UserDefaults.h"
#include "Pierwick/updates/UpdateFramework.h"
#include "Pierwick/updates/UpdateKey.h"
#include "Pierwick/updates/UpdatePresenter.h"
#include "Platform/Lifetime.h"

#include "Platform/Http.h"
#include "Platform/Ports.h"

#include <memory>
#include <optional>

namespace pierwick {

class UpdateEngine final : public UpdateFramework {
  public:
    // Defaults of the app's domain.
    static constexpr const char* kAutomaticChecksKey = "updates.automaticallyChecks";
    static constexpr const char* kLastCheckKey = "updates.lastCheckTime";
    // Seconds between scheduled checks, and before the first one after start.
    static constexpr double kCheckInterval = 24 * 60 * 60;
    static constexpr double kFirstCheckDelay = 60;
    static constexpr double kRequestTimeout = 30;
    static constexpr std::size_t kMaxFeedBytes = 1024 * 1024;

    struct Configuration {
        std::string feedUrl;
        std::string publicKey;
        std::string currentVersion;      // CFBundleVersion
        std::string currentShortVersion; // CFBundleShortVersionString
        static Configuration fromInfo(const platform::Bundle& bundle);
    };

    UpdateEngine(platform::Ports<platform::MainLoop, platform::Workspace, platform::Log> platform,
                 platform::Http& http, UserDefaults& defaults, UpdatePresenter& presenter,
                 Configuration configuration, Delegate& delegate);
    ~UpdateEngine() override;

    // Makes engines for the app's bundle on `platform`.
    static Factory factory(
        platform::Ports<platform::MainLoop, platform::Workspace, platform::Log, platform::Bundle> platform,
        platform::Http& http, UserDefaults& defaults, UpdatePresenter& presenter);

    Subscription observeCanCheckForUpdates(std::function<void(bool)> observer) override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool value) override;
    void checkForUpdates() override;

  private:
    enum class Outcome { found, none, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        UpdateFeed::Item item;
        std::string message; // for `failed`: what the person is told
    };

    void scheduleNextCheck();
    void checkOnSchedule();
    // Fetches the feed and hands the result to `then`, unless the check is abandoned first.
    void fetch(std::function<void(Result)> then);
    Result evaluate(const platform::HttpResponse& response) const;
    // Tells the delegate what a check found.
    void report(const Result& result);
    // Shows a result in the update window; closing it ends the session.
    void showResult(const Result& result);
    void beginSession();
    void endSession();

    platform::MainLoop& loop_;
    platform::Http& http_;
    platform::Workspace& workspace_;
    UserDefaults& defaults_;
    UpdatePresenter& presenter_;
    Configuration configuration_;
    Delegate& delegate_;
    Logger log_;
    std::optional<UpdateKey> key_;
    Observable<bool> canCheck_{true};
    bool busy_ = false;            // a check or a window is under way
    std::uint64_t generation_ = 0; // bumped to abandon the check in flight
    platform::TimerId scheduled_ = 0;
    platform::Lifetime life_;
};

} // namespace pierwick
