#pragma once
// Distributed notifications as signals on the D-Bus session bus.
// Posting needs no main loop and, on a bus reached by a Unix socket, no D-Bus library; observing runs a
// reader thread that hands notifications to the main loop. Notifications carry nothing but their name, so a
// burst is handed over as one: an observer has at most one delivery waiting on the main loop, and the work a
// flood of signals causes stays bounded.
//
// A wait for the bus ends once it has said nothing for kAnswerLimit, and posting through the D-Bus
// library waits no longer either. A bus found silent so (one that takes connections and says nothing,
// or a stopped daemon) is said once to the owner's report and taken as no bus: posts are dropped, and
// observers are kept but wait for nothing. The reader's connection goes on waiting for the bus without
// a cost; one that fails or ends is opened again after a pause that doubles from kFirstRetry up to
// kLongestRetry. Once the bus has answered every rule asked for, observers hear from it, and the report
// is told.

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
#include <set>
#include <thread>

struct DBusConnection;

namespace pierwick::host {

class DBusNotifications final : public platform::DistributedNotifications {
  public:
    static constexpr const char* kPath = "/com/quillmoor/pierwick/DistributedNotifications";
    static constexpr const char* kInterface = "com.quillmoor.pierwick.DistributedNotifications";
    static constexpr const char* kMember = "Posted";

    using Report = std::function<void(const std::string& message)>;
    static constexpr std::chrono::seconds kAnswerLimit{5};
    static constexpr std::chrono::seconds kFirstRetry{1}, kLongestRetry{64};

    // `loop` receives observed notifications; it may be null in a process that only posts. `report`
    // hears when the bus does not answer, and when it answers again (on `loop`).
    explicit DBusNotifications(platform::MainLoop* loop = nullptr, Report report = {});
    ~DBusNotifications() override;

    bool post(const std::string& name) override;
    ObserverId observe(const std::string& name, std::function<void()> handler) override;
    void removeObserver(ObserverId id) override;
    // Whether the bus has been found silent and has not answered since.
    bool silent();

  private:
    bool startReader();
    // Asks the bus for the signals of `name`, once per name, and waits for its answer (not at all while
    // the bus is silent).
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
    // On the reader thread: the bus answered the rule of `name`; tells the callers waiting for it.
    void answerMatch(const std::string& name, bool matched);
    void deliver(const std::string& name);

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
    std::set<std::string> requested_, matched_;
    bool down_ = false;   // the reader has no connection (the bus refused it, or ended it)
    bool silent_ = false; // a wait for the bus ran out, and not every rule asked for is answered yet
    // A rule's answer is awaited for as long as the bus keeps talking, and given up once it has said
    // nothing at all for kAnswerLimit.
    std::atomic<std::uint64_t> heard_{0}; // messages the reader took, answers and signals alike
    // Reader thread only: the rules asked for and not yet answered, by name and by request serial.
    std::map<std::string, std::uint32_t> asked_;
    std::map<std::uint32_t, std::string> awaiting_;

    struct Observer {
        std::string name;
        std::shared_ptr<std::function<void()>> handler;
        // Set while a delivery waits on the main loop.
        std::shared_ptr<std::atomic<bool>> waiting = std::make_shared<std::atomic<bool>>(false);
    };
    std::mutex mutex_;
    std::map<ObserverId, Observer> observers_;
    ObserverId nextId_ = 1;
};

} // namespace pierwick::host
