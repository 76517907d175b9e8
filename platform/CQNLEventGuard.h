#pragma once
// No exception leaves a handler of the window system's events: the back end runs every handler
// through QnlRunGuarded. An exception that the handler lets out ends the handler there; the
// installed hooks (the document's) then tell the user, unless the user cancelled, and take back
// a half-done step. Guards nest: only the outermost one catches.

#include <exception>
#include <functional>

class CQNLEventGuardHooks {
public:
    virtual ~CQNLEventGuardHooks() = default;
    // Called before an outermost handler runs.
    virtual void Enter() {}
    // Called after an outermost handler returned normally.
    virtual void Left() {}
    // Called with the exception that left the handler.
    virtual void Failed(std::exception_ptr error) = 0;
};

// The hooks of the outermost guards (null: the default, a message with the exception's text).
void SetQnlEventGuardHooks(CQNLEventGuardHooks* hooks);
CQNLEventGuardHooks* GetQnlEventGuardHooks();

// Runs the handler; true when it returned normally, false when an exception ended it (only the
// outermost guard catches; inner ones let it pass on).
bool QnlRunGuarded(const std::function<void()>& handler);
