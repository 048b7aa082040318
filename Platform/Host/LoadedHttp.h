#pragma once
// HTTP from a module loaded on its first request: the network library and everything it links
// (Kerberos, proxies, compression) are mapped only by a run that sends something. The module's one
// entry makes its Http over the main loop. When the module cannot be loaded, every request fails
// with a message saying so.

#include "Platform/Http.h"
#include "Platform/MainLoop.h"

#include <memory>
#include <string>

namespace pierwick::host {

class LoadedHttp final : public platform::Http {
  public:
    // What the module exports: a new Http over `loop`, owned by the caller.
    using Make = platform::Http* (*)(platform::MainLoop& loop);
    static constexpr const char* kMakeSymbol = "pierwick_http_make";

    LoadedHttp(std::string modulePath, platform::MainLoop& loop)
        : path_(std::move(modulePath)), loop_(loop) {}
    ~LoadedHttp() override;
    LoadedHttp(const LoadedHttp&) = delete;
    LoadedHttp& operator=(const LoadedHttp&) = delete;

    void send(platform::HttpRequest request, Completion completion) override;

  private:
    std::string path_;
    platform::MainLoop& loop_;
    std::unique_ptr<platform::Http> http_;
    std::string failure_; // why the module could not be used; empty until a load was tried
};

} // namespace pierwick::host
