/*
 * Answers each query with a fixed "not there" result and keeps no state, so a call made anyway
 * reads no value, stores nothing and reports a failed synchronize.
 */
#pragma once
// This OS has no group-container preference functions: none is found, so nothing calls them.

#include "Platform/ContainerPreferences.h"

namespace pierwick::host {

class HostContainerPreferences final : public platform::ContainerPreferences {
  public:
    bool copyFunctionFound() const override { return false; }
    bool setFunctionFound() const override { return false; }
    bool synchronizeFunctionFound() const override { return false; }
    std::optional<platform::Value> copyAppValue(const std::string&, const std::string&,
                                                const std::string&) override {
        return std::nullopt;
    }
    // The caller gets no sign here that the value was dropped; setFunctionFound() is what tells
    // it.
    void setAppValue(const std::string&, const std::optional<platform::Value>&, const std::string&,
                     const std::string&) override {}
    bool synchronize(const std::string&, const std::string&) override { return false; }
};

} // namespace pierwick::host
