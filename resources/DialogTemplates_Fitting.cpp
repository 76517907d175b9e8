// Templates of the fit commands' parameter dialogs: the spline, patch and polyline values
// (147, 149, 171, 177, 187, 188), the fixed radius (336) and the min/max constraints (384).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

using K = CQNLControlKind;

// Each template lists its id, title, width, height and dialog flags, then one row per control: id,
// kind, text, x, y, width, height and an optional style. The "extern" is needed because a const
// object at namespace scope is otherwise private to its file. The edits have empty text, so the
// template supplies no starting values. The lower edit ends at y 38 and the buttons run from 45 to
// 59 in a height of 66, which leaves a margin of 7.
extern const CQNLDialogTemplate kFitBSplineTemplate{
    147,
    "Fitting Curve...",
    130,
    66,
    0,
    {
        {IDC_STATIC, K::kStatic, "Degree:", 7, 8, 80, 8},
        {1017, K::kEdit, "", 100, 7, 22, 13},
        {IDC_STATIC, K::kStatic, "Number of control points:", 7, 25, 90, 8},
        {1018, K::kEdit, "", 100, 25, 22, 13},
        {IDOK, K::kPushButton, "OK", 20, 45, 35, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 75, 45, 35, 14},
    },
};

// Shares the grid of 147, but 1018 is the second degree here and the number of control points
// there. Control ids hold within one dialog, so code that reads 1018 must know which template it
// serves.
extern const CQNLDialogTemplate kFitBezierTemplate{
    188,
    "Fit Bezier Patch...",
    133,
    66,
    0,
    {
        {IDC_STATIC, K::kStatic, "Degree u:", 7, 8, 80, 8},
        {1017, K::kEdit, "", 100, 7, 22, 13},
        {IDC_STATIC, K::kStatic, "Degree v:", 7, 25, 80, 8},
        {1018, K::kEdit, "", 100, 25, 22, 13},
        {IDOK, K::kPushButton, "OK", 20, 45, 35, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 75, 45, 35, 14},
    },
};

// The ids run by quantity, not by direction: 1017 and 1018 are the degrees u and v, 1019 and 1020
// the point counts u and v. The last edit ends at 72 and the buttons start at 79, so a further row
// of 17 units means moving both buttons and raising the height by the same amount.
extern const CQNLDialogTemplate kFitBSplineSurfTemplate{
    187,
    "Fitting Surface...",
    144,
    101,
    0,
    {
        {IDC_STATIC, K::kStatic, "Degree u:", 7, 8, 100, 8},
        {1017, K::kEdit, "", 115, 7, 22, 13},
        {IDC_STATIC, K::kStatic, "Degree v:", 7, 25, 100, 8},
        {1018, K::kEdit, "", 115, 25, 22, 13},
        {IDC_STATIC, K::kStatic, "Number of control points u:", 7, 42, 100, 8},
        {1019, K::kEdit, "", 115, 42, 22, 13},
        {IDC_STATIC, K::kStatic, "Number of control points v:", 7, 59, 100, 8},
        {1020, K::kEdit, "", 115, 59, 22, 13},
        {IDOK, K::kPushButton, "OK", 20, 79, 35, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 88, 79, 35, 14},
    },
};

// 1017 is a point count here, while it is a degree in 147, 177, 187 and 188 and a tolerance in
// 149.
extern const CQNLDialogTemplate kFitPolylineTemplate{
    171,
    "Fit Polyline...",
    130,
    46,
    0,
    {
        {IDC_STATIC, K::kStatic, "Number of points:", 7, 8, 80, 8},
        {1017, K::kEdit, "", 100, 7, 22, 13},
        {IDOK, K::kPushButton, "OK", 20, 25, 35, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 75, 25, 35, 14},
    },
};

// The title is the same as that of 177, so the two dialogs must be told apart by id. 1070 can be
// ticked from the start here.
extern const CQNLDialogTemplate kFitSSplineTemplate{
    149,
    "Fitting curve...",
    110,
    66,
    0,
    {
        {IDC_STATIC, K::kStatic, "Tolerance:", 7, 7, 55, 8},
        {1017, K::kEdit, "", 67, 7, 36, 13},
        {1070, K::kCheckBox, "Fixed Ends", 25, 25, 60, 8},
        {IDOK, K::kPushButton, "OK", 12, 45, 36, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 62, 45, 36, 14},
    },
};

// 1070 starts disabled and cannot be ticked until code enables it. The ampersand marks C as the
// keyboard mnemonic on Windows and is not drawn as a character. The second value pushes the
// buttons from 45 to 65 and the height from 66 to 86.
extern const CQNLDialogTemplate kFitSSpline2Template{
    177,
    "Fitting curve...",
    110,
    86,
    0,
    {
        {IDC_STATIC, K::kStatic, "Degree:", 7, 7, 55, 8},
        {1017, K::kEdit, "", 67, 7, 36, 13},
        {IDC_STATIC, K::kStatic, "Smoothing:", 7, 25, 55, 8},
        {1018, K::kEdit, "", 67, 25, 36, 13},
        {1070, K::kCheckBox, "&Constrained", 25, 46, 60, 8, kStyleDisabled},
        {IDOK, K::kPushButton, "OK", 12, 65, 36, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 62, 65, 36, 14},
    },
};

