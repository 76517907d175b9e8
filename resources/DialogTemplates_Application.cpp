// Dialog templates of the application's small windows: the update offer, the file types of
// Register File Types and the About box.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 642: the offer of a newer version, with the download's progress bar over the buttons.
extern const CQNLDialogTemplate kUpdateVersionTemplate{
    642,
    "Update Version",
    220,
    74,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "There is a new version of this software available: ", 10, 10, 170, 10},
        {1767, CQNLControlKind::kStatic, "", 180, 10, 34, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Do you want to download it?", 10, 26, 200, 10},
        {IDOK, CQNLControlKind::kPushButton, "Yes", 56, 48, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "No", 114, 48, 50, 14},
        {1001, CQNLControlKind::kProgress, "", 10, 50, 200, 10, kStyleHidden},
    },
};

// 446: the extensions to register for the program (several may be selected).
extern const CQNLDialogTemplate kFileTypesTemplate{
    446,
    "File Types",
    120,
    150,
    0,
    {
        {1138, CQNLControlKind::kListBox, "", 7, 7, 106, 114, kStyleMultiSel},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 129, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 63, 129, 50, 14},
    },
};

// 491: the About box.
extern const CQNLDialogTemplate kAboutTemplate{
    491,
    "About Merovan CAD",
    200,
    130,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Merovan CAD V4.1", 10, 8, 180, 10, kStyleCenter},
        {IDC_STATIC, CQNLControlKind::kStatic, "Tarvok Systems", 10, 24, 180, 10, kStyleCenter},
        {IDC_STATIC, CQNLControlKind::kStatic, "Dental CAD Software", 10, 36, 180, 10, kStyleCenter},
        {IDC_STATIC, CQNLControlKind::kStatic, "Werkstrasse 12", 10, 48, 180, 10, kStyleCenter},
        {IDC_STATIC, CQNLControlKind::kStatic, "80331 Munich", 10, 60, 180, 10, kStyleCenter},
        {IDC_STATIC, CQNLControlKind::kStatic, "Germany", 10, 72, 180, 10, kStyleCenter},
        {1252, CQNLControlKind::kStatic, "https://www.tarvok-systems.example", 10, 86, 180, 10, kStyleCenter | kStyleNotify},
        {1253, CQNLControlKind::kStatic, "support@tarvok-systems.example", 10, 98, 180, 10, kStyleCenter | kStyleNotify},
        {IDOK, CQNLControlKind::kPushButton, "OK", 75, 112, 50, 14, kStyleDefault},
    },
};
