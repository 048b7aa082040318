#include "QtSessionBus.h"

#include <QDBusConnection>

#include <cstdlib>
#include <optional>
#include <string>

namespace pierwick::host {

void QtSessionBus::connect(bool busSilent) {
    if (!busSilent) return;
    // Qt keeps the connection it makes first, refused or not, for the whole run. The address is put
    // back at once for the processes the app starts.
    constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";
    const char* address = std::getenv(kAddress);
    const std::optional<std::string> kept = address ? std::optional<std::string>(address) : std::nullopt;
    ::setenv(kAddress, "unix:path=/dev/null", 1);
    (void)QDBusConnection::sessionBus();
    if (kept)
        ::setenv(kAddress, kept->c_str(), 1);
    else
        ::unsetenv(kAddress);
}

} // namespace pierwick::host
