#include "tools/framework/CSetRotationPointDlg.h"

#include "app/view/CQNLView.h"

CSetRotationPointDlg::CSetRotationPointDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 1;
}

void CSetRotationPointDlg::OnPick(CQNLObject* object, int, int, float* hit, unsigned)
{
    if (!object || !hit)
        return;
    if (m_pView)
        m_pView->m_OpenGLFunc.SetRotationPoint(hit);
    OnCancel();
}
