#pragma once
// The whole of a small file (an Info.plist, a /proc record) read with plain system calls: no C++
// stream, so a command-line run never sets up the stream library's locales.

#include <string>

namespace pierwick::host {

// Empty when the file can't be opened.
std::string fileContents(const std::string& path);

} // namespace pierwick::host
