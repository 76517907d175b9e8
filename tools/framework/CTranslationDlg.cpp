#include "tools/framework/CTranslationDlg.h"

#include <algorithm>

#include "app/program/CQNLApp.h"
#include "resources/FrameworkWindowIds.h"
#include "tools/framework/ObjectTransforms.h"

namespace {
const int kOffsetEdits[3] = {IDC_TRANS_X, IDC_TRANS_Y, IDC_TRANS_Z};
} // namespace

CTranslationDlg::CTranslationDlg() : CObjectTrafoDlg(IDD_TRANSLATE) {}

bool CTranslationDlg::OnInitDialog()
{
    CObjectTrafoDlg::OnInitDialog();
    CheckDlgButton(IDC_TRAFO_KEEP_OLD, m_pApp && m_pApp->m_nKOD == 1 ? 1 : 0);
    return true;
}

void CTranslationDlg::OnEditFocusLost(int id)
{
    if (std::find(std::begin(kOffsetEdits), std::end(kOffsetEdits), id) != std::end(kOffsetEdits))
        Changed();
}

bool CTranslationDlg::IsIdentity() const
{
    float d[3];
    for (int k = 0; k < 3; ++k)
        if (!GetDlgItemFloat(kOffsetEdits[k], d[k]))
            return false;
    return d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f;
}

void CTranslationDlg::UpdatePreview()
{
    if (m_bClosing)
        return;
    float d[3];
    m_bInvalidInput = 0;
    if (!ReadEdits(kOffsetEdits, 3, d))
        return;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (size_t i = 0; i < m_Objects.size() && i < m_Copies.size(); ++i)
        if (m_Copies[i])
            QnlRigidTransformInto(m_Objects[i], m_Copies[i], identity, d);
}
