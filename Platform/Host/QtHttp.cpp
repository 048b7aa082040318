#include "QtHttp.h"

#include "QtHttpExchange.h"

namespace pierwick::host {

QtHttp::QtHttp(platform::MainLoop& loop) : loop_(loop) {}

// Requests still under way are closed with their exchanges; their completions never run.
QtHttp::~QtHttp() = default;

void QtHttp::send(platform::HttpRequest request, Completion completion) {
    auto exchange = std::make_unique<QtHttpExchange>(
        loop_, std::move(request),
        [this, completion = std::move(completion)](QtHttpExchange& done, platform::HttpResponse response) {
            loop_.post(life_.guard([completion, response = std::move(response)] { completion(response); }));
            exchanges_.erase(&done);
        });
    QtHttpExchange* started = exchange.get();
    exchanges_.emplace(started, std::move(exchange));
    started->start();
}

} // namespace pierwick::host
