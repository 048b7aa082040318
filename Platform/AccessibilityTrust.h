#pragma once
// Whether this process may use the Accessibility interface and post events, and the system-wide
// messaging time-out. The system posts kTrustChangedNotification (a distributed notification)
// when the user changes the permission of any process.

namespace pierwick::platform {

class AccessibilityTrust {
  public:
    static constexpr const char* kTrustChangedNotification = "com.apple.accessibility.api";

    virtual ~AccessibilityTrust() = default;

    // The live answer of the system's trust test.
    virtual bool isProcessTrusted() = 0;
    // The trust test with the prompt option: the system shows its own prompt when not trusted.
    virtual bool isProcessTrustedWithPrompt() = 0;
    // Post-event access: the quiet check, and the request that may show the system's prompt.
    virtual bool preflightPostEventAccess() = 0;
    virtual bool requestPostEventAccess() = 0;
    // Bounds every later Accessibility call to other applications; false when the system refused.
    virtual bool setSystemWideMessagingTimeout(double seconds) = 0;
    // Whether every change of the trust answer is announced by kTrustChangedNotification. Where it is
    // not (macOS posts it unreliably), whoever shows the answer has to ask again now and then.
    virtual bool announcesChanges() const = 0;
};

} // namespace pierwick::platform
