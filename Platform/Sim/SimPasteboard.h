#pragma once
// The simulated general pasteboard: one plain-text entry, and how often it was cleared.

#include "Platform/Pasteboard.h"

namespace pierwick::sim {

class SimPasteboard final : public platform::Pasteboard {
  public:
    void clearContents() override {
        text_.reset();
        ++clears;
    }
    bool setString(const std::string& text) override {
        text_ = text;
        return true;
    }
    std::optional<std::string> string() const override { return text_; }

    int clears = 0;

  private:
    std::optional<std::string> text_;
};

} // namespace pierwick::sim
