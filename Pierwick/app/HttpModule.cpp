// The network module of the app bundle (Frameworks/libPierwickHttp.so): HTTP over Qt Network, loaded
// by the app on its first request.

#include "Platform/Host/LoadedHttp.h"
#include "Platform/Host/QtHttp.h"

extern "C" __attribute__((visibility("default"))) pierwick::platform::Http*
pierwick_http_make(pierwick::platform::MainLoop& loop) {
    static_assert(std::is_same_v<decltype(&pierwick_http_make), pierwick::host::LoadedHttp::Make>);
    return new pierwick::host::QtHttp(loop);
}
