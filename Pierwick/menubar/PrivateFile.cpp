#include "PrivateFile.h"

#include "Platform/Descriptors.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierwick::PrivateFile {

std::string safeName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain) c = '_';
    }
    return out;
}

bool ensureFolder(const std::string& folder) {
    if (folder.empty() || folder.front() != '/') return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

namespace {

// The length of the longest start of `text` that is at most `limit` bytes and ends between characters.
std::size_t cutAtCharacter(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

std::optional<std::string> write(const std::string& folder, std::string_view name, std::string_view text) {
    const std::string file = safeName(name);
    if (file.empty() || file == "." || file == ".." || !ensureFolder(folder)) return std::nullopt;
    const std::string target = folder + "/" + file;
    std::string temporary = folder + "/." + file + ".XXXXXX";
    // mkstemp creates the file anew (O_EXCL), readable by this user only.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return std::nullopt;
    const bool written =
        platform::writeAll(fd, text.substr(0, cutAtCharacter(text, kMaxBytes))) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // rename replaces the name itself: a link planted at the target is replaced, never followed.
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return target;
}

} // namespace pierwick::PrivateFile
