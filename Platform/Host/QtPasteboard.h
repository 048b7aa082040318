#pragma once
// The general pasteboard on this OS: Qt's clipboard.

#include "Platform/Pasteboard.h"

namespace pierwick::host {

class QtPasteboard final : public platform::Pasteboard {
  public:
    void clearContents() override;
    bool setString(const std::string& text) override;
    std::optional<std::string> string() const override;
};

} // namespace pierwick::host
