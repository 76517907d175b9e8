#pragma once
// Thrown by value when the user cancels a long calculation with ESC. The operation's entry
// (usually its command) catches it, cleans up and reports the cancellation.

class CCancelException {
public:
    CCancelException() = default;
};
