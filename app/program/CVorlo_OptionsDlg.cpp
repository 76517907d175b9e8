/*
 * Copies four members into the controls and back on OK; Cancel leaves them unchanged. The three
 * numbers are read as text through QnlParseWholeNumber, and a text it refuses leaves the member at
 * its former value.
 */
#include "app/program/CVorlo_OptionsDlg.h"

#include "platform/CQNLNumberFields.h"

CVorlo_OptionsDlg::CVorlo_OptionsDlg(CQNLDialog* parent) : CQNLDialog(IDD, parent)
{
    m_FloatFormat = "%g";
}

bool CVorlo_OptionsDlg::OnInitDialog()
{
    SetDlgItemFloat(IDC_MAX_DISTANCE, m_fMaxDistance);
    CheckDlgButton(IDC_MAX_AVERAGING, m_nMaxAveraging);
    SetDlgItemInt(IDC_ITERATIONS, m_nIterations);
    SetDlgItemFloat(IDC_NEIGHBORHOOD, m_fNeighborhood);
    return true;
}

void CVorlo_OptionsDlg::OnOK()
{
    double value = 0.0;
    if (QnlParseWholeNumber(GetDlgItemText(IDC_MAX_DISTANCE), value))
        m_fMaxDistance = static_cast<float>(value);
    m_nMaxAveraging = IsDlgButtonChecked(IDC_MAX_AVERAGING);
    // The parser delivers a double; the cast cuts toward zero, so 2.7 would be stored as 2.
    if (QnlParseWholeNumber(GetDlgItemText(IDC_ITERATIONS), value))
        m_nIterations = static_cast<int>(value);
    if (QnlParseWholeNumber(GetDlgItemText(IDC_NEIGHBORHOOD), value))
        m_fNeighborhood = static_cast<float>(value);
    CQNLDialog::OnOK();
}
