#pragma once
// A token whose weak references tell callbacks whether their owner still exists.
// An owner keeps one as a member; callbacks capture guard() and do nothing once the owner is gone.

#include <functional>
#include <memory>
#include <utility>

namespace pierwick::platform {

class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<char>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    std::weak_ptr<char> weak() const { return token_; }

    // `f` wrapped so that it runs only while the owner lives.
    template <class F> auto guard(F f) const {
        return [weak = weak(), f = std::move(f)](auto&&... args) {
            if (!weak.expired()) f(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    std::shared_ptr<char> token_;
};

} // namespace pierwick::platform
