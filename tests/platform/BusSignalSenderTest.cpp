// The wire-level signal sender: its messages are what the D-Bus library reads, it authenticates and
// says Hello before its first signal, it reports a bus that refuses it, it connects once more after the
// bus closed the connection, it ends its connection without resetting it (a reset bus may drop
// signals it has not read yet), and it leaves addresses it can't reach to the library.

#include "Platform/Host/BusSignalSender.h"

#include "support/EnvironmentScope.h"

#include <gtest/gtest.h>

#include <dbus/dbus.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace pierwick;
using host::BusSignalSender;

namespace {

constexpr const char* kPath = "/com/quillmoor/pierwick/Test";
constexpr const char* kInterface = "com.quillmoor.pierwick.Test";
constexpr const char* kMember = "Posted";

// A stand-in bus on an abstract socket that serves each connection by `script`.
class FakeBus {
  public:
    enum class Answer { helloReturn, helloError, refuseAuth, closeAfterHello };

    explicit FakeBus(std::vector<Answer> script) : script_(std::move(script)) {
        name_ = "pierwick-test-bus-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        std::memcpy(sa.sun_path + 1, name_.data(), name_.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name_.size());
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&sa), length), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeBus() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string address() const { return "unix:abstract=" + name_; }
    // Everything each of the first `n` connections sent, once the bus has closed them.
    std::vector<std::string> received(size_t n) {
        std::unique_lock lock(mutex_);
        served_.wait(lock, [&] { return received_.size() >= n; });
        return received_;
    }
    // Whether each connection served so far ended in an orderly way rather than by a reset.
    std::vector<bool> endedCleanly() {
        std::lock_guard lock(mutex_);
        return clean_;
    }

  private:
    static std::string message(char type) {
        // A reply with no fields or body: enough for a client that reads the type.
        return std::string{'l', type, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    }
    void serve() {
        for (Answer answer : script_) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            std::string got;
            ssize_t n = 0;
            auto readSome = [&] {
                char buffer[4096];
                n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) got.append(buffer, static_cast<size_t>(n));
                return n > 0;
            };
            while (got.find("\r\n") == std::string::npos && readSome()) {
            }
            const std::string reply = answer == Answer::refuseAuth
                                          ? "REJECTED EXTERNAL\r\n"
                                          : "OK 0123456789abcdef0123456789abcdef\r\n";
            (void)!::write(fd, reply.data(), reply.size());
            if (answer != Answer::refuseAuth) {
                while (got.find("Hello") == std::string::npos && readSome()) {
                }
                // As a real bus does, the answer is followed at once by a signal naming the sender.
                const std::string hello = message(answer == Answer::helloError ? 3 : 2) + message(4);
                (void)!::write(fd, hello.data(), hello.size());
                if (answer == Answer::closeAfterHello) {
                    while (got.find("Posted") == std::string::npos && readSome()) {
                    }
                } else {
                    while (readSome()) {
                    } // until the sender closes
                }
            }
            ::close(fd);
            std::lock_guard lock(mutex_);
            received_.push_back(got);
            clean_.push_back(n == 0);
            served_.notify_all();
        }
    }

    static inline std::atomic<int> counter_{0};
    std::vector<Answer> script_;
    std::string name_;
    int listener_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable served_;
    std::vector<std::string> received_;
    std::vector<bool> clean_;
};

} // namespace

TEST(BusSignalSender, TheLibraryReadsItsSignal) {
    const std::string wire =
        BusSignalSender::signalMessage(7, kPath, kInterface, kMember, "com.quillmoor.x.changed");
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* m = dbus_message_demarshal(wire.data(), static_cast<int>(wire.size()), &error);
    ASSERT_NE(m, nullptr) << error.message;
    EXPECT_EQ(dbus_message_get_serial(m), 7u);
    EXPECT_TRUE(dbus_message_is_signal(m, kInterface, kMember));
    EXPECT_STREQ(dbus_message_get_path(m), kPath);
    const char* text = nullptr;
    ASSERT_TRUE(dbus_message_get_args(m, &error, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID));
    EXPECT_STREQ(text, "com.quillmoor.x.changed");
    dbus_message_unref(m);
}

TEST(BusSignalSender, AuthenticatesSaysHelloThenSends) {
    FakeBus bus({FakeBus::Answer::helloReturn});
    {
        BusSignalSender sender(bus.address());
        EXPECT_EQ(sender.send(kPath, kInterface, kMember, "a"), BusSignalSender::Result::sent);
        EXPECT_EQ(sender.send(kPath, kInterface, kMember, "b"), BusSignalSender::Result::sent);
    }
    const std::vector<std::string> got = bus.received(1);
    std::string uid;
    for (char digit : std::to_string(::getuid()))
        uid += std::to_string(digit / 16) + "0123456789abcdef"[digit % 16];
    const std::string auth = std::string("\0AUTH EXTERNAL ", 15) + uid + "\r\nBEGIN\r\n";
    ASSERT_EQ(got[0].compare(0, auth.size(), auth), 0);
    const std::string signals = BusSignalSender::signalMessage(2, kPath, kInterface, kMember, "a") +
                                BusSignalSender::signalMessage(3, kPath, kInterface, kMember, "b");
    EXPECT_EQ(got[0].substr(got[0].size() - signals.size()), signals);
}

