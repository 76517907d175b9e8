// Dialog templates of the casting finishing.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"
#include "resources/MeshModellingIds.h"

// 603: the depth of a partial reduction, "Depth:" 1487 "mm".
extern const CQNLDialogTemplate kPartialReductionTemplate{
    603,
    "Reduction",
    110,
    47,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Depth:", 7, 9, 40, 8},
        {1487, CQNLControlKind::kEdit, "", 50, 7, 30, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 84, 9, 20, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 26, 45, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 26, 45, 14},
    },
};

// 495: the mesh-modelling tool of Finalize Casting and Edit Contact Points: the brush operation,
// radius, depth (or thickness, or intensity), the penetration of Contact Points mode, the two
// history steps, OK and Cancel.
extern const CQNLDialogTemplate kMeshModellingTemplate{
    IDD_MESH_MODELLING,
    "Finalize Casting",
    131,
    178,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Type", 7, 4, 117, 64},
        {IDC_MM_ADD_MATERIAL, CQNLControlKind::kRadio, "Add Material", 14, 16, 100, 10, kStyleGroup},
        {IDC_MM_APPLY_THICKNESS, CQNLControlKind::kRadio, "Apply Thickness", 14, 28, 100, 10},
        {IDC_MM_REMOVE_MATERIAL, CQNLControlKind::kRadio, "Remove Material", 14, 40, 100, 10},
        {IDC_MM_SMOOTHING, CQNLControlKind::kRadio, "Smoothing", 14, 52, 100, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Radius:", 7, 78, 45, 8},
        {IDC_MM_RADIUS, CQNLControlKind::kEdit, "", 55, 76, 40, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 99, 78, 20, 8},
        {IDC_MM_DEPTH_LABEL, CQNLControlKind::kStatic, "Depth:", 7, 96, 45, 8},
        {IDC_MM_DEPTH, CQNLControlKind::kEdit, "", 55, 94, 40, 12},
        {IDC_MM_DEPTH_UNIT, CQNLControlKind::kStatic, "mm", 99, 96, 20, 8},
        {IDC_MM_PENETRATION_LABEL, CQNLControlKind::kStatic, "Penetration:", 7, 114, 45, 8},
        {IDC_MM_PENETRATION, CQNLControlKind::kEdit, "", 55, 112, 40, 12},
        {IDC_MM_PENETRATION_UNIT, CQNLControlKind::kStatic, "mm", 99, 114, 20, 8},
        {IDC_MM_STEP_BACK, CQNLControlKind::kPushButton, "<--", 7, 134, 55, 14},
        {IDC_MM_STEP_FORWARD, CQNLControlKind::kPushButton, "-->", 69, 134, 55, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 156, 55, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 69, 156, 55, 14},
    },
};
