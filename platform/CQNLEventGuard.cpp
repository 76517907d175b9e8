#include "platform/CQNLEventGuard.h"

#include <string>

#include "platform/CQNLUserInterface.h"

namespace {

CQNLEventGuardHooks* g_pHooks = nullptr;
thread_local int g_nDepth = 0;

std::string TextOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

void SetQnlEventGuardHooks(CQNLEventGuardHooks* hooks)
{
    g_pHooks = hooks;
}

CQNLEventGuardHooks* GetQnlEventGuardHooks()
{
    return g_pHooks;
}

bool QnlRunGuarded(const std::function<void()>& handler)
{
    if (g_nDepth > 0) {
        handler();
        return true;
    }
    CQNLEventGuardHooks* hooks = g_pHooks;
    if (hooks)
        hooks->Enter();
    ++g_nDepth;
    std::exception_ptr error;
    try {
        handler();
    } catch (...) {
        error = std::current_exception();
    }
    --g_nDepth;
    if (!error) {
        if (CQNLEventGuardHooks* now = g_pHooks; now && now == hooks)
            now->Left();
        return true;
    }
    // The hooks may have changed while the handler ran (a document closed).
    if (CQNLEventGuardHooks* now = g_pHooks)
        now->Failed(error);
    else
        AfxMessageBox("Command failed: " + TextOf(error), MB_OK | MB_ICONERROR);
    return false;
}
