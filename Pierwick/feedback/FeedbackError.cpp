/*
 * Turns a failed send into the sentence shown to the user, chosen by the kind of failure and, for
 * a server's answer, by its status.
 */
#include "FeedbackError.h"

namespace pierwick::FeedbackService {

std::string FeedbackError::description(const std::string& host) const {
    switch (kind) {
    case Kind::notConfigured:
        return "Feedback isn't available in this build.";
    case Kind::network:
        return "Couldn't reach " + host + ": " + detail;
    case Kind::signing:
        return "Feedback can't be signed on this system: OpenSSL's libcrypto couldn't be loaded, so nothing "
               "was sent.";
    case Kind::encoding:
        return "The message couldn't be written as JSON: it isn't valid UTF-8 text.";
    case Kind::server:
        // These two statuses have fixed texts that win over the server's own message. A 500
        // without a message ends as "The server didn't accept it (500)."
        if (status == 401) return "This build can't send feedback — please use the website.";
        if (status == 429) return "Too many messages in a row — try again in a few minutes.";
        if (!detail.empty()) return detail;
        return "The server didn't accept it (" + std::to_string(status) + ").";
    }
    return {};
}

} // namespace pierwick::FeedbackService
