#pragma once
// Shows a file or folder selected in the desktop's file manager, through the freedesktop
// FileManager1 interface on the session bus. Where no file manager answers, the folder (or the
// file) is opened by address instead.

#include <functional>
#include <string>

namespace pierwick::host {

class QtFileViewer {
  public:
    static constexpr const char* kService = "org.freedesktop.FileManager1";
    static constexpr const char* kPath = "/org/freedesktop/FileManager1";
    static constexpr int kTimeoutMilliseconds = 5000;

    // `open` opens an address (a file:// address here) the usual way.
    explicit QtFileViewer(std::function<void(const std::string& url)> open) : open_(std::move(open)) {}

    // The file address of `path`, every character that needs it percent-encoded ("#", "%", spaces).
    static std::string fileURL(const std::string& path);

    // Asks the file manager; the answer comes on Qt's event loop, and a failed one opens `path`.
    void reveal(const std::string& path);

  private:
    std::function<void(const std::string&)> open_;
};

} // namespace pierwick::host
