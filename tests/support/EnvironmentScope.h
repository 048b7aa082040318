#pragma once
// Sets (or, with no value, removes) environment variables of this process for a scope, so what it
// reads or starts meanwhile sees them, and puts the old values back at the end. Tests and benchmarks
// share it.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace pierwick::test {

class EnvironmentScope {
  public:
    explicit EnvironmentScope(const std::map<std::string, std::optional<std::string>>& changes) {
        for (auto& [name, value] : changes) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~EnvironmentScope() {
        for (auto& [name, value] : saved_)
            set(name, value);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

  private:
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace pierwick::test
