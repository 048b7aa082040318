#pragma once
// The state of the "Send Feedback" window: the chosen kind, the message, the reply address, and
// whether a send is running, went through or failed. Views bind to it; tests drive it.

#include "FeedbackRequest.h"

#include "Pierwick/core/Observable.h"
#include "Platform/Lifetime.h"

#include <optional>
#include <string>

namespace pierwick {

class FeedbackForm {
  public:
    static constexpr size_t kMinimumMessageLength = 3;

    explicit FeedbackForm(FeedbackService::Context context) : c_(context) {}

    Observable<FeedbackService::Category> category{FeedbackService::Category::feedback};
    Observable<std::string> message;
    Observable<std::string> email;
    Observable<bool> sending{false};
    Observable<bool> sent{false};
    // The description of the last failed send.
    Observable<std::optional<std::string>> error;

    std::string trimmedMessage() const;
    std::string trimmedEmail() const;
    // Not sending, at least three characters of message after trimming, and a configured build.
    bool canSend() const;
    // The line under the form: what goes with the message, or that this build cannot send.
    std::string footnote() const;
    // "I'll reply to <address>." when an address was left.
    std::optional<std::string> replyLine() const;

    // Starts one send when it can; the outcome lands in `sent` or `error`.
    void send();
    // Back to the empty form. A send still running goes on, but its outcome no longer shows.
    void reset();

  private:
    FeedbackService::Context c_;
    // Bumped by reset(), so that an earlier send's answer is dropped.
    unsigned generation_ = 0;
    platform::Lifetime life_;
};

} // namespace pierwick
