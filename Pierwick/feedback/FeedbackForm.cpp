/*
 * Holds the rules of the feedback form: when it may be sent, which lines go with it, and how a
 * send's outcome returns to its state. send() marks the form as sending, hands the fields to
 * FeedbackService::send and gets the result in a callback, while reset() makes that callback void.
 */
#include "FeedbackForm.h"

#include "FeedbackText.h"

namespace pierwick {

std::string FeedbackForm::trimmedMessage() const {
    return FeedbackText::trimmingSpacesAndLineBreaks(message.get());
}

std::string FeedbackForm::trimmedEmail() const {
    return FeedbackText::trimmingSpaces(email.get());
}

bool FeedbackForm::canSend() const {
    // The length test runs on the trimmed text: "hi " counts 2 and is refused, "hi!" counts 3 and
    // passes.
    return !sending.get() && FeedbackText::characterCount(trimmedMessage()) >= kMinimumMessageLength &&
           FeedbackService::isConfigured(c_.bundle);
}

std::string FeedbackForm::footnote() const {
    if (!FeedbackService::isConfigured(c_.bundle))
        return "Feedback isn't available in this build — please use the website.";
    return "Sent with the app's version (" + FeedbackService::appVersion(c_.bundle) +
           ") and your macOS version, nothing else.";
}

std::optional<std::string> FeedbackForm::replyLine() const {
    auto address = trimmedEmail();
    if (address.empty()) return std::nullopt;
    return "I'll reply to " + address + ".";
}

void FeedbackForm::send() {
    if (!canSend()) return;
    // Set before the request starts, so canSend() refuses a second send until this one ends.
    sending.set(true);
    error.set(std::nullopt);
    auto generation = generation_;
    FeedbackService::send(
        c_, category.get(), trimmedMessage(), email.get(),
        life_.guard([this, generation](std::optional<FeedbackService::FeedbackError> failure) {
            // After a reset() the form may already be running a newer send, whose flags a late
            // answer must not touch.
            if (generation != generation_) return;
            if (failure) {
                error.set(failure->description(FeedbackService::supportHost(c_.bundle).value_or("")));
            } else {
                sent.set(true);
            }
            // Cleared last, so the form is not idle again before its outcome is set.
            sending.set(false);
        }));
}

void FeedbackForm::reset() {
    ++generation_;
    category.set(FeedbackService::Category::feedback);
    message.set({});
    email.set({});
    sending.set(false);
    sent.set(false);
    error.set(std::nullopt);
}

} // namespace pierwick
