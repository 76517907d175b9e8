// Dialog templates of the CT image stack's dialogs.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 376: the slice number (counted from 1) and the caller's "out of <count>" behind it.
extern const CQNLDialogTemplate kGoSliceTemplate{
    376,
    "Goto Slice",
    150,
    58,
    0,
    {
        {1136, CQNLControlKind::kStatic, "Number:", 7, 10, 30, 8},
        {1137, CQNLControlKind::kEdit, "", 40, 8, 40, 14},
        {1381, CQNLControlKind::kStatic, "", 86, 10, 58, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 14, 34, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 86, 34, 50, 14},
    },
};

// 381: the subvoxeling settings of a stack.
extern const CQNLDialogTemplate kCTOptionsTemplate{
    381,
    "CT-Options",
    186,
    104,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Subvoxeling", 7, 7, 172, 66},
        {IDC_STATIC, CQNLControlKind::kStatic, "Global Threshold:", 14, 22, 70, 8},
        {1394, CQNLControlKind::kEdit, "", 90, 20, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "%", 144, 22, 20, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Neighborhood:", 14, 38, 70, 8},
        {1392, CQNLControlKind::kEdit, "", 90, 36, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Cubes", 144, 38, 30, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Calibration Factor:", 14, 54, 70, 8},
        {1393, CQNLControlKind::kEdit, "", 90, 52, 50, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 30, 82, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 106, 82, 50, 14},
    },
};

// 289: the iso level of the shown slice's contour.
extern const CQNLDialogTemplate kBuild2DPointCloudTemplate{
    289,
    "Build 2D Pointcloud",
    150,
    58,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Threshold:", 7, 10, 40, 8},
        {1017, CQNLControlKind::kEdit, "", 50, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "%", 104, 10, 20, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 14, 34, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 86, 34, 50, 14},
    },
};

// 380: slice range, level, closing, subsampling, and reduced or sequential meshing.
extern const CQNLDialogTemplate kBuild3DMeshNewTemplate{
    380,
    "Build 3D Mesh",
    300,
    236,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Meshing", 7, 7, 140, 68},
        {IDC_STATIC, CQNLControlKind::kStatic, "From:", 14, 22, 36, 8},
        {1243, CQNLControlKind::kDropList, "", 54, 20, 86, 80},
        {IDC_STATIC, CQNLControlKind::kStatic, "To:", 14, 38, 36, 8},
        {1244, CQNLControlKind::kDropList, "", 54, 36, 86, 80},
        {IDC_STATIC, CQNLControlKind::kStatic, "Threshold:", 14, 54, 36, 8},
        {1017, CQNLControlKind::kEdit, "", 54, 52, 60, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "%", 118, 54, 20, 8},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Other", 153, 7, 140, 100},
        {IDC_STATIC, CQNLControlKind::kStatic, "Skipping XY:", 160, 22, 50, 8},
        {1394, CQNLControlKind::kEdit, "", 212, 20, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Pixel", 256, 22, 30, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Skipping Z:", 160, 38, 50, 8},
        {1396, CQNLControlKind::kEdit, "", 212, 36, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Pixel", 256, 38, 30, 8},
        {1395, CQNLControlKind::kCheckBox, "Closed in XY:", 160, 54, 120, 10},
        {1397, CQNLControlKind::kCheckBox, "Closed in Z:", 160, 70, 120, 10},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 160, 86, 120, 10},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Reduction", 7, 112, 140, 96},
        {1423, CQNLControlKind::kCheckBox, "Enabled:", 14, 126, 80, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Tolerance:", 14, 142, 60, 8},
        {1424, CQNLControlKind::kEdit, "", 76, 140, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 120, 142, 20, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Max. Sidelength:", 14, 158, 60, 8},
        {1425, CQNLControlKind::kEdit, "", 76, 156, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 120, 158, 20, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Triangle Quality:", 14, 174, 60, 8},
        {1184, CQNLControlKind::kEdit, "", 76, 172, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Size of Block:", 14, 190, 60, 8},
        {1185, CQNLControlKind::kEdit, "", 76, 188, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Triangles", 118, 190, 28, 8},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Sequential Storing", 153, 112, 140, 96},
        {1426, CQNLControlKind::kCheckBox, "Enabled:", 160, 126, 80, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Filename:", 160, 142, 40, 8},
        {1427, CQNLControlKind::kEdit, "", 160, 152, 126, 14},
        {1422, CQNLControlKind::kPushButton, "Browse", 236, 168, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Size of Buffer:", 160, 190, 50, 8},
        {1189, CQNLControlKind::kEdit, "", 212, 188, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Triangles", 256, 190, 34, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 90, 216, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 160, 216, 50, 14},
    },
};
