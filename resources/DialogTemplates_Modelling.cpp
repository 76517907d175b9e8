// Dialog templates of the free-form modelling: its parameter dialog and the 3-D modelling tool.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"
#include "resources/FreeFormModellingIds.h"

namespace {
using K = CQNLControlKind;
} // namespace

// 346: the maximum radius and material, and below "More >>" the boundary objects with their
// filter. The top of the boundary group is the height of the collapsed dialog.
extern const CQNLDialogTemplate kModelParamsTemplate{
    IDD_MODEL_PARAMS,
    "Modeling",
    153,
    191,
    kDialogToolWindow,
    {
        {IDC_STATIC, K::kStatic, "Maximum Radius:", 7, 9, 64, 8},
        {IDC_MP_MAX_RADIUS, K::kEdit, "", 74, 7, 50, 12},
        {IDC_STATIC, K::kStatic, "mm", 128, 9, 18, 8},
        {IDC_STATIC, K::kStatic, "Maximum Material:", 7, 27, 64, 8},
        {IDC_MP_MAX_MATERIAL, K::kEdit, "", 74, 25, 50, 12},
        {IDC_STATIC, K::kStatic, "mm", 128, 27, 18, 8},
        {IDOK, K::kPushButton, "OK", 7, 45, 44, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 55, 45, 44, 14},
        {IDC_MP_MORE_LESS, K::kPushButton, "More >>", 103, 45, 44, 14},
        {IDC_MP_BOUNDARY_GROUP, K::kGroupBox, "Select Boundary Objects", 4, 66, 145, 121},
        {IDC_MP_LIST, K::kListBox, "", 10, 78, 133, 58, kStyleMultiSel},
        {IDC_MP_FILTER_GROUP, K::kGroupBox, "Filter", 10, 139, 133, 44},
        {IDC_MP_IGNORE_HIDDEN, K::kCheckBox, "Ignore Hidden Objects", 16, 150, 120, 10},
        {IDC_MP_SHOW_LABEL, K::kStatic, "Show:", 16, 166, 24, 8},
        {IDC_MP_FILTER, K::kDropList, "", 42, 164, 95, 80},
    },
};

// 347: the 3-D modelling tool, a narrow panel: the patch radius, its amount of material and
// transition, the history steps, OK and Cancel. Trackbars carry their largest value at the top.
extern const CQNLDialogTemplate k3DModellingTemplate{
    IDD_3D_MODELLING,
    "",
    70,
    286,
    kDialogToolWindow,
    {
        {IDC_M3_SELECTION_GROUP, K::kGroupBox, "Selection", 3, 3, 64, 110},
        {IDC_M3_RADIUS_SLIDER, K::kSlider, "", 24, 14, 20, 60, kStyleVertical},
        {IDC_M3_RADIUS, K::kEdit, "", 8, 78, 36, 12},
        {IDC_M3_RADIUS_UNIT, K::kStatic, "mm", 47, 80, 16, 8},
        {IDC_M3_SELECT, K::kPushButton, "Select", 8, 94, 54, 14},
        {IDC_M3_MODELLING_GROUP, K::kGroupBox, "Modelling", 3, 117, 64, 118},
        {IDC_M3_MATERIAL_LABEL, K::kStatic, "Mat:", 8, 128, 26, 8},
        {IDC_M3_TRANSITION_LABEL, K::kStatic, "Tra:", 37, 128, 26, 8},
        {IDC_M3_MATERIAL_SLIDER, K::kSlider, "", 8, 138, 24, 76, kStyleVertical},
        {IDC_M3_TRANSITION_SLIDER, K::kSlider, "", 37, 138, 24, 76, kStyleVertical},
        {IDC_M3_MATERIAL, K::kEdit, "", 6, 217, 28, 12},
        {IDC_M3_TRANSITION, K::kEdit, "", 36, 217, 28, 12},
        {IDC_M3_UNDO, K::kPushButton, "<---", 4, 242, 30, 14},
        {IDC_M3_REDO, K::kPushButton, "--->", 36, 242, 30, 14},
        {IDOK, K::kPushButton, "OK", 4, 264, 30, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 36, 264, 30, 14},
    },
};

// 348: the 2-D modelling tool, a narrow panel: the two half-sizes of the region, its transition,
// the history steps, "Pick Plane", Cancel and OK.
extern const CQNLDialogTemplate k2DModellingTemplate{
    IDD_2D_MODELLING,
    "",
    58,
    398,
    kDialogToolWindow,
    {
        {IDC_M3_SELECTION_GROUP, K::kGroupBox, "Selection", 3, 3, 52, 150},
        {IDC_M2_R1_LABEL, K::kStatic, "R1:", 7, 13, 20, 8},
        {IDC_M2_R2_LABEL, K::kStatic, "R2:", 31, 13, 20, 8},
        {IDC_M3_RADIUS_SLIDER, K::kSlider, "", 7, 23, 20, 90, kStyleVertical},
        {IDC_M2_R2_SLIDER, K::kSlider, "", 31, 23, 20, 90, kStyleVertical},
        {IDC_M3_RADIUS, K::kEdit, "", 5, 117, 23, 12},
        {IDC_M2_R2, K::kEdit, "", 30, 117, 23, 12},
        {IDC_M3_SELECT, K::kPushButton, "Select", 7, 134, 44, 14},
        {IDC_M3_MODELLING_GROUP, K::kGroupBox, "Transition", 3, 158, 52, 124},
        {IDC_M3_TRANSITION_SLIDER, K::kSlider, "", 19, 169, 20, 90, kStyleVertical},
        {IDC_M3_TRANSITION, K::kEdit, "", 9, 263, 26, 12},
        {IDC_STATIC, K::kStatic, "%", 38, 265, 12, 8},
        {IDC_M3_UNDO, K::kPushButton, "<---", 3, 290, 52, 14},
        {IDC_M3_REDO, K::kPushButton, "--->", 3, 308, 52, 14},
        {IDC_M2_PICK_PLANE, K::kPushButton, "Pick Plane", 3, 332, 52, 14},
        {IDCANCEL, K::kPushButton, "Cancel", 3, 356, 52, 14},
        {IDOK, K::kPushButton, "OK", 3, 376, 52, 14, kStyleDefault},
    },
};
