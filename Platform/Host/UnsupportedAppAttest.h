#pragma once
// App Attest on an OS that has no such service: it reports "not supported", and every request fails.

#include "Platform/AppAttest.h"

namespace pierwick::host {

class UnsupportedAppAttest final : public platform::AppAttest {
  public:
    bool isSupported() const override { return false; }
    void generateKey(Completion completion) override { completion(std::nullopt, kError); }
    void attestKey(const std::string&, const std::string&, Completion completion) override {
        completion(std::nullopt, kError);
    }
    void generateAssertion(const std::string&, const std::string&, Completion completion) override {
        completion(std::nullopt, kError);
    }

  private:
    static constexpr const char* kError = "App Attest is not supported on this system";
};

} // namespace pierwick::host
