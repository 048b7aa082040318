#pragma once
// An HTTP server on 127.0.0.1, in a thread of its own, plain or TLS: it answers one request with the
// bytes it is given and then ends the connection, over TLS either with close_notify (the answer is
// over) or cut without it.

#include "ServerConnection.h"

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace pierwick::test {

class OneAnswerServer {
  public:
    enum class End { closeNotify, cut };

    OneAnswerServer(std::string answer, std::optional<TlsFiles> tls = std::nullopt,
                    End end = End::closeNotify);
    ~OneAnswerServer();
    OneAnswerServer(const OneAnswerServer&) = delete;
    OneAnswerServer& operator=(const OneAnswerServer&) = delete;

    int port() const { return port_; }

  private:
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

} // namespace pierwick::test
