#pragma once
// HTTP: one request, one response. The response arrives later, on the main loop.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pierwick::platform {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Seconds before the whole request is given up, however steadily its answer trickles in.
    double timeout = 60;
    // A response body larger than this (decoded, when the server compressed it) is not read
    // (reading stops once more has arrived); the request fails instead. 0: no limit.
    std::size_t maxResponseBytes = 0;
    // With a limit: the body is read up to it and the rest is dropped; the request does not fail.
    bool cutResponseAtLimit = false;
    // The response's status line and headers together: past this the request fails. Always bounded.
    std::size_t maxHeaderBytes = 32 * 1024;
    // Whether redirects are followed; if not, a redirect (3xx) is itself the response.
    bool followRedirects = true;
};

struct HttpResponse {
    // The HTTP status; 0 when no response arrived (no connection, time-out, headers or body too
    // large). Whenever a request fails, its connection is closed at once: nothing more is read.
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Why no response arrived; empty otherwise.
    std::string error;
};

class Http {
  public:
    using Completion = std::function<void(HttpResponse)>;
    virtual ~Http() = default;

    // Sends `request`; `completion` runs once, on the main loop, with whatever came back.
    // Main thread only.
    virtual void send(HttpRequest request, Completion completion) = 0;
};

} // namespace pierwick::platform
