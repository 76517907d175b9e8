/*
 * Binds the controls of six small fit dialogs to their fields. The exchange itself is left to the
 * shared base class, and only one dialog adds a step of its own, its placement on opening.
 */
#include "tools/fitting/CFitValueDlgs.h"

#include <climits>

#include "app/view/ToolDialogPlacement.h"

CFitBSplineDlg::CFitBSplineDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_DEGREE, &m_nDegree);
    BindInt(IDC_CONTROL_POINTS, &m_nControlPoints);
}

CFitBezierDlg::CFitBezierDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_DEGREE_U, &m_nDegreeU);
    BindInt(IDC_DEGREE_V, &m_nDegreeV);
}

CFitBSplineSurfDlg::CFitBSplineSurfDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_DEGREE_U, &m_nDegreeU);
    BindInt(IDC_DEGREE_V, &m_nDegreeV);
    BindInt(IDC_POINTS_U, &m_nPointsU);
    BindInt(IDC_POINTS_V, &m_nPointsV);
}

CFitPolylineDlg::CFitPolylineDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_POINTS, &m_nPoints);
}

CFitSSplineDlg::CFitSSplineDlg() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_FIXED_ENDS, &m_nFixedEnds);
    BindFloat(IDC_TOLERANCE, &m_fTolerance);
}

bool CFitSSplineDlg::OnInitDialog()
{
    // The base class sets the dialog up first; the window is moved afterwards.
    CQNLValueDlg::OnInitDialog();
    QnlPlaceAtMainWindowRightEdge(*this);
    return true;
}

CFitSSplineDlg2::CFitSSplineDlg2() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_CONSTRAINED, &m_nConstrained);
    BindInt(IDC_DEGREE, &m_nDegree);
    BindDouble(IDC_SMOOTHING, &m_dSmoothing);
}
