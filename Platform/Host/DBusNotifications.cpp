#include "DBusNotifications.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace pierwick::host {

namespace {

DBusConnection* connectSession() {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* c = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (c) dbus_connection_set_exit_on_disconnect(c, false);
    return c;
}

std::string matchRule() {
    return std::string("type='signal',interface='") + DBusNotifications::kInterface + "',member='" +
           DBusNotifications::kMember + "'";
}

} // namespace

DBusNotifications::DBusNotifications(platform::MainLoop* loop) : loop_(loop) { dbus_threads_init_default(); }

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
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
}

bool DBusNotifications::post(const std::string& name) {
    if (!sender_) sender_ = connectSession();
    if (!sender_) return false;
    DBusMessage* m = dbus_message_new_signal(kPath, kInterface, kMember);
    if (!m) return false;
    const char* text = name.c_str();
    bool ok = dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) &&
              dbus_connection_send(sender_, m, nullptr);
    dbus_message_unref(m);
    if (ok) dbus_connection_flush(sender_);
    return ok;
}

platform::DistributedNotifications::ObserverId DBusNotifications::observe(const std::string& name,
                                                                          std::function<void()> handler) {
    if (!loop_ || (!thread_.joinable() && !startReader())) return 0;
    std::lock_guard lock(mutex_);
    ObserverId id = nextId_++;
    observers_[id] = Observer{name, std::make_shared<std::function<void()>>(std::move(handler))};
    return id;
}

void DBusNotifications::removeObserver(ObserverId id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

bool DBusNotifications::startReader() {
    reader_ = connectSession();
    if (!reader_) return false;
    DBusError error;
    dbus_error_init(&error);
    dbus_bus_add_match(reader_, matchRule().c_str(), &error); // blocks until the bus has the rule
    bool failed = dbus_error_is_set(&error);
    dbus_error_free(&error);
    int fd = -1;
    if (failed || !dbus_connection_get_unix_fd(reader_, &fd) || ::pipe2(wake_, O_CLOEXEC) != 0) return false;
    thread_ = std::thread([this] { readLoop(); });
    return true;
}

void DBusNotifications::readLoop() {
    int fd = -1;
    dbus_connection_get_unix_fd(reader_, &fd);
    while (!stop_) {
        while (DBusMessage* m = dbus_connection_pop_message(reader_)) {
            const char* text = nullptr;
            if (dbus_message_is_signal(m, kInterface, kMember) &&
                dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
                deliver(text);
            dbus_message_unref(m);
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) break;
        if (!dbus_connection_read_write(reader_, 0)) break; // disconnected
    }
}

void DBusNotifications::deliver(const std::string& name) {
    std::lock_guard lock(mutex_);
    for (auto& [id, o] : observers_) {
        if (o.name != name) continue;
        std::weak_ptr<std::function<void()>> weak = o.handler;
        loop_->post([weak] {
            if (auto h = weak.lock()) (*h)();
        });
    }
}

} // namespace pierwick::host
