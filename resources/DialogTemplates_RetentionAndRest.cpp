// Dialog templates of the area element dialogs that open after a border was drawn: the
// retention area and the occlusal rest.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"
#include "resources/RetentionAndRestIds.h"

// 112: "Retention Area": hole shape, diameter, offset and thickness, "Add Stops"; "Finish"
// lies on "Cancel" and shows only in the stop mode.
extern const CQNLDialogTemplate kRetentionAreaTemplate{
    112,
    "Retention Area",
    120,
    128,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Pattern:", 7, 9, 40, 8},
        {IDC_AREA_PATTERN, CQNLControlKind::kDropList, "", 50, 7, 63, 60},
        {IDC_STATIC, CQNLControlKind::kStatic, "Diameter:", 7, 27, 40, 8},
        {IDC_AREA_DIAMETER, CQNLControlKind::kEdit, "", 50, 25, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 27, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Offset:", 7, 45, 40, 8},
        {IDC_AREA_OFFSET, CQNLControlKind::kEdit, "", 50, 43, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 45, 15, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Thickness:", 7, 63, 40, 8},
        {IDC_AREA_THICKNESS, CQNLControlKind::kEdit, "", 50, 61, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 63, 15, 8},
        {IDC_AREA_ADD_STOPS, CQNLControlKind::kPushButton, "Add Stops", 7, 83, 106, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 107, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 63, 107, 50, 14},
        {IDC_AREA_FINISH, CQNLControlKind::kPushButton, "Finish", 63, 107, 50, 14},
    },
};

// 498: "Occlusal Rest": thickness and offset.
extern const CQNLDialogTemplate kOccRestTemplate{
    498,
    "Occlusal Rest",
    120,
    68,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Thickness:", 7, 9, 40, 8},
        {IDC_AREA_THICKNESS, CQNLControlKind::kEdit, "", 50, 7, 45, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 98, 9, 15, 8},
        {IDC_AREA_OFFSET_LABEL, CQNLControlKind::kStatic, "Offset:", 7, 27, 40, 8},
        {IDC_AREA_OFFSET, CQNLControlKind::kEdit, "", 50, 25, 45, 12},
        {IDC_AREA_OFFSET_UNIT, CQNLControlKind::kStatic, "mm", 98, 27, 15, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 47, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 63, 47, 50, 14},
    },
};
