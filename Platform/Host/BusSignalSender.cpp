#include "BusSignalSender.h"

#include "HostProcesses.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace pierwick::host {

namespace {

constexpr timeval kAnswerTimeout{5, 0};

// One message in little-endian wire form: the fixed header, the header fields, the body.
class Message {
  public:
    enum Type : char { methodCall = 1, signal = 4 };
    enum Field : char { path = 1, interface = 2, member = 3, destination = 6, signature = 8 };

    Message(Type type, uint32_t serial) {
        bytes_ = {'l', type, 0, 1};
        u32(0); // body length, set by finish()
        u32(serial);
        u32(0); // length of the field array, set by finish()
    }

    void field(Field code, char type, std::string_view value) {
        align(8);
        bytes_ += code;
        bytes_ += {1, type, 0};
        if (type == 'g')
            signatureText(value);
        else
            text(value);
    }

    std::string finish(std::string_view stringBody) {
        put32(12, static_cast<uint32_t>(bytes_.size() - 16));
        align(8);
        if (stringBody.data()) {
            const size_t start = bytes_.size();
            text(stringBody);
            put32(4, static_cast<uint32_t>(bytes_.size() - start));
        }
        return std::move(bytes_);
    }

  private:
    void align(size_t n) { bytes_.resize((bytes_.size() + n - 1) / n * n, '\0'); }
    void u32(uint32_t v) {
        align(4);
        for (int i = 0; i < 4; ++i)
            bytes_ += static_cast<char>(v >> (8 * i));
    }
    void put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_[at + i] = static_cast<char>(v >> (8 * i));
    }
    void text(std::string_view s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes_.append(s);
        bytes_ += '\0';
    }
    void signatureText(std::string_view s) {
        bytes_ += static_cast<char>(s.size());
        bytes_.append(s);
        bytes_ += '\0';
    }

    std::string bytes_;
};

std::string helloMessage() {
    Message m(Message::methodCall, 1);
    m.field(Message::path, 'o', "/org/freedesktop/DBus");
    m.field(Message::destination, 's', "org.freedesktop.DBus");
    m.field(Message::interface, 's', "org.freedesktop.DBus");
    m.field(Message::member, 's', "Hello");
    return m.finish({});
}

// Undoes an address value's %xx escapes; false for a malformed escape.
bool unescape(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size()) return false;
        char hex[3] = {in[i + 1], in[i + 2], 0};
        char* end = nullptr;
        long v = std::strtol(hex, &end, 16);
        if (end != hex + 2) return false;
        out += static_cast<char>(v);
        i += 2;
    }
    return true;
}

// The socket address of one "unix:" entry (path= or abstract=), or false.
bool unixSocketAddress(std::string_view keys, sockaddr_un& sa, socklen_t& length) {
    while (!keys.empty()) {
        const size_t comma = keys.find(',');
        std::string_view pair = keys.substr(0, comma);
        keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = pair.substr(0, eq);
        const bool abstract = key == "abstract";
        if (key != "path" && !abstract) continue;
        std::string value;
        if (!unescape(pair.substr(eq + 1), value) || value.empty() || value.size() + 1 > sizeof sa.sun_path)
            return false;
        std::memset(&sa, 0, sizeof sa);
        sa.sun_family = AF_UNIX;
        std::memcpy(sa.sun_path + (abstract ? 1 : 0), value.data(), value.size());
        // A path counts its terminating zero; an abstract name its leading one.
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + value.size() + 1);
        return true;
    }
    return false;
}

// Sends all of `bytes`; a closed connection is an error, not a SIGPIPE.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c == 0 || c >= 0x80) return false;
    return true;
}

// Reads the authentication answer's line; the bus sends nothing after it until we begin.
bool readLine(int fd, std::string& line) {
    line.clear();
    char chunk[256];
    while (line.size() < 1024) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        line.append(chunk, static_cast<size_t>(n));
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) return true;
    }
    return false;
}

} // namespace

BusSignalSender::BusSignalSender(std::string address) : address_(std::move(address)) {}

BusSignalSender::~BusSignalSender() {
    if (fd_ < 0) return;
    // Closed with unread bytes (our name, say), the connection would be reset, and the bus may then
    // drop signals it had not read yet. So: no more from us, then read what the bus still sends until
    // it has taken everything and closes its end.
    ::shutdown(fd_, SHUT_WR);
    // A bus that keeps talking (signals to everyone, say) need not close it: the wait ends all the
    // same once the answer time-out has passed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerTimeout.tv_sec);
    char buffer[512];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd readable{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) == 0) break;
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        break;
    }
    disconnect();
}

