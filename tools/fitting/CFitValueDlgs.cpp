#include "tools/fitting/CFitValueDlgs.h"

#include <climits>

#include "app/view/ToolDialogPlacement.h"

CFitBSplineDlg::CFitBSplineDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_DEGREE, &m_nDegree, 0, INT_MAX);
    BindInt(IDC_CONTROL_POINTS, &m_nControlPoints, 0, INT_MAX);
}

CFitBezierDlg::CFitBezierDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_DEGREE_U, &m_nDegreeU, 0, INT_MAX);
    BindInt(IDC_DEGREE_V, &m_nDegreeV, 0, INT_MAX);
}

CFitBSplineSurfDlg::CFitBSplineSurfDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_DEGREE_U, &m_nDegreeU, 0, INT_MAX);
    BindInt(IDC_DEGREE_V, &m_nDegreeV, 0, INT_MAX);
    BindInt(IDC_POINTS_U, &m_nPointsU, 0, INT_MAX);
    BindInt(IDC_POINTS_V, &m_nPointsV, 0, INT_MAX);
}

CFitPolylineDlg::CFitPolylineDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_POINTS, &m_nPoints, 0, INT_MAX);
}

CFitSSplineDlg::CFitSSplineDlg() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_FIXED_ENDS, &m_nFixedEnds);
    BindFloat(IDC_TOLERANCE, &m_fTolerance);
}

bool CFitSSplineDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceAtMainWindowRightEdge(*this);
    return true;
}

CFitSSplineDlg2::CFitSSplineDlg2() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_CONSTRAINED, &m_nConstrained);
    BindInt(IDC_DEGREE, &m_nDegree, 0, INT_MAX);
    BindDouble(IDC_SMOOTHING, &m_dSmoothing);
}
