#pragma once
// Why a feedback send failed, with the text the window shows for it.

#include <string>

namespace pierwick::FeedbackService {

struct FeedbackError {
    enum class Kind {
        // The host answered with a status other than 200.
        server,
        // No HTTP response came back.
        network,
        // The build has no usable signing secret or web host.
        notConfigured,
        // The body could not be written as JSON (text that is not valid UTF-8).
        encoding,
        // Nothing could be signed: OpenSSL's libcrypto couldn't be loaded.
        signing,
    };
    Kind kind;
    int status = 0;
    // The server's message (server), or why no response came (network).
    std::string detail;

    // The user-facing text; `host` is the configured web host's name.
    std::string description(const std::string& host) const;
};

} // namespace pierwick::FeedbackService