namespace {

// "unix:path=…" for a socket of this user's at `path`, escaped for an address; empty when there is none.
std::string ownSocketAddress(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return {};
    std::string escaped;
    for (char c : path) {
        if (c == '%' || c == ',' || c == ';' || c == '=') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", static_cast<unsigned char>(c));
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    return "unix:path=" + escaped;
}

} // namespace

std::string BusSignalSender::sessionAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        if (auto address = ownSocketAddress(std::string(runtime) + "/bus"); !address.empty()) return address;
    // The bus `tools/run` keeps for the app where the session has none.
    if (const std::string folder = HostProcesses::runtimeFolderPath(); !folder.empty())
        if (auto address = ownSocketAddress(folder + "/bus"); !address.empty()) return address;
    // Without any, the D-Bus library's own ways of finding a bus are the only ones left, and they all
    // go through the X display (the bus's address on the root window, or a bus started for it).
    const char* display = std::getenv("DISPLAY");
    return display && *display ? "autolaunch:" : "";
}

bool BusSignalSender::stillOpen() {
    // What the bus sent us (Hello's answer, our name) is read and dropped; an end of file means it
    // closed the connection.
    char buffer[512];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void BusSignalSender::disconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

BusSignalSender::Result BusSignalSender::connect() {
    bool otherTransport = false;
    std::string_view entries = address_;
    while (!entries.empty() && fd_ < 0) {
        const size_t semicolon = entries.find(';');
        std::string_view entry = entries.substr(0, semicolon);
        entries = semicolon == std::string_view::npos ? std::string_view() : entries.substr(semicolon + 1);
        if (entry.empty()) continue;
        sockaddr_un sa;
        socklen_t length = 0;
        if (entry.substr(0, 5) != "unix:" || !unixSocketAddress(entry.substr(5), sa, length)) {
            otherTransport = true;
            continue;
        }
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return Result::failed;
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), length) != 0) disconnect();
    }
    if (fd_ < 0) return otherTransport ? Result::unsupported : Result::failed;

    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &kAnswerTimeout, sizeof kAnswerTimeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &kAnswerTimeout, sizeof kAnswerTimeout);
    // EXTERNAL: the bus learns who we are from the socket; we name our user id, hex-encoded digits.
    std::string auth("\0AUTH EXTERNAL ", 15);
    for (char digit : std::to_string(::getuid())) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(digit));
        auth += hex;
    }
    auth += "\r\n";
    std::string line;
    if (!sendAll(fd_, auth) || !readLine(fd_, line) || line.compare(0, 3, "OK ") != 0 ||
        !sendAll(fd_, "BEGIN\r\n" + helloMessage())) {
        disconnect();
        return Result::failed;
    }
    serial_ = 1;
    // The bus answers Hello first; an error or a closed connection means it will not carry our signals.
    char answer[16];
    size_t got = 0;
    while (got < 2) {
        const ssize_t n = ::read(fd_, answer + got, sizeof answer - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    constexpr char kMethodReturn = 2;
    if (got < 2 || answer[1] != kMethodReturn) {
        disconnect();
        return Result::failed;
    }
    return Result::sent;
}

std::string BusSignalSender::signalMessage(uint32_t serial, std::string_view path, std::string_view interface,
                                           std::string_view member, std::string_view argument) {
    Message m(Message::signal, serial);
    m.field(Message::path, 'o', path);
    m.field(Message::interface, 's', interface);
    m.field(Message::member, 's', member);
    m.field(Message::signature, 'g', "s");
    return m.finish(argument);
}

BusSignalSender::Result BusSignalSender::send(std::string_view path, std::string_view interface,
                                              std::string_view member, std::string_view argument) {
    // Names and text outside ASCII need the library's validation; ours are all ASCII.
    if (!isAscii(argument)) return Result::unsupported;
    if (fd_ >= 0 && !stillOpen()) disconnect();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool fresh = fd_ < 0;
        if (fresh) {
            if (Result r = connect(); r != Result::sent) return r;
        }
        const std::string message = signalMessage(++serial_, path, interface, member, argument);
        if (sendAll(fd_, message)) return Result::sent;
        disconnect();
        if (fresh) break;
    }
    return Result::failed;
}

} // namespace pierwick::host
