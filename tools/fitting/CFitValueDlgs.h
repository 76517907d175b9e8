#pragma once
// The value dialogs of the spline, patch and polyline fits. Each only exchanges its public
// fields with its edits: the command presets them, runs the dialog and reads them after OK.
// Counts and degrees take whole numbers from 0 up.

#include "tools/parameters/CQNLValueDlg.h"

// 147 "Fitting Curve...": degree (1017) and number of control points (1018).
class CFitBSplineDlg : public CQNLValueDlg {
public:
    enum { IDD = 147, IDC_DEGREE = 1017, IDC_CONTROL_POINTS = 1018 };
    CFitBSplineDlg();

    int m_nDegree = 3;
    int m_nControlPoints = 0;
};

// 188 "Fit Bezier Patch...": degrees in u (1017) and v (1018).
class CFitBezierDlg : public CQNLValueDlg {
public:
    enum { IDD = 188, IDC_DEGREE_U = 1017, IDC_DEGREE_V = 1018 };
    CFitBezierDlg();

    int m_nDegreeU = 3;
    int m_nDegreeV = 3;
};

// 187 "Fitting Surface...": degrees (1017, 1018) and control points (1019, 1020) in u and v.
class CFitBSplineSurfDlg : public CQNLValueDlg {
public:
    enum { IDD = 187, IDC_DEGREE_U = 1017, IDC_DEGREE_V = 1018, IDC_POINTS_U = 1019, IDC_POINTS_V = 1020 };
    CFitBSplineSurfDlg();

    int m_nDegreeU = 3;
    int m_nDegreeV = 3;
    int m_nPointsU = 0;
    int m_nPointsV = 0;
};

// 171 "Fit Polyline...": number of points (1017).
class CFitPolylineDlg : public CQNLValueDlg {
public:
    enum { IDD = 171, IDC_POINTS = 1017 };
    CFitPolylineDlg();

    int m_nPoints = 0;
};

// 149 "Fitting curve...": tolerance (1017) and "Fixed Ends" (1070); opens at the main window's
// right edge, level with the top of the active view.
class CFitSSplineDlg : public CQNLValueDlg {
public:
    enum { IDD = 149, IDC_TOLERANCE = 1017, IDC_FIXED_ENDS = 1070 };
    CFitSSplineDlg();
    bool OnInitDialog() override;

    int m_nFixedEnds = 0;
    float m_fTolerance = 0.0f;
};

// 177 "Fitting curve...": degree (1017), smoothing (1018) and the "&Constrained" box (1070),
// which stays disabled, so OK gives back the caller's value.
class CFitSSplineDlg2 : public CQNLValueDlg {
public:
    enum { IDD = 177, IDC_DEGREE = 1017, IDC_SMOOTHING = 1018, IDC_CONSTRAINED = 1070 };
    CFitSSplineDlg2();

    int m_nConstrained = 0;
    int m_nDegree = 0;
    double m_dSmoothing = 0.0;
};
