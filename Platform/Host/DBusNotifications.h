#pragma once
// Distributed notifications as signals on the D-Bus session bus.
// Posting needs no main loop and, on a bus reached by a Unix socket, no D-Bus library; observing runs a
// reader thread that hands notifications to the main loop. Notifications carry nothing but their name, so a
// burst is handed over as one: an observer has at most one delivery waiting on the main loop, and the work a
// flood of signals causes stays bounded.
//
// A wait for the bus's answer to a request ends kAnswerLimit after the request at the latest, whatever
// else the bus sends meanwhile, and posting through the D-Bus library waits no longer either. A bus
// found silent so (one that takes connections and says nothing, a stopped daemon, or one that talks
// but never answers) is told once to the owner's report and taken as no bus: posts are dropped, and
// observers are kept but wait for nothing. The reader's connection goes on waiting for the bus without
// a cost; one that fails or ends is opened again after a pause that doubles from kFirstRetry up to
// kLongestRetry. A bus that refuses a rule is told once, until it takes every rule, and is asked again
// on each new connection and, on the same one, at the same doubling pace. Once the bus has put in place
// every rule asked for after either trouble, the report is told that it answers.

#include "Platform/DistributedNotifications.h"
#include "Platform/Host/BusSignalSender.h"
#include "Platform/MainLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

struct DBusConnection;

namespace pierwick::host {

class DBusNotifications final : public platform::DistributedNotifications {
  public:
    static constexpr const char* kPath = "/com/quillmoor/pierwick/DistributedNotifications";
    static constexpr const char* kInterface = "com.quillmoor.pierwick.DistributedNotifications";
    static constexpr const char* kMember = "Posted";

    // What the owner is told of the bus at `address`: it has not answered in time (and is taken as no
    // bus until it does), it refuses to pass notifications on, or it answers now with every rule in place.
    enum class News { silent, refusing, answering };
    using Report = std::function<void(News news, const std::string& address)>;
    static constexpr std::chrono::seconds kAnswerLimit{5};
    static constexpr std::chrono::seconds kFirstRetry{1}, kLongestRetry{64};

    // `loop` receives observed notifications; it may be null in a process that only posts. `report`
    // hears of the bus's troubles and their end (on `loop`, but the first wait's running out, which the
    // observing thread tells).
    explicit DBusNotifications(platform::MainLoop* loop = nullptr, Report report = {});
    ~DBusNotifications() override;

    bool post(const std::string& name) override;
    ObserverId observe(const std::string& name, std::function<void()> handler) override;
    // The handler also runs each time the bus puts the rule of `name` in place for this process: on the
    // first connection, on a new one, and on one whose bus answers or takes the rule at last.
    ObserverId observeCatchingUp(const std::string& name, std::function<void()> handler) override;
    void removeObserver(ObserverId id) override;
    // Whether the bus has been found silent and has not answered since.
    bool silent();

  private:
    ObserverId add(const std::string& name, std::function<void()> handler, bool catchingUp);
    bool startReader();
    // Asks the bus for the signals of `name`, once per name, and waits for its answer: kAnswerLimit at
    // most, and not at all while the bus is silent or has refused the rule.
    void listenFor(const std::string& name);
    void readLoop();
    // On the reader thread: serves one connection until it ends or the reader stops; whether the bus
    // said anything on it.
    bool serve();
    // On the reader thread: takes what has arrived; false once the connection has ended.
    bool takeMessages();
    // On the reader thread: waits `pause`, or until the reader is to stop.
    void rest(std::chrono::seconds pause);
    // On the reader thread: asks the bus for the rules requested, without waiting for its answers.
    void addRequestedMatches();
    // On the reader thread: the bus answered the rule of `name`, taking it or not; tells the callers
    // waiting for it, the observers catching up, and the report.
    void answerMatch(const std::string& name, bool accepted);
    // On the reader thread: the rules refused on this connection are asked for again.
    void askRefusedAgain();
    void tell(News news);
    // To the observers of `name`; with `catchingUpOnly`, to those catching up alone.
    void deliver(const std::string& name, bool catchingUpOnly = false);

    platform::MainLoop* loop_;
    Report report_;
    // Empty without a bus to find: then nothing is posted or observed, and libdbus is never loaded.
    const std::string address_ = BusSignalSender::sessionAddress();
    BusSignalSender wire_{address_};
    DBusConnection* sender_ = nullptr; // for a bus the wire sender can't reach
    DBusConnection* reader_ = nullptr; // the reader thread's, while it has one
    std::thread thread_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    // Only the reader thread talks over the reader's connection, or it could take the bus's answer
    // to another thread's request off the queue: rules are asked for there, and their answers are
    // picked out of what arrives while it goes on reading.
    std::mutex matchMutex_;
    std::condition_variable matchAnswered_;
    // The rules wanted and not yet answered on this connection, those in place, and those refused.
    std::set<std::string> requested_, matched_, refused_;
    bool down_ = false;     // the reader has no connection (the bus refused it, or ended it)
    bool silent_ = false;   // a wait for the bus ran out, and not every rule asked for is answered yet
    bool refusing_ = false; // the bus refused a rule, and has not taken every rule since
    // Reader thread only: the rules asked for and not yet answered, by name and by request serial;
    // what the bus has said on any connection; when the refused rules are asked for again, and the
    // pause before the next time after that.
    std::map<std::string, std::uint32_t> asked_;
    std::map<std::uint32_t, std::string> awaiting_;
    std::uint64_t heard_ = 0;
    std::optional<std::chrono::steady_clock::time_point> askAgainAt_;
    std::chrono::seconds askAgainPause_ = kFirstRetry;

    struct Observer {
        std::string name;
        std::shared_ptr<std::function<void()>> handler;
        bool catchingUp = false;
        // Set while a delivery waits on the main loop.
        std::shared_ptr<std::atomic<bool>> waiting = std::make_shared<std::atomic<bool>>(false);
    };
    std::mutex mutex_;
    std::map<ObserverId, Observer> observers_;
    ObserverId nextId_ = 1;
};

} // namespace pierwick::host
