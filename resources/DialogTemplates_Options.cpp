// Dialog templates of the Options dialogs: the program's and the coping module's.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 131: display settings, order folder, language and construction switches.
extern const CQNLDialogTemplate kOptionsTemplate{
    // The current folder, 1637, is disabled and only shows a value; a new one is typed into 1638
    // or chosen with "..." beside it. "Reset Dimensions" is a push button and not a check box, so
    // its handler runs on the click, before it is known whether OK or Cancel follows. The language
    // list is given a height of 60, from 141 to 201, although its group ends at 129 + 34 = 163:
    // for a drop list the height includes the opened list, and cutting it to the height of the
    // closed field would leave no room for entries.
    131,
    "Options",
    260,
    214,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Rendering", 7, 7, 246, 52},
        {1096, CQNLControlKind::kCheckBox, "Reduce object during change", 14, 18, 140, 10},
        {1099, CQNLControlKind::kCheckBox, "Invert display colors (for screenshots)", 14, 30, 150, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Point Size Offset:", 170, 18, 60, 10},
        {1213, CQNLControlKind::kEdit, "", 230, 16, 18, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Reflection:", 170, 34, 60, 10},
        {1216, CQNLControlKind::kEdit, "", 230, 32, 18, 12},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Database Folder", 7, 63, 246, 62},
        {IDC_STATIC, CQNLControlKind::kStatic, "Current Folder:", 14, 76, 56, 10},
        {1637, CQNLControlKind::kEdit, "", 72, 74, 174, 12, kStyleDisabled},
        {IDC_STATIC, CQNLControlKind::kStatic, "New Folder:", 14, 92, 56, 10},
        {1638, CQNLControlKind::kEdit, "", 72, 90, 154, 12},
        {1639, CQNLControlKind::kPushButton, "...", 230, 90, 16, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Copy Database:", 14, 108, 56, 10},
        {1640, CQNLControlKind::kCheckBox, "", 72, 108, 12, 10},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Language", 7, 129, 120, 34},
        {IDC_STATIC, CQNLControlKind::kStatic, "Language:", 14, 143, 40, 10},
        {1373, CQNLControlKind::kDropList, "", 56, 141, 64, 60},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Construction", 133, 129, 120, 62},
        {1005, CQNLControlKind::kCheckBox, "Remember Dimensions", 140, 141, 106, 10},
        {1006, CQNLControlKind::kCheckBox, "PEEK Defaults", 140, 155, 106, 10},
        {1626, CQNLControlKind::kPushButton, "Reset Dimensions", 140, 171, 106, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 146, 195, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 203, 195, 50, 14},
    },
};

// 413: the coping module's options: shape generation and the fully reduced table smoothing.
extern const CQNLDialogTemplate kCopingOptionsTemplate{
    // The caption is "Options" as in 131, so tell the two apart by number. The neighborhood is a
    // length in millimetres and not a count of points, so how many points it covers depends on how
    // dense the mesh is: 1 mm reaches ten points along a line at a spacing of 0.1 mm, but only
    // five at 0.2 mm. The iterations are a plain count. OK and Cancel are aligned to the right
    // edge of the groups, 129 + 50 = 7 + 172 = 179, so widening the groups means moving the
    // buttons too.
    413,
    "Options",
    186,
    130,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Shape Generation", 7, 7, 172, 30},
        {IDC_STATIC, CQNLControlKind::kStatic, "Max. Distance:", 14, 20, 70, 10},
        {1129, CQNLControlKind::kEdit, "", 88, 18, 50, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 142, 20, 20, 10},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Fully Reduction Smoothing", 7, 42, 172, 62},
        {IDC_STATIC, CQNLControlKind::kStatic, "Max. Averaging:", 14, 55, 70, 10},
        {1519, CQNLControlKind::kCheckBox, "Check1", 88, 55, 50, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Iterations:", 14, 70, 70, 10},
        {1359, CQNLControlKind::kEdit, "", 88, 68, 50, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Neighborhood:", 14, 86, 70, 10},
        {1084, CQNLControlKind::kEdit, "", 88, 84, 50, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 142, 86, 20, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 72, 110, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 129, 110, 50, 14},
    },
};
