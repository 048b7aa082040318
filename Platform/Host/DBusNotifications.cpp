#include "DBusNotifications.h"

#include "BusSignalSender.h"

#include "Platform/FunctionTable.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace pierwick::host {

namespace {

// libdbus is loaded on first use, so a process that never touches the bus (a command-line read)
// does not pay for loading it and everything it links.
// clang-format off
#define PIERWICK_DBUS_FUNCTIONS(X) \
    X(dbus_connection_close) \
    X(dbus_connection_has_messages_to_send) \
    X(dbus_connection_open_private) \
    X(dbus_connection_pop_message) \
    X(dbus_connection_read_write) \
    X(dbus_connection_send) \
    X(dbus_connection_set_exit_on_disconnect) \
    X(dbus_connection_set_watch_functions) \
    X(dbus_connection_unref) \
    X(dbus_error_free) \
    X(dbus_error_init) \
    X(dbus_error_is_set) \
    X(dbus_message_append_args) \
    X(dbus_message_get_args) \
    X(dbus_message_is_signal) \
    X(dbus_message_new_signal) \
    X(dbus_message_unref) \
    X(dbus_threads_init_default) \
    X(dbus_message_new_method_call) \
    X(dbus_message_get_type) \
    X(dbus_message_get_reply_serial) \
    X(dbus_watch_get_enabled) \
    X(dbus_watch_get_flags) \
    X(dbus_watch_get_unix_fd) \
    X(dbus_watch_handle)
// clang-format on

struct LibDBus {
    PIERWICK_DBUS_FUNCTIONS(PIERWICK_FUNCTION_TABLE_MEMBER)
};

// The loaded library, or null when it or one of its functions is missing.
const LibDBus* dbus() {
    static const LibDBus* loaded = [] {
        const LibDBus* table =
            platform::loadFunctionTable<LibDBus>("libdbus-1.so.3", [](LibDBus& lib, const auto& symbol) {
                PIERWICK_DBUS_FUNCTIONS(PIERWICK_FUNCTION_TABLE_ENTRY)
            });
        if (table) table->dbus_threads_init_default();
        return table;
    }();
    return loaded;
}

// A call to the bus itself; null when it could not be made.
DBusMessage* busCall(const char* method) {
    return dbus()->dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", method);
}

void closeSession(DBusConnection* c) {
    dbus()->dbus_connection_close(c);
    dbus()->dbus_connection_unref(c);
}

// A private connection to the bus at `address` (the command line's, so the app and the command line
// always share one), its Hello queued: the library says it once the bus has let the connection in.
// Nothing here waits for the bus: the library's own waits for it never end on a bus that takes
// connections and says nothing. Null when the bus can't be reached now, or there is no library.
DBusConnection* openSession(const std::string& address) {
    const LibDBus* d = dbus();
    if (!d) return nullptr;
    DBusError error;
    d->dbus_error_init(&error);
    DBusConnection* c = d->dbus_connection_open_private(address.c_str(), &error);
    d->dbus_error_free(&error);
    if (!c) return nullptr;
    d->dbus_connection_set_exit_on_disconnect(c, false);
    DBusMessage* hello = busCall("Hello");
    const bool queued = hello && d->dbus_connection_send(c, hello, nullptr);
    if (hello) d->dbus_message_unref(hello);
    if (queued) return c;
    closeSession(c);
    return nullptr;
}

// Writes out what is queued on `c`, waiting for the bus at most `limit`; false when it has not taken
// all of it by then, or the connection has ended.
bool sendQueued(DBusConnection* c, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (dbus()->dbus_connection_has_messages_to_send(c)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !dbus()->dbus_connection_read_write(c, static_cast<int>(left.count())))
            return false;
    }
    return true;
}

// The descriptors the library wants watched for one connection, as it adds and removes them; whether
// each is on, and for what, is read before every wait.
using Watches = std::vector<DBusWatch*>;

dbus_bool_t addWatch(DBusWatch* watch, void* watches) {
    static_cast<Watches*>(watches)->push_back(watch);
    return true;
}

void removeWatch(DBusWatch* watch, void* watches) {
    auto& all = *static_cast<Watches*>(watches);
    all.erase(std::remove(all.begin(), all.end(), watch), all.end());
}

void toggleWatch(DBusWatch*, void*) {}

// What poll saw on a watch's descriptor, as the library names it.
unsigned watchConditions(short seen) {
    return (seen & POLLIN ? unsigned{DBUS_WATCH_READABLE} : 0u) |
           (seen & POLLOUT ? unsigned{DBUS_WATCH_WRITABLE} : 0u) |
           (seen & POLLHUP ? unsigned{DBUS_WATCH_HANGUP} : 0u) |
           (seen & POLLERR ? unsigned{DBUS_WATCH_ERROR} : 0u);
}

// The signals of one notification: the bus passes on only the names this process observes, not every
// notification posted (its own included).
std::string matchRule(const std::string& name) {
    std::string quoted;
    for (char c : name)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return std::string("type='signal',interface='") + DBusNotifications::kInterface + "',member='" +
           DBusNotifications::kMember + "',arg0='" + quoted + "'";
}

} // namespace

