#pragma once
// A session bus of the test's own that misbehaves as told, on a Unix socket or on TCP at 127.0.0.1,
// in a thread of its own. As made, it takes every connection and never says a word (a bus whose
// daemon hangs). It can also let a connection in and answer its Hello, send it a signal every so
// often, and answer its match rules: refuse the first so many, take the rest. It answers nothing else,
// and never closes a connection, not even one whose other end has.
// `address()` names it as DBUS_SESSION_BUS_ADDRESS does; `matchRequests()` counts the match rules
// asked for so far.

#include "support/LoopbackListener.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pierwick::test {

struct FakeBusBehaviour {
    // Lets connections in and answers Hello; without it the bus reads and says nothing at all.
    bool answersHello = false;
    // Sends every connection let in a signal this often; none when zero.
    std::chrono::milliseconds signalEvery{0};
    // Answers match rules: refuses the first `refusedMatches` asked for on the bus, takes the rest.
    bool answersMatches = false;
    int refusedMatches = 0;
};

class FakeBus {
  public:
    enum class Transport { unixSocket, tcp };
    using Behaviour = FakeBusBehaviour;

    // A Unix socket is made at `socketPath`, which the D-Bus library reaches only when its path is at
    // most 99 bytes long.
    FakeBus(Transport transport, const std::filesystem::path& socketPath, Behaviour behaviour = {})
        : behaviour_(behaviour) {
        if (transport == Transport::tcp) {
            int port = 0;
            listener_ = listenOnLoopback(port);
            address_ = "tcp:host=127.0.0.1,port=" + std::to_string(port);
        } else {
            listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un sa{};
            sa.sun_family = AF_UNIX;
            socketPath.string().copy(sa.sun_path, sizeof sa.sun_path - 1);
            ::bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
            ::listen(listener_, 16);
            address_ = "unix:path=" + socketPath.string();
        }
        if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeBus() {
        char byte = 0;
        (void)!::write(stop_[1], &byte, 1);
        thread_.join();
        for (auto& [fd, connection] : connections_)
            ::close(fd);
        for (int fd : {listener_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
    }
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;

    const std::string& address() const { return address_; }
    int matchRequests() const { return matchRequests_; }

  private:
    struct Connection {
        bool begun = false; // past authentication, on to messages
        bool ended = false; // the other end has closed; the bus goes on talking to it
        std::string input;
        uint32_t serial = 0; // of the bus's last message to it
    };

    // One message in little-endian wire form, as the bus sends it.
    class Message {
      public:
        enum Type : char { methodReturn = 2, error = 3, signal = 4 };
        Message(Type type, uint32_t serial) : bytes_{'l', type, 0, 1} {
            number(0);
            number(serial);
            number(0);
        }
        Message& field(char code, char type, std::string_view value) {
            start(code, type);
            text(value);
            return *this;
        }
        Message& replyTo(uint32_t serial) {
            start(5, 'u');
            number(serial);
            return *this;
        }
        std::string finish(std::optional<std::string_view> stringBody = std::nullopt) {
            if (stringBody) {
                start(8, 'g');
                bytes_ += {1, 's', 0};
            }
            put(12, static_cast<uint32_t>(bytes_.size() - 16));
            bytes_.resize((bytes_.size() + 7) / 8 * 8, '\0');
            if (stringBody) {
                const size_t begin = bytes_.size();
                text(*stringBody);
                put(4, static_cast<uint32_t>(bytes_.size() - begin));
            }
            return bytes_;
        }

      private:
        void start(char code, char type) {
            bytes_.resize((bytes_.size() + 7) / 8 * 8, '\0');
            bytes_ += {code, 1, type, 0};
        }
        void number(uint32_t v) {
            bytes_.resize((bytes_.size() + 3) / 4 * 4, '\0');
            bytes_.append(4, '\0');
            put(bytes_.size() - 4, v);
        }
        void text(std::string_view s) {
            number(static_cast<uint32_t>(s.size()));
            bytes_.append(s);
            bytes_ += '\0';
        }
        void put(size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes_[at + i] = static_cast<char>(v >> (8 * i));
        }
        std::string bytes_;
    };

    static uint32_t number(const std::string& bytes, size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    }

    // The member a method call names, from its header fields; empty for another kind of message.
    static std::string calledMember(const std::string& m, size_t fieldsEnd) {
        if (m[1] != 1) return {};
        for (size_t at = 16; at < fieldsEnd;) {
            at = (at + 7) / 8 * 8;
            const char code = m[at];
            const size_t signatureLength = static_cast<unsigned char>(m[at + 1]);
            const char type = m[at + 2];
            at += 3 + signatureLength;
            if (type == 'g') {
                at += 1 + static_cast<unsigned char>(m[at]) + 1;
            } else if (type == 'u') {
                at = (at + 3) / 4 * 4 + 4;
            } else {
                at = (at + 3) / 4 * 4;
                const uint32_t length = number(m, at);
                if (code == 3) return m.substr(at + 4, length);
                at += 4 + length + 1;
            }
        }
        return {};
    }

    void send(int fd, Connection& c, const std::string& bytes) {
        (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ++c.serial;
    }

    void answer(int fd, Connection& c, uint32_t serial, const std::string& member) {
        Message reply(Message::methodReturn, c.serial + 1);
        reply.replyTo(serial);
        if (member == "Hello") return send(fd, c, reply.finish(":1." + std::to_string(fd)));
        if (member != "AddMatch") return;
        const int asked = ++matchRequests_;
        if (!behaviour_.answersMatches) return;
        if (asked > behaviour_.refusedMatches) return send(fd, c, reply.finish());
        send(fd, c,
             Message(Message::error, c.serial + 1)
                 .replyTo(serial)
                 .field(4, 's', "org.freedesktop.DBus.Error.LimitsExceeded")
                 .finish());
    }

    // Takes what the connection sent: its authentication lines, then its messages. False once the
    // other end has closed (the bus never closes its own).
    bool read(int fd, Connection& c) {
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n <= 0) return n < 0 && errno == EAGAIN;
        c.input.append(chunk, static_cast<size_t>(n));
        while (!c.begun) {
            const size_t end = c.input.find("\r\n");
            if (end == std::string::npos) return true;
            const std::string line = c.input.substr(0, end);
            c.input.erase(0, end + 2);
            if (line.find("AUTH") != std::string::npos)
                (void)!::send(fd, "OK 0123456789abcdef0123456789abcdef\r\n", 37, MSG_NOSIGNAL);
            else if (line == "BEGIN")
                c.begun = true;
            else
                (void)!::send(fd, "ERROR\r\n", 7, MSG_NOSIGNAL);
        }
        while (c.input.size() >= 16) {
            const size_t fieldsEnd = 16 + number(c.input, 12);
            const size_t length = (fieldsEnd + 7) / 8 * 8 + number(c.input, 4);
            if (c.input.size() < length) break;
            answer(fd, c, number(c.input, 8), calledMember(c.input, fieldsEnd));
            c.input.erase(0, length);
        }
        return true;
    }

    void serve() {
        using Clock = std::chrono::steady_clock;
        auto nextSignal = Clock::now() + behaviour_.signalEvery;
        for (;;) {
            std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (behaviour_.answersHello)
                for (auto& [fd, connection] : connections_)
                    if (!connection.ended) fds.push_back({fd, POLLIN, 0});
            int timeout = -1;
            if (behaviour_.signalEvery.count() > 0)
                timeout = static_cast<int>(std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(nextSignal - Clock::now())
                           .count()));
            if (::poll(fds.data(), fds.size(), timeout) < 0) continue;
            if (fds[1].revents) return;
            if (fds[0].revents)
                if (const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); c >= 0)
                    connections_[c];
            for (size_t i = 2; i < fds.size(); ++i) {
                Connection& c = connections_[fds[i].fd];
                if (fds[i].revents && !read(fds[i].fd, c)) c.ended = true;
            }
            if (behaviour_.signalEvery.count() > 0 && Clock::now() >= nextSignal) {
                nextSignal += behaviour_.signalEvery;
                for (auto& [fd, c] : connections_)
                    if (c.begun)
                        send(fd, c,
                             Message(Message::signal, c.serial + 1)
                                 .field(1, 'o', "/org/freedesktop/DBus")
                                 .field(2, 's', "org.freedesktop.DBus")
                                 .field(3, 's', "NameAcquired")
                                 .finish(":1." + std::to_string(fd)));
            }
        }
    }

    Behaviour behaviour_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::string address_;
    std::map<int, Connection> connections_;
    std::atomic<int> matchRequests_{0};
    std::thread thread_;
};

} // namespace pierwick::test
