#pragma once
// ESC pressed during one test: for the life of the object a headless user interface whose
// event pump reports ESC from its n-th call on, and a fresh progress service, are installed;
// the ones before come back afterwards.

#include "core/CQNLProgress.h"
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
