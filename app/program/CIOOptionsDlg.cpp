#include "app/program/CIOOptionsDlg.h"

#include "platform/CQNLNumberFields.h"
#include "resources/IntraoralIds.h"

CIOOptionsDlg::CIOOptionsDlg(CQNLDialog* parent) : CQNLDialog(IDD_IO_OPTIONS, parent)
{
    m_FloatFormat = "%g";
}

bool CIOOptionsDlg::OnInitDialog()
{
    SetDlgItemFloat(IDC_IOOPT_MAX_SIDE, m_fMaxSideLength);
    CheckDlgButton(IDC_IOOPT_INVERT_NORMALS, m_nInvertNormals);
    SetDlgItemInt(IDC_IOOPT_ITERATIONS, m_nSmoothIterations);
    SetDlgItemFloat(IDC_IOOPT_SEARCH_RADIUS, m_fSearchRadius);
    SetDlgItemText(IDC_IOOPT_DIRECTORY, m_DataDirectory);
    return true;
}

void CIOOptionsDlg::OnButtonClicked(int id)
{
    if (id == IDC_IOOPT_DEFAULTS)
        OnDefaults();
    else
        CQNLDialog::OnButtonClicked(id);
}

void CIOOptionsDlg::OnDefaults()
{
    SetDlgItemText(IDC_IOOPT_MAX_SIDE, "0.4");
    SetDlgItemText(IDC_IOOPT_ITERATIONS, "5");
    SetDlgItemText(IDC_IOOPT_SEARCH_RADIUS, "15");
    CheckDlgButton(IDC_IOOPT_INVERT_NORMALS, 0);
}

void CIOOptionsDlg::OnOK()
{
    double value = 0.0;
    if (QnlParseWholeNumber(GetDlgItemText(IDC_IOOPT_MAX_SIDE), value))
        m_fMaxSideLength = static_cast<float>(value);
    m_nInvertNormals = IsDlgButtonChecked(IDC_IOOPT_INVERT_NORMALS);
    if (QnlParseWholeNumber(GetDlgItemText(IDC_IOOPT_ITERATIONS), value))
        m_nSmoothIterations = static_cast<int>(value);
    if (QnlParseWholeNumber(GetDlgItemText(IDC_IOOPT_SEARCH_RADIUS), value))
        m_fSearchRadius = static_cast<float>(value);
    m_DataDirectory = GetDlgItemText(IDC_IOOPT_DIRECTORY);
    CQNLDialog::OnOK();
}
