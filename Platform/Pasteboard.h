#pragma once
// The general pasteboard: plain text put on it and read back.

#include <optional>
#include <string>

namespace pierwick::platform {

class Pasteboard {
  public:
    virtual ~Pasteboard() = default;
    // Empties the pasteboard.
    virtual void clearContents() = 0;
    // Puts `text` on it as plain text; false when the system refused.
    virtual bool setString(const std::string& text) = 0;
    // The plain text on it, if any.
    virtual std::optional<std::string> string() const = 0;
};

} // namespace pierwick::platform
