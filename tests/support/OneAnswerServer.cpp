/*
 * Listens before the thread starts, so the port is known and clients can connect once the
 * constructor returns; the destructor ends a waiting thread through the stop flag.
 */
#include "OneAnswerServer.h"

#include "LoopbackListener.h"

#include <unistd.h>

namespace pierwick::test {

OneAnswerServer::OneAnswerServer(std::string answer, std::optional<TlsFiles> tls, End end) {
    listener_ = listenOnLoopback(port_);
    thread_ = std::thread([this, answer = std::move(answer), tls, end] {
        ServerConnection c(listener_, tls, stop_);
        if (!c.accepted() || !c.readRequestHead() || !c.sendAll(answer)) return;
        if (end == End::closeNotify) c.closeNotify();
    });
}

OneAnswerServer::~OneAnswerServer() {
    stop_ = true;
    // Joined before the close, since the thread uses the listener.
    thread_.join();
    ::close(listener_);
}

} // namespace pierwick::test