// The title, the two captions and the check box text are empty, so code has to fill them in or the
// user sees bare fields. That is why the captions carry the ids 1398 and 1399 instead of
// IDC_STATIC. 1399 stands beside the check box, which ends at x 49, and serves as its label.
extern const CQNLDialogTemplate kFitCylinderTemplate{
    336,
    "",
    120,
    62,
    0,
    {
        {1398, K::kStatic, "", 11, 9, 46, 8},
        {1329, K::kEdit, "", 64, 7, 32, 12},
        {IDC_STATIC, K::kStatic, "mm", 101, 9, 14, 8},
        {1005, K::kCheckBox, "", 33, 24, 16, 9},
        {1399, K::kStatic, "", 51, 24, 62, 8},
        {IDOK, K::kPushButton, "OK", 7, 41, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 63, 41, 50, 14},
    },
};

// One constraint row of the min/max dialog: label, edits and its own N / S / F radio group.
#define QNL_FIT_ROW(y, label, labelId, n, s, f) \
    {labelId, K::kStatic, label, 13, y + 2, 45, 8}, {n, K::kRadio, "", 209, y, 10, 10, kStyleGroup}, \
        {s, K::kRadio, "", 224, y, 10, 10}, {f, K::kRadio, "", 239, y, 10, 10}

// Each QNL_FIT_ROW expands to a label and three radios; the row's edits follow by hand because
// their number varies. The group style on the first radio keeps the rows independent: without it,
// a choice for "Direction 1:" would clear the one for "Position:". Rows are 15 units apart, from
// 53 to 113. A sixth at 128 would end at 140, past the box's lower edge at 138.
extern const CQNLDialogTemplate kFitObjectTemplate{
    // The radio and edit ids are not evenly spaced: "Position:" uses 1450, 1453 and 1454,
    // "Direction 1:" 1447 to 1449. Code must name each id and cannot compute it from the row.
    384,
    "Fit Object",
    260,
    190,
    0,
    {
        {IDC_STATIC, K::kGroupBox, "Type", 7, 3, 246, 25},
        {1033, K::kRadio, "Chebyshev", 13, 14, 58, 10, kStyleGroup},
        {1034, K::kRadio, "Circumscribing", 75, 14, 60, 10},
        {1035, K::kRadio, "Inscribing", 137, 14, 58, 10},
        {1036, K::kRadio, "Tangential", 199, 14, 50, 10},
        {IDC_STATIC, K::kGroupBox, "Constraints", 7, 34, 246, 104},
        {IDC_STATIC, K::kStatic, "N", 209, 42, 10, 8},
        {IDC_STATIC, K::kStatic, "S", 224, 42, 10, 8},
        {IDC_STATIC, K::kStatic, "F", 239, 42, 10, 8},
        QNL_FIT_ROW(53, "Position:", 1399, 1450, 1453, 1454),
        {1403, K::kEdit, "", 60, 53, 42, 12},
        {1404, K::kEdit, "", 102, 53, 42, 12},
        {1405, K::kEdit, "", 145, 53, 42, 12},
        QNL_FIT_ROW(68, "Direction 1:", 1401, 1447, 1448, 1449),
        {1406, K::kEdit, "", 60, 68, 42, 12},
        {1408, K::kEdit, "", 102, 68, 42, 12},
        {1411, K::kEdit, "", 145, 68, 42, 12},
        QNL_FIT_ROW(83, "Direction 2:", 1417, 1451, 1455, 1456),
        {1420, K::kEdit, "", 60, 83, 42, 12},
        {1421, K::kEdit, "", 102, 83, 42, 12},
        {1422, K::kEdit, "", 145, 83, 42, 12},
        QNL_FIT_ROW(98, "Radius:", 1407, 1452, 1457, 1458),
        {1412, K::kEdit, "", 60, 98, 42, 12},
        QNL_FIT_ROW(113, "Angle/2:", 1409, 1459, 1460, 1461),
        {1415, K::kEdit, "", 59, 113, 42, 12},
        {1416, K::kStatic, "\xC2\xB0", 103, 115, 8, 8},
        {IDC_STATIC, K::kStatic, "Probe Radius:", 85, 145, 50, 8},
        {1418, K::kEdit, "", 137, 143, 42, 12},
        {IDOK, K::kPushButton, "OK", 49, 169, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 159, 169, 50, 14},
    },
};

#undef QNL_FIT_ROW
