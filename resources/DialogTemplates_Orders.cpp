// Dialog templates of the order dialogs: "Create Order" (a tool dialog beside the view) and
// the "Open Order" list with its search mask.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 492: the order data of a new order and the three scan imports.
extern const CQNLDialogTemplate kNewOrderTemplate{
    // Job-ID and date are disabled, so the user sees them but can't type there, and the values
    // have to come from the program. The edit ids don't follow the rows: "Dentist" is 1021 and
    // stands between 1018 and 1019. The import buttons act on the click, so a scan may already be
    // imported when the user presses Cancel, and the Cancel path has to allow for that.
    492,
    "Create Order",
    150,
    210,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Job-ID:", 7, 9, 45, 8},
        {1017, CQNLControlKind::kEdit, "", 55, 7, 88, 12, kStyleDisabled},
        {IDC_STATIC, CQNLControlKind::kStatic, "Patient:", 7, 25, 45, 8},
        {1018, CQNLControlKind::kEdit, "", 55, 23, 88, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Dentist:", 7, 41, 45, 8},
        {1021, CQNLControlKind::kEdit, "", 55, 39, 88, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Technician:", 7, 57, 45, 8},
        {1019, CQNLControlKind::kEdit, "", 55, 55, 88, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Date:", 7, 73, 45, 8},
        {1020, CQNLControlKind::kEdit, "", 55, 71, 88, 12, kStyleDisabled},
        {IDC_STATIC, CQNLControlKind::kStatic, "Comment:", 7, 88, 45, 8},
        {1022, CQNLControlKind::kEdit, "", 7, 98, 136, 38, kStyleMultiLine},
        {1626, CQNLControlKind::kPushButton, "Import Working Model", 7, 141, 136, 14},
        {1627, CQNLControlKind::kPushButton, "Import Antagonist", 7, 158, 136, 14},
        {1628, CQNLControlKind::kPushButton, "Import Wax-Up", 7, 175, 136, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 192, 65, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 78, 192, 65, 14},
    },
};

// 493: the orders of the order index, filtered by the search mask.
extern const CQNLDialogTemplate kOpenOrderTemplate{
    // The same numbers mean other fields than in "Create Order": 1021 is the creation date here
    // and the dentist there, and 1022 is the technician here and the comment there. Never copy
    // field code between the two dialogs by id. The state list reaches down to 52 + 70 = 122, over
    // the order list that starts at 88, because the height of a drop list includes its opened
    // part; closed, the two don't overlap. The order list is as wide as the search group, 496, and
    // Cancel ends at the same right edge, 453 + 50 = 503.
    493,
    "Open Order",
    510,
    253,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Search Mask", 7, 5, 496, 68},
        {IDC_STATIC, CQNLControlKind::kStatic, "Job-ID:", 15, 19, 55, 8},
        {1637, CQNLControlKind::kEdit, "", 72, 17, 90, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Patient:", 172, 19, 50, 8},
        {1274, CQNLControlKind::kEdit, "", 225, 17, 110, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Dentist:", 345, 19, 40, 8},
        {1023, CQNLControlKind::kEdit, "", 388, 17, 107, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Technician:", 15, 36, 55, 8},
        {1022, CQNLControlKind::kEdit, "", 72, 34, 90, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Creation Date:", 172, 36, 50, 8},
        {1021, CQNLControlKind::kEdit, "", 225, 34, 110, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Comment:", 345, 36, 40, 8},
        {1024, CQNLControlKind::kEdit, "", 388, 34, 107, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "Processing State:", 15, 54, 55, 8},
        {1373, CQNLControlKind::kDropList, "", 72, 52, 90, 70},
        {1639, CQNLControlKind::kPushButton, "Clear Fields", 435, 52, 60, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Available Orders:", 7, 78, 100, 8},
        {1002, CQNLControlKind::kReportList, "", 7, 88, 496, 138},
        {IDOK, CQNLControlKind::kPushButton, "OK", 393, 232, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 453, 232, 50, 14},
    },
};
