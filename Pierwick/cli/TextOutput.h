#pragma once
// What a command prints: text collected in order and written to a file descriptor when flushed. No
// C++ stream is involved, so a command-line run never sets up the stream library's locales. Without a
// descriptor the text is only collected.

#include <string>
#include <string_view>

namespace pierwick {

class TextOutput {
  public:
    explicit TextOutput(int fd = -1) : fd_(fd) {}

    TextOutput& operator<<(std::string_view text) {
        text_.append(text);
        return *this;
    }
    // Writes what is not written yet; false, with errno set, when the descriptor refused some of it.
    bool flush();
    // Everything collected since the last clear.
    const std::string& str() const { return text_; }
    void clear() { text_.clear(), written_ = 0; }

  private:
    int fd_;
    std::string text_;
    size_t written_ = 0;
};

} // namespace pierwick
