#pragma once
// HTTP that passes each request on with the test's own, shorter time-out, and notes when and how the
// last answer came back.

#include "Platform/Http.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace pierwick::test {

class ShortTimeoutHttp final : public platform::Http {
  public:
    ShortTimeoutHttp(platform::Http& http, double timeout) : http_(http), timeout_(timeout) {}

    void send(platform::HttpRequest request, Completion completion) override {
        request.timeout = timeout_;
        http_.send(std::move(request),
                   [this, completion = std::move(completion)](platform::HttpResponse response) {
                       answeredAt = std::chrono::steady_clock::now();
                       error = response.error;
                       if (onAnswer) onAnswer();
                       completion(std::move(response));
                   });
    }

    std::optional<std::chrono::steady_clock::time_point> answeredAt;
    std::string error;
    // Runs as soon as an answer has come back, before the requester sees it.
    std::function<void()> onAnswer;

  private:
    platform::Http& http_;
    double timeout_;
};

} // namespace pierwick::test
