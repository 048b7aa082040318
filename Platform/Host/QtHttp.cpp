#include "QtHttp.h"

#include "QtHttpExchange.h"

namespace pierwick::host {

QtHttp::QtHttp(platform::MainLoop& loop) : loop_(loop), life_(std::make_shared<int>(0)) {}

// Requests still under way are closed with their exchanges; their completions never run.
QtHttp::~QtHttp() = default;

void QtHttp::send(platform::HttpRequest request, Completion completion) {
    std::weak_ptr<int> alive = life_;
    auto exchange =
        std::make_unique<QtHttpExchange>(loop_, std::move(request),
                                         [this, alive, completion = std::move(completion)](
                                             QtHttpExchange& done, platform::HttpResponse response) {
                                             loop_.post([alive, completion, response = std::move(response)] {
                                                 if (!alive.expired()) completion(response);
                                             });
                                             exchanges_.erase(&done);
                                         });
    QtHttpExchange* started = exchange.get();
    exchanges_.emplace(started, std::move(exchange));
    started->start();
}

} // namespace pierwick::host
