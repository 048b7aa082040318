#pragma once
// The calendar store: this process's authorisation for events.

namespace pierwick::platform {

class Calendar {
public:
    // The system's raw codes: 0 not determined, 1 restricted, 2 denied, 3 full access, 4 write only;
    // later systems may add others.
    static constexpr int notDetermined = 0;
    static constexpr int restricted = 1;
    static constexpr int denied = 2;
    static constexpr int fullAccess = 3;
    static constexpr int writeOnly = 4;

    virtual ~Calendar() = default;
    virtual int authorizationStatusForEvents() = 0;
};

} // namespace pierwick::platform