DBusNotifications::DBusNotifications(platform::MainLoop* loop, Report report)
    : loop_(loop), report_(std::move(report)) {}

DBusNotifications::~DBusNotifications() {
    if (thread_.joinable()) {
        stop_ = true;
        char b = 0;
        (void)!::write(wake_[1], &b, 1);
        thread_.join();
    }
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
    if (sender_) closeSession(sender_);
}

bool DBusNotifications::post(const std::string& name) {
    if (address_.empty() || silent()) return false;
    if (BusSignalSender::Result r = wire_.send(kPath, kInterface, kMember, name);
        r != BusSignalSender::Result::unsupported)
        return r == BusSignalSender::Result::sent;
    if (!sender_) sender_ = openSession(address_);
    if (!sender_) return false;
    DBusMessage* m = dbus()->dbus_message_new_signal(kPath, kInterface, kMember);
    if (!m) return false;
    const char* text = name.c_str();
    bool ok = dbus()->dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) &&
              dbus()->dbus_connection_send(sender_, m, nullptr);
    dbus()->dbus_message_unref(m);
    if (ok && sendQueued(sender_, kAnswerLimit)) return true;
    closeSession(sender_);
    sender_ = nullptr;
    return false;
}

platform::DistributedNotifications::ObserverId DBusNotifications::observe(const std::string& name,
                                                                          std::function<void()> handler) {
    return add(name, std::move(handler), false);
}

platform::DistributedNotifications::ObserverId
DBusNotifications::observeCatchingUp(const std::string& name, std::function<void()> handler) {
    return add(name, std::move(handler), true);
}

platform::DistributedNotifications::ObserverId
DBusNotifications::add(const std::string& name, std::function<void()> handler, bool catchingUp) {
    if (!loop_ || address_.empty() || !dbus() || (!thread_.joinable() && !startReader())) return 0;
    ObserverId id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        observers_[id] =
            Observer{name, std::make_shared<std::function<void()>>(std::move(handler)), catchingUp};
    }
    // Heard from once the bus has the rule, which may be later, when it answers again; an observer
    // catching up is there to hear that it has.
    listenFor(name);
    return id;
}

void DBusNotifications::removeObserver(ObserverId id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

void DBusNotifications::listenFor(const std::string& name) {
    std::unique_lock lock(matchMutex_);
    if (matched_.count(name) || refused_.count(name)) return;
    requested_.insert(name);
    char b = 0;
    (void)!::write(wake_[1], &b, 1);
    if (silent_) return;
    // Only the answer to this request ends the wait early: whatever else the bus sends meanwhile (a
    // flood of signals, say) tells nothing of whether it will ever answer.
    if (matchAnswered_.wait_for(lock, kAnswerLimit, [&] { return !requested_.count(name) || down_; })) return;
    silent_ = true;
    lock.unlock();
    if (report_) report_(News::silent, address_);
}

bool DBusNotifications::silent() {
    std::lock_guard lock(matchMutex_);
    return silent_;
}

void DBusNotifications::addRequestedMatches() {
    std::unique_lock lock(matchMutex_);
    std::vector<std::string> names;
    for (const auto& name : requested_)
        if (!asked_.count(name)) names.push_back(name);
    lock.unlock();
    for (const auto& name : names) {
        // Asked without waiting for the answer: the reader goes on taking what arrives meanwhile. One
        // that can't be sent is asked for on the next connection.
        DBusMessage* m = busCall("AddMatch");
        const std::string rule = matchRule(name);
        const char* text = rule.c_str();
        dbus_uint32_t serial = 0;
        const bool sent = m &&
                          dbus()->dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) &&
                          dbus()->dbus_connection_send(reader_, m, &serial);
        if (m) dbus()->dbus_message_unref(m);
        if (!sent) continue;
        asked_[name] = serial;
        awaiting_[serial] = name;
    }
}

void DBusNotifications::answerMatch(const std::string& name, bool accepted) {
    std::optional<News> news;
    {
        std::lock_guard lock(matchMutex_);
        requested_.erase(name);
        (accepted ? matched_ : refused_).insert(name);
        if (!accepted && !refusing_) {
            refusing_ = true;
            news = News::refusing;
        }
        // A bus that has answered every rule asked for is silent no longer; once it has taken every
        // one after either trouble, it answers.
        if (requested_.empty()) {
            const bool troubled = silent_ || refusing_;
            silent_ = false;
            if (troubled && refused_.empty()) {
                refusing_ = false;
                news = News::answering;
            }
        }
        matchAnswered_.notify_all();
    }
    if (!accepted && !askAgainAt_) {
        askAgainAt_ = std::chrono::steady_clock::now() + askAgainPause_;
        askAgainPause_ = std::min(askAgainPause_ * 2, kLongestRetry);
    }
    // Whatever was posted while the rule was not in place is taken up now.
    if (accepted) deliver(name, true);
    if (news) tell(*news);
}

void DBusNotifications::askRefusedAgain() {
    askAgainAt_.reset();
    {
        std::lock_guard lock(matchMutex_);
        requested_.insert(refused_.begin(), refused_.end());
        refused_.clear();
    }
    addRequestedMatches();
}

