#include "DBusNotifications.h"

#include "BusSignalSender.h"

#include "Platform/FunctionTable.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <vector>

namespace pierwick::host {

namespace {

// libdbus is loaded on first use, so a process that never touches the bus (a command-line read)
// does not pay for loading it and everything it links.
// clang-format off
#define PIERWICK_DBUS_FUNCTIONS(X) \
    X(dbus_bus_register) \
    X(dbus_connection_close) \
    X(dbus_connection_flush) \
    X(dbus_connection_get_unix_fd) \
    X(dbus_connection_open_private) \
    X(dbus_connection_pop_message) \
    X(dbus_connection_read_write) \
    X(dbus_connection_send) \
    X(dbus_connection_set_exit_on_disconnect) \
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
    X(dbus_message_get_reply_serial)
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

// The session bus as the command line finds it, so the app and the command line always share one.
DBusConnection* connectSession() {
    const std::string address = BusSignalSender::sessionAddress();
    const LibDBus* d = address.empty() ? nullptr : dbus();
    if (!d) return nullptr;
    DBusError error;
    d->dbus_error_init(&error);
    DBusConnection* c = d->dbus_connection_open_private(address.c_str(), &error);
    if (c && !d->dbus_bus_register(c, &error)) {
        d->dbus_connection_close(c);
        d->dbus_connection_unref(c);
        c = nullptr;
    }
    d->dbus_error_free(&error);
    if (c) d->dbus_connection_set_exit_on_disconnect(c, false);
    return c;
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

DBusNotifications::DBusNotifications(platform::MainLoop* loop) : loop_(loop) {}

DBusNotifications::~DBusNotifications() {
    if (thread_.joinable()) {
        stop_ = true;
        char b = 0;
        (void)!::write(wake_[1], &b, 1);
        thread_.join();
    }
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
    for (DBusConnection* c : {sender_, reader_}) {
        if (!c) continue;
        dbus()->dbus_connection_close(c);
        dbus()->dbus_connection_unref(c);
    }
}

bool DBusNotifications::post(const std::string& name) {
    if (address_.empty()) return false;
    if (BusSignalSender::Result r = wire_.send(kPath, kInterface, kMember, name);
        r != BusSignalSender::Result::unsupported)
        return r == BusSignalSender::Result::sent;
    if (!sender_) sender_ = connectSession();
    if (!sender_) return false;
    DBusMessage* m = dbus()->dbus_message_new_signal(kPath, kInterface, kMember);
    if (!m) return false;
    const char* text = name.c_str();
    bool ok = dbus()->dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) &&
              dbus()->dbus_connection_send(sender_, m, nullptr);
    dbus()->dbus_message_unref(m);
    if (ok) dbus()->dbus_connection_flush(sender_);
    return ok;
}

platform::DistributedNotifications::ObserverId DBusNotifications::observe(const std::string& name,
                                                                          std::function<void()> handler) {
    if (!loop_ || (!thread_.joinable() && !startReader()) || !listenFor(name)) return 0;
    std::lock_guard lock(mutex_);
    ObserverId id = nextId_++;
    observers_[id] = Observer{name, std::make_shared<std::function<void()>>(std::move(handler))};
    return id;
}

void DBusNotifications::removeObserver(ObserverId id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

bool DBusNotifications::listenFor(const std::string& name) {
    std::unique_lock lock(matchMutex_);
    if (matched_.count(name)) return true;
    if (readerGone_) return false;
    requested_.insert(name);
    char b = 0;
    (void)!::write(wake_[1], &b, 1);
    // The answer comes in its turn, behind whatever the bus was already sending this connection (a
    // flood of signals, say), so it is awaited for as long as the bus keeps talking.
    auto answered = [&] { return !requested_.count(name) || readerGone_; };
    for (;;) {
        const std::uint64_t heard = heard_;
        if (matchAnswered_.wait_for(lock, kQuietLimit, answered) || heard_ == heard) break;
    }
    return matched_.count(name) > 0;
}

void DBusNotifications::addRequestedMatches() {
    std::unique_lock lock(matchMutex_);
    std::vector<std::string> names;
    for (const auto& name : requested_)
        if (!asked_.count(name)) names.push_back(name);
    lock.unlock();
    for (const auto& name : names) {
        // Asked without waiting for the answer: the reader goes on taking what arrives meanwhile.
        DBusMessage* m = dbus()->dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                              "org.freedesktop.DBus", "AddMatch");
        const std::string rule = matchRule(name);
        const char* text = rule.c_str();
        dbus_uint32_t serial = 0;
        const bool sent = m &&
                          dbus()->dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) &&
                          dbus()->dbus_connection_send(reader_, m, &serial);
        if (m) dbus()->dbus_message_unref(m);
        if (sent) {
            asked_[name] = serial;
            awaiting_[serial] = name;
        } else {
            answerMatch(name, false);
        }
    }
    if (!names.empty()) dbus()->dbus_connection_flush(reader_);
}

void DBusNotifications::answerMatch(const std::string& name, bool matched) {
    std::lock_guard lock(matchMutex_);
    requested_.erase(name);
    if (matched) matched_.insert(name);
    matchAnswered_.notify_all();
}

bool DBusNotifications::startReader() {
    if (address_.empty()) return false;
    reader_ = connectSession();
    if (!reader_) return false;
    int fd = -1;
    if (!dbus()->dbus_connection_get_unix_fd(reader_, &fd) || ::pipe2(wake_, O_CLOEXEC) != 0) return false;
    thread_ = std::thread([this] { readLoop(); });
    return true;
}

void DBusNotifications::readLoop() {
    int fd = -1;
    dbus()->dbus_connection_get_unix_fd(reader_, &fd);
    while (!stop_) {
        while (DBusMessage* m = dbus()->dbus_connection_pop_message(reader_)) {
            ++heard_;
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
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) {
            char drained[64];
            (void)!::read(wake_[0], drained, sizeof drained);
            if (stop_) break;
            addRequestedMatches();
        }
        if (fds[0].revents && !dbus()->dbus_connection_read_write(reader_, 0)) break; // disconnected
    }
    std::lock_guard lock(matchMutex_);
    readerGone_ = true;
    matchAnswered_.notify_all();
}

void DBusNotifications::deliver(const std::string& name) {
    std::lock_guard lock(mutex_);
    for (auto& [id, o] : observers_) {
        if (o.name != name || o.waiting->exchange(true)) continue;
        std::weak_ptr<std::function<void()>> weak = o.handler;
        loop_->post([weak, waiting = o.waiting] {
            // Cleared first: a notification posted while the handler runs is delivered again.
            waiting->store(false);
            if (auto h = weak.lock()) (*h)();
        });
    }
}

} // namespace pierwick::host
