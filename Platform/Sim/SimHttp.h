#pragma once
// HTTP answered by the test: each address has a handler that makes the response (redirects are not
// followed: a handler's 3xx is the response). Answers arrive on the main loop `latency` seconds after
// the request; every request is kept for the test to read.

#include "Platform/Http.h"
#include "Platform/MainLoop.h"

#include <map>
#include <utility>

namespace pierwick::sim {

class SimHttp final : public platform::Http {
  public:
    using Handler = std::function<platform::HttpResponse(const platform::HttpRequest&)>;

    explicit SimHttp(platform::MainLoop& loop) : loop_(loop) {}

    void send(platform::HttpRequest request, Completion completion) override {
        requests.push_back(request);
        platform::HttpResponse response;
        double delay = latency;
        if (request.timeout < latency) {
            response.error = "timed out";
            delay = request.timeout;
        } else if (auto route = routes_.find(request.url); route == routes_.end()) {
            response.error = "could not connect";
        } else {
            response = route->second(request);
            if (request.maxResponseBytes && response.body.size() > request.maxResponseBytes) {
                if (request.cutResponseAtLimit) {
                    response.body.resize(request.maxResponseBytes);
                } else {
                    response = {};
                    response.error = "response too large";
                }
            }
        }
        loop_.after(delay, [completion = std::move(completion), response = std::move(response)] {
            completion(response);
        });
    }

    // Answers requests for `url` with `handler` (replacing an earlier one).
    void route(const std::string& url, Handler handler) { routes_[url] = std::move(handler); }
    // Answers requests for `url` with status 200 and `body`.
    void serve(const std::string& url, std::string body) {
        route(url, [body = std::move(body)](const platform::HttpRequest&) {
            platform::HttpResponse response;
            response.status = 200;
            response.body = body;
            return response;
        });
    }

    // Seconds between a request and its answer. An address without a route answers after this
    // time with no response ("could not connect"); a request whose timeout is shorter times out.
    double latency = 0.05;
    std::vector<platform::HttpRequest> requests;

  private:
    platform::MainLoop& loop_;
    std::map<std::string, Handler> routes_;
};

} // namespace pierwick::sim
