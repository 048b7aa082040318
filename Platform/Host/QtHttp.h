#pragma once
// HTTP/1.1 over Qt Network's sockets, on the main thread; responses are handed to the main loop.
// Each request is one QtHttpExchange: its head and body are bounded while they arrive, its time-out
// bounds the whole request, and its connection closes the moment it ends, however it ends.
// Not QNetworkAccessManager: in Qt 6.4 its network thread went on reading an endless response head
// after an abort, with no limit on it.

#include "Platform/Http.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"

#include <map>
#include <memory>

namespace pierwick::host {

class QtHttpExchange;

class QtHttp final : public platform::Http {
  public:
    // Needs a running Qt event loop on the main thread.
    explicit QtHttp(platform::MainLoop& loop);
    ~QtHttp() override;

    void send(platform::HttpRequest request, Completion completion) override;

  private:
    platform::MainLoop& loop_;
    platform::Lifetime life_;
    std::map<QtHttpExchange*, std::unique_ptr<QtHttpExchange>> exchanges_;
};

} // namespace pierwick::host
