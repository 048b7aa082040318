#pragma once
// HTTP over Qt Network. Responses are handed to the main loop. A bounded body is bounded while it
// arrives (Qt buffers at most one read buffer beyond what was taken): past the request's size limit
// nothing more is read, and the request fails or keeps what came up to the limit, as it asks. The
// time-out, a timer on the main loop, bounds the whole request.

#include "Platform/Http.h"
#include "Platform/MainLoop.h"

#include <memory>

class QNetworkAccessManager;

namespace pierwick::host {

class QtHttp final : public platform::Http {
public:
    // Needs a running Qt event loop on the main thread.
    explicit QtHttp(platform::MainLoop& loop);
    ~QtHttp() override;

    void send(platform::HttpRequest request, Completion completion) override;

private:
    platform::MainLoop& loop_;
    std::shared_ptr<int> life_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace pierwick::host
