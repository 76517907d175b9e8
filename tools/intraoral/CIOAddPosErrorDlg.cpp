/*
 * Shows two floats in edits and, on OK, parses the edits back into them; SetKeptNumber stores a
 * number for either edit by control id.
 */
#include "tools/intraoral/CIOAddPosErrorDlg.h"

#include "platform/CQNLNumberFields.h"
#include "resources/IntraoralIds.h"

CIOAddPosErrorDlg::CIOAddPosErrorDlg(CQNLDialog* parent) : CQNLDialog(IDD_IO_ADD_POS_ERROR, parent)
{
    m_FloatFormat = "%g";
}

bool CIOAddPosErrorDlg::OnInitDialog()
{
    SetDlgItemFloat(IDC_IOPOS_ROTATION, m_fRotation);
    SetDlgItemFloat(IDC_IOPOS_SHIFT, m_fShift);
    return true;
}

bool CIOAddPosErrorDlg::SetKeptNumber(int id, double value)
{
    float* kept = id == IDC_IOPOS_ROTATION ? &m_fRotation : id == IDC_IOPOS_SHIFT ? &m_fShift : nullptr;
    if (kept)
        *kept = static_cast<float>(value);
    // False for any other id tells the caller that nothing was stored.
    return kept != nullptr;
}

void CIOAddPosErrorDlg::OnOK()
{
    double value = 0.0;
    // Text the parser rejects leaves the member as it was. Both are stored before the base's OnOK
    // runs.
    if (QnlParseWholeNumber(GetDlgItemText(IDC_IOPOS_ROTATION), value))
        m_fRotation = static_cast<float>(value);
    if (QnlParseWholeNumber(GetDlgItemText(IDC_IOPOS_SHIFT), value))
        m_fShift = static_cast<float>(value);
    CQNLDialog::OnOK();
}
