#pragma once
// ESC pressed during one test: for the life of the object a headless user interface whose
// event pump reports ESC from its n-th call on, and a fresh progress service, are installed;
// the ones before come back afterwards.

#include "core/services/CQNLProgress.h"
#include "platform/CQNLUserInterface.h"
#include "platform/headless/CHeadlessUserInterface.h"

class CScriptedEsc {
public:
    // pumps: the pump call that sees ESC first (-1: never).
    explicit CScriptedEsc(int pumps) : m_pOldUI(&QnlUI()), m_pOldProgress(&QnlProgress())
    {
        m_UI.m_CancelAfterPumps = pumps;
        SetQnlUI(&m_UI);
        SetQnlProgress(&m_Progress);
    }
    ~CScriptedEsc()
    {
        SetQnlProgress(m_pOldProgress);
        SetQnlUI(m_pOldUI);
    }
    CScriptedEsc(const CScriptedEsc&) = delete;
    CScriptedEsc& operator=(const CScriptedEsc&) = delete;

    CHeadlessUserInterface m_UI;
    CQNLProgress m_Progress;

private:
    CQNLUserInterface* m_pOldUI;
    CQNLProgress* m_pOldProgress;
};

// A headless user interface on which ESC is seen once, at the pump call m_CancelAfterPumps
// names, and not again: a command that goes on after a cancelled object sees no second ESC.
class CEscOnceUI : public CHeadlessUserInterface {
public:
    bool PumpEventsCheckCancel() override
    {
        const bool esc = CHeadlessUserInterface::PumpEventsCheckCancel();
        if (esc)
            m_CancelAfterPumps = -1;
        return esc;
    }
};

// Installs a user interface for the life of the object; the one before comes back afterwards.
class CInstalledUI {
public:
    explicit CInstalledUI(CQNLUserInterface& ui) : m_pOld(&QnlUI()) { SetQnlUI(&ui); }
    ~CInstalledUI() { SetQnlUI(m_pOld); }
    CInstalledUI(const CInstalledUI&) = delete;
    CInstalledUI& operator=(const CInstalledUI&) = delete;

private:
    CQNLUserInterface* m_pOld;
};
