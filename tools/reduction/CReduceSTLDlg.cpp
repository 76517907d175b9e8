/*
 * Binds four controls to public members and, once the base class has set up the window, adds a
 * long-lasting tool tip and moves the dialog to the main window's right edge.
 */
#include "tools/reduction/CReduceSTLDlg.h"

#include "app/view/ToolDialogPlacement.h"

CReduceSTLDlg::CReduceSTLDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_TOLERANCE, &m_fTolerance);
    BindFloat(IDC_QUALITY, &m_fQuality);
    BindFloat(IDC_MAX_SIDE, &m_fMaxSideLength);
    BindCheck(IDC_FIXED_BOUNDARY, &m_nFixedBoundary);
}

bool CReduceSTLDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    CQNLToolTip tip;
    tip.text = "Maximum distance to be reduced";
    tip.displayTime = 100000;
    tip.initialDelay = 0;
    tip.margins = {10, 10, 10, 10};
    SetToolTip(IDC_TOLERANCE_INFO, tip);
    QnlPlaceAtMainWindowRightEdge(*this);
    return true;
}
