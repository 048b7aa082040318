#pragma once
// HTTP over Qt Network. Responses are handed to the main loop; a body past the request's size limit
// is not read further, and the request fails or keeps what came up to the limit, as it asks.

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
