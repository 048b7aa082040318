#pragma once
// A sender of signals on the D-Bus session bus that speaks the wire protocol itself: EXTERNAL
// authentication, Hello, and signals carrying one string. A process that only announces something
// (the command line after a write) so loads no D-Bus library and what it links.
// It reaches buses on Unix sockets (a path or an abstract name); for any other address it reports
// `unsupported`, and the caller uses the full D-Bus library instead.

#include <cstdint>
#include <string>
#include <string_view>

namespace pierwick::host {

class BusSignalSender {
  public:
    enum class Result { sent, failed, unsupported };

    // `address` is a D-Bus server address list, as in DBUS_SESSION_BUS_ADDRESS.
    explicit BusSignalSender(std::string address);
    // The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user's runtime folder's "bus", else
    // the "bus" in the app's own run folder (the one `tools/run` keeps), else, in an X session (DISPLAY
    // set, which can still name a bus), "autolaunch:" (left to the library).
    // Empty when there is no bus to find: nothing need be loaded or sent.
    static std::string sessionAddress();
    // Waits until the bus has read everything sent and closed its end (at most the answer time-out).
    ~BusSignalSender();
    BusSignalSender(const BusSignalSender&) = delete;
    BusSignalSender& operator=(const BusSignalSender&) = delete;

    // Connects on first use, and again when the bus has closed the connection.
    Result send(std::string_view path, std::string_view interface, std::string_view member,
                std::string_view argument);

    // One signal as it goes on the wire (little-endian), with `serial`; exposed for tests.
    static std::string signalMessage(uint32_t serial, std::string_view path, std::string_view interface,
                                     std::string_view member, std::string_view argument);

  private:
    Result connect();
    bool stillOpen();
    void disconnect();

    std::string address_;
    int fd_ = -1;
    uint32_t serial_ = 0;
};

} // namespace pierwick::host
