/*
 * Derives a program's bundle and resource folders from its executable's path. The constructor
 * works on the path text alone, without checking that the folders exist. Info.plist is read at the
 * first request for the dictionary and kept from then on.
 */
#include "HostBundle.h"

#include "FileContents.h"

#include "Platform/PropertyList.h"

#include <sys/auxv.h>
#include <unistd.h>

namespace pierwick::host {

namespace {

std::string dirname(const std::string& p) {
    auto slash = p.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

} // namespace

platform::ValueDict HostBundle::infoAt(const std::string& bundlePath) {
    auto root = platform::PropertyList::decode(fileContents(bundlePath + "/Contents/Info.plist"));
    return root && root->isDictionary() ? *root->asDictionary() : platform::ValueDict{};
}

std::string HostBundle::mainExecutablePath() {
    // This is the path given to exec, with links unresolved, so a link inside a bundle's
    // Contents/MacOS still leads to that bundle.
    auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    std::string started = name ? name : "";
    if (dirname(started).ends_with("/Contents/MacOS")) return started;
    // One system call gives the kernel's resolved path: no walk over the link's folders.
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    // A result that fills the buffer may be cut short, so the started path is used instead.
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
    // "/a/X.app/Contents/MacOS/x" gives the bundle "/a/X.app" and the resources
    // "/a/X.app/Contents/Resources"; a plain "/usr/bin/x" gives "/usr/bin" for both.
    if (dir.ends_with("/Contents/MacOS")) {
        std::string contents = dirname(dir);
        bundle_ = dirname(contents);
        resources_ = contents + "/Resources";
        hasInfo_ = true;
    } else {
        bundle_ = dir;
        resources_ = dir;
    }
}

const platform::ValueDict& HostBundle::infoDictionary() const {
    // Threads asking at once wait for the one read, and the returned reference stays valid as long
    // as this object.
    std::call_once(infoRead_, [this] {
        if (hasInfo_) info_ = infoAt(bundle_);
    });
    return info_;
}

} // namespace pierwick::host
