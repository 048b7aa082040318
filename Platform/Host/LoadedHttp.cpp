/*
 * Passes requests to an Http made by a shared library, which the first `send` loads. Later calls
 * reuse that object, or the stored failure text.
 */
#include "LoadedHttp.h"

#include <dlfcn.h>

namespace pierwick::host {

// The module stays mapped once loaded: Qt keeps metadata of its types until the run ends.
LoadedHttp::~LoadedHttp() = default;

void LoadedHttp::send(platform::HttpRequest request, Completion completion) {
    // A failed load leaves `failure_` non-empty, so it is not tried again.
    if (!http_ && failure_.empty()) {
        void* module = ::dlopen(path_.c_str(), RTLD_LAZY | RTLD_LOCAL);
        auto make = module ? reinterpret_cast<Make>(::dlsym(module, kMakeSymbol)) : nullptr;
        if (make) http_.reset(make(loop_));
        if (!http_) {
            const char* why = ::dlerror();
            failure_ =
                "the network module " + path_ + " could not be loaded" + (why ? std::string(": ") + why : "");
        }
    }
    if (http_) {
        http_->send(std::move(request), std::move(completion));
        return;
    }
    platform::HttpResponse response;
    response.error = failure_;
    // Posted to the loop, so the completion does not run inside the caller's `send`.
    loop_.post(
        [completion = std::move(completion), response = std::move(response)] { completion(response); });
}

} // namespace pierwick::host
