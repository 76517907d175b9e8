/*
 * Binds two floats, a check and four texts to their controls; on opening, the base fills the
 * controls before the title and the position are set.
 */
#include "tools/parameters/CDoubleParamDlg.h"

#include "app/view/ToolDialogPlacement.h"

CDoubleParamDlg::CDoubleParamDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_VALUE1, &m_fValue1);
    BindFloat(IDC_VALUE2, &m_fValue2);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    BindText(IDC_LABEL1, &m_Label1);
    BindText(IDC_UNIT1, &m_Unit1);
    BindText(IDC_LABEL2, &m_Label2);
    BindText(IDC_UNIT2, &m_Unit2);
}

bool CDoubleParamDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    SetWindowText(m_Caption);
    QnlPlaceAtActiveViewRightEdge(*this);
    return true;
}