void DBusNotifications::tell(News news) {
    if (report_) loop_->post([report = report_, news, address = address_] { report(news, address); });
}

bool DBusNotifications::startReader() {
    if (::pipe2(wake_, O_CLOEXEC) != 0) return false;
    thread_ = std::thread([this] { readLoop(); });
    return true;
}

void DBusNotifications::readLoop() {
    auto pause = kFirstRetry;
    while (!stop_) {
        if (serve()) pause = kFirstRetry;
        {
            std::lock_guard lock(matchMutex_);
            down_ = true;
            matchAnswered_.notify_all();
        }
        if (stop_) break;
        rest(pause);
        pause = std::min(pause * 2, kLongestRetry);
    }
}

bool DBusNotifications::serve() {
    reader_ = openSession(address_);
    if (!reader_) return false;
    const std::uint64_t heard = heard_;
    Watches watches;
    dbus()->dbus_connection_set_watch_functions(reader_, addWatch, removeWatch, toggleWatch, &watches,
                                                nullptr);
    {
        std::lock_guard lock(matchMutex_);
        down_ = false;
        // A new connection has none of the rules: every one is asked for again, a refused one too.
        for (auto* kept : {&matched_, &refused_}) {
            requested_.insert(kept->begin(), kept->end());
            kept->clear();
        }
    }
    asked_.clear();
    awaiting_.clear();
    askAgainAt_.reset();
    askAgainPause_ = kFirstRetry;
    addRequestedMatches();
    std::vector<pollfd> fds;
    std::vector<DBusWatch*> polled;
    while (takeMessages()) {
        fds.assign(1, {wake_[0], POLLIN, 0});
        polled.assign(1, nullptr);
        for (DBusWatch* w : watches) {
            const unsigned flags = dbus()->dbus_watch_get_flags(w);
            if (!dbus()->dbus_watch_get_enabled(w)) continue;
            fds.push_back({dbus()->dbus_watch_get_unix_fd(w),
                           static_cast<short>((flags & DBUS_WATCH_READABLE ? POLLIN : 0) |
                                              (flags & DBUS_WATCH_WRITABLE ? POLLOUT : 0)),
                           0});
            polled.push_back(w);
        }
        int timeout = -1;
        if (askAgainAt_)
            timeout =
                static_cast<int>(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            *askAgainAt_ - std::chrono::steady_clock::now())
                                                            .count()));
        if (::poll(fds.data(), fds.size(), timeout) < 0) continue;
        if (askAgainAt_ && std::chrono::steady_clock::now() >= *askAgainAt_) askRefusedAgain();
        if (fds[0].revents) {
            char drained[64];
            (void)!::read(wake_[0], drained, sizeof drained);
            if (stop_) break;
            addRequestedMatches();
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            // One handled before may have taken this watch away.
            if (!fds[i].revents || std::find(watches.begin(), watches.end(), polled[i]) == watches.end())
                continue;
            dbus()->dbus_watch_handle(polled[i], watchConditions(fds[i].revents));
        }
    }
    closeSession(reader_);
    reader_ = nullptr;
    return heard_ != heard;
}

bool DBusNotifications::takeMessages() {
    while (DBusMessage* m = dbus()->dbus_connection_pop_message(reader_)) {
        // Said by the library itself, not the bus.
        const bool ended = dbus()->dbus_message_is_signal(m, DBUS_INTERFACE_LOCAL, "Disconnected");
        if (!ended) ++heard_;
        const int type = dbus()->dbus_message_get_type(m);
        if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
            if (auto asked = awaiting_.find(dbus()->dbus_message_get_reply_serial(m));
                asked != awaiting_.end()) {
                const std::string name = asked->second;
                awaiting_.erase(asked);
                asked_.erase(name);
                answerMatch(name, type == DBUS_MESSAGE_TYPE_METHOD_RETURN);
            }
        }
        const char* text = nullptr;
        if (dbus()->dbus_message_is_signal(m, kInterface, kMember) &&
            dbus()->dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
            deliver(text);
        dbus()->dbus_message_unref(m);
        if (ended) return false;
    }
    return true;
}

void DBusNotifications::rest(std::chrono::seconds pause) {
    const auto end = std::chrono::steady_clock::now() + pause;
    while (!stop_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd wake{wake_[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wake, 1, static_cast<int>(left.count())) == 0) return;
        char drained[64];
        (void)!::read(wake_[0], drained, sizeof drained);
    }
}

void DBusNotifications::deliver(const std::string& name, bool catchingUpOnly) {
    std::lock_guard lock(mutex_);
    for (auto& [id, o] : observers_) {
        if (o.name != name || (catchingUpOnly && !o.catchingUp) || o.waiting->exchange(true)) continue;
        std::weak_ptr<std::function<void()>> weak = o.handler;
        loop_->post([weak, waiting = o.waiting] {
            // Cleared first: a notification posted while the handler runs is delivered again.
            waiting->store(false);
            if (auto h = weak.lock()) (*h)();
        });
    }
}

} // namespace pierwick::host