TEST(BusSignalSender, ReportsWhatItCannotSend) {
    struct Case {
        const char* what;
        std::vector<FakeBus::Answer> script;
        BusSignalSender::Result first;
    };
    const Case cases[] = {
        {"authentication refused", {FakeBus::Answer::refuseAuth}, BusSignalSender::Result::failed},
        {"Hello answered with an error", {FakeBus::Answer::helloError}, BusSignalSender::Result::failed},
    };
    for (const Case& c : cases) {
        FakeBus bus(c.script);
        BusSignalSender sender(bus.address());
        EXPECT_EQ(sender.send(kPath, kInterface, kMember, "a"), c.first) << c.what;
    }
}

TEST(BusSignalSender, ConnectsAgainAfterTheBusClosedTheConnection) {
    FakeBus bus({FakeBus::Answer::closeAfterHello, FakeBus::Answer::helloReturn});
    {
        BusSignalSender sender(bus.address());
        EXPECT_EQ(sender.send(kPath, kInterface, kMember, "a"), BusSignalSender::Result::sent);
        bus.received(1); // the bus has closed the first connection
        EXPECT_EQ(sender.send(kPath, kInterface, kMember, "b"), BusSignalSender::Result::sent);
    }
    const std::vector<std::string> got = bus.received(2);
    const std::string b = BusSignalSender::signalMessage(2, kPath, kInterface, kMember, "b");
    EXPECT_EQ(got[1].substr(got[1].size() - b.size()), b);
    // One signal, then the end: what the bus sent after its answer was read, so no reset.
    EXPECT_TRUE(bus.endedCleanly()[1]);
}

TEST(BusSignalSender, LeavesOtherAddressesToTheLibrary) {
    struct Case {
        std::string address;
        std::string argument;
        BusSignalSender::Result result;
    };
    const Case cases[] = {
        {"tcp:host=localhost,port=1", "a", BusSignalSender::Result::unsupported},
        {"autolaunch:", "a", BusSignalSender::Result::unsupported},
        {"unix:path=/nonexistent/bus;tcp:host=localhost,port=1", "a", BusSignalSender::Result::unsupported},
        {"unix:path=/nonexistent/bus", "a", BusSignalSender::Result::failed},
        {"unix:path=/nonexistent/b%zzus", "a", BusSignalSender::Result::unsupported},
        {"unix:path=/nonexistent/bus", "caf\xc3\xa9", BusSignalSender::Result::unsupported},
    };
    for (const Case& c : cases) {
        BusSignalSender sender(c.address);
        EXPECT_EQ(sender.send(kPath, kInterface, kMember, c.argument), c.result) << c.address;
    }
}

TEST(BusSignalSender, FindsTheSessionBusOrNoneWithoutAnXSession) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/pierwick-bus-XXXXXX";
    const fs::path runtime = ::mkdtemp(tmpl), bare = runtime / "bare";
    fs::create_directories(bare);
    // Bus sockets of this user: in the runtime folder, and in the app's run folder where `tools/run`
    // keeps one (under the runtime folder when there is one, else under the cache folder).
    std::vector<int> listeners;
    auto listen = [&](const fs::path& path) {
        fs::create_directories(path.parent_path());
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        std::memcpy(sa.sun_path, path.c_str(), path.string().size() + 1);
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        listeners.push_back(listener);
        return "unix:path=" + path.string();
    };
    const std::string runtimeBus = listen(runtime / "bus");
    const fs::path appRuntime = runtime / "app-runtime", cache = runtime / "cache";
    const std::string appRuntimeBus = listen(appRuntime / "pierwick/bus");
    const std::string cacheBus = listen(cache / "Pierwick/run/bus");

    struct Case {
        std::optional<std::string> address, runtime, display;
        std::string found;
        std::optional<std::string> cache = std::nullopt;
    };
    const Case cases[] = {
        {"unix:path=/x", bare.string(), std::nullopt, "unix:path=/x"},
        {std::nullopt, runtime.string(), std::nullopt, runtimeBus},
        // The app's own bus, where the session has none; before the X session's.
        {std::nullopt, appRuntime.string(), ":5", appRuntimeBus},
        {std::nullopt, std::nullopt, ":5", cacheBus, cache.string()},
        {std::nullopt, runtime.string(), std::nullopt, runtimeBus, cache.string()},
        // No bus to be found but through an X session: left to the library.
        {std::nullopt, bare.string(), ":5", "autolaunch:"},
        {std::nullopt, std::nullopt, ":5", "autolaunch:"},
        // Neither: there is no bus, and nothing is loaded to look for one.
        {std::nullopt, bare.string(), std::nullopt, ""},
        {std::nullopt, std::nullopt, "", ""},
        {"", bare.string(), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        test::EnvironmentScope scope({{"DBUS_SESSION_BUS_ADDRESS", c.address},
                                      {"XDG_RUNTIME_DIR", c.runtime},
                                      {"DISPLAY", c.display},
                                      {"XDG_CACHE_HOME", c.cache.value_or(bare.string())}});
        EXPECT_EQ(BusSignalSender::sessionAddress(), c.found)
            << c.address.value_or("-") << " " << c.runtime.value_or("-") << " " << c.display.value_or("-");
    }
    for (int listener : listeners)
        ::close(listener);
    fs::remove_all(runtime);
}
