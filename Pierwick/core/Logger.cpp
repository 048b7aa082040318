/*
 * Expands a format string by hand, then passes the finished text to the log, so private values are
 * gone before it is written.
 */
#include "Logger.h"

#include <cctype>

namespace pierwick {

std::string Logger::format(const std::string& f, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out.push_back(f[i]);
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool isPublic = false;
        if (j < f.size() && f[j] == '{') {
            size_t close = f.find('}', j);
            if (close == std::string::npos) break;
            // Only the exact `{public}` shows the value; any other annotation stays private.
            isPublic = f.compare(j, close - j + 1, "{public}") == 0;
            j = close + 1;
        }
        // Skip flags, width, length modifiers up to the conversion letter.
        while (j < f.size() && !std::isalpha(static_cast<unsigned char>(f[j])) && f[j] != '@')
            ++j;
        while (j < f.size() && (f[j] == 'l' || f[j] == 'h' || f[j] == 'z' || f[j] == 'q'))
            ++j;
        const std::string value = next < args.size() ? args[next] : std::string();
        // Private placeholders use up an argument too, which keeps later ones aligned: "%s
        // %{public}d" with {"a", "7"} gives "<private> 7". A public one without an argument prints
        // nothing.
        ++next;
        out += isPublic ? value : "<private>";
        i = j;
    }
    return out;
}

void Logger::log(platform::LogLevel level, const std::string& f, const std::vector<std::string>& args) const {
    log_->write(level, subsystem_, category_, format(f, args));
}

} // namespace pierwick
