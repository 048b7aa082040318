#include "HostBundle.h"

#include "Platform/PropertyList.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace pierwick::host {

namespace {

std::string dirname(const std::string& p) {
    auto slash = p.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// The bytes of a small file read straight into a string (no stream, so no locale is set up).
std::string contentsOf(const std::string& path) {
    std::string bytes;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[16 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

} // namespace

platform::ValueDict HostBundle::infoAt(const std::string& bundlePath) {
    auto root = platform::PropertyList::decode(contentsOf(bundlePath + "/Contents/Info.plist"));
    return root && root->isDictionary() ? *root->asDictionary() : platform::ValueDict{};
}

std::string HostBundle::mainExecutablePath() {
    auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    std::string started = name ? name : "";
    if (dirname(started).ends_with("/Contents/MacOS")) return started;
    // One system call gives the kernel's resolved path: no walk over the link's folders.
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    return n > 0 && static_cast<size_t>(n) < sizeof buf ? std::string(buf, static_cast<size_t>(n)) : started;
}

HostBundle::HostBundle(std::string executablePath) {
    if (!executablePath.empty() && executablePath[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) executablePath = std::string(cwd) + "/" + executablePath;
    }
    executable_ = std::move(executablePath);
    if (executable_.empty()) return;
    std::string dir = dirname(executable_);
    if (dir.ends_with("/Contents/MacOS")) {
        std::string contents = dirname(dir);
        bundle_ = dirname(contents);
        resources_ = contents + "/Resources";
        info_ = infoAt(bundle_);
    } else {
        bundle_ = dir;
        resources_ = dir;
    }
}

} // namespace pierwick::host
