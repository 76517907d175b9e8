// Dialog templates of the dialogs that place library parts on the model (imported geometry,
// library tooth, retention element) and of the connector between two crowns.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// 643: "Import Geometry": the file button, thickness, Solid, Scalable and the adjustment axis.
extern const CQNLDialogTemplate kImportGeometryTemplate{
    // The axis radios form one group whose order runs down the columns: X and Y on the left, Z and
    // "Free" on the right. Their ids 1033 to 1036 follow the same order, and dialog 500 uses the
    // same ids for the same choices, as it does for the thickness (1631) and "Solid" (1005). None
    // of the radios is preselected by the template.
    643,
    "Import Geometry",
    110,
    150,
    kDialogToolWindow,
    {
        {1626, CQNLControlKind::kPushButton, "Import Geometry", 20, 7, 70, 16},
        {IDC_STATIC, CQNLControlKind::kStatic, "Thickness:", 7, 32, 38, 8},
        {1631, CQNLControlKind::kEdit, "", 50, 30, 30, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 90, 32, 13, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Solid:", 7, 49, 32, 8},
        {1005, CQNLControlKind::kCheckBox, "", 50, 49, 8, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Scalable:", 7, 62, 36, 8},
        {1006, CQNLControlKind::kCheckBox, "", 50, 62, 8, 8},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Adjustment", 7, 80, 96, 38},
        {1033, CQNLControlKind::kRadio, "X", 13, 92, 26, 8, kStyleGroup},
        {1034, CQNLControlKind::kRadio, "Y", 13, 104, 26, 8},
        {1035, CQNLControlKind::kRadio, "Z", 71, 92, 26, 8},
        {1036, CQNLControlKind::kRadio, "Free", 71, 104, 26, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 127, 45, 16, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 127, 45, 16},
    },
};

// 500: "Library Tooth": library and tooth lists, thickness, Solid and the adjustment axis.
extern const CQNLDialogTemplate kLibToothTemplate{
    // The drop list heights of 58 and 313 include the opened list on Windows, so the second may
    // reach past the window's 171 units. Closed, it has to fit between y 46 and the thickness edit
    // at 65. The lists have no entries here; code must fill them. Compared with 643, the
    // adjustment box sits 20 units lower, so a change to one layout does not carry over by number.
    500,
    "Library Tooth",
    110,
    171,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Library:", 7, 7, 48, 8},
        {1373, CQNLControlKind::kDropList, "", 7, 17, 96, 58},
        {IDC_STATIC, CQNLControlKind::kStatic, "Tooth:", 7, 35, 48, 8},
        {1374, CQNLControlKind::kDropList, "", 7, 46, 96, 313},
        {IDC_STATIC, CQNLControlKind::kStatic, "Thickness:", 7, 67, 38, 8},
        {1631, CQNLControlKind::kEdit, "", 50, 65, 30, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 90, 67, 13, 8},
        {IDC_STATIC, CQNLControlKind::kStatic, "Solid:", 7, 84, 32, 8},
        {1005, CQNLControlKind::kCheckBox, "", 50, 84, 8, 8},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Adjustment", 7, 100, 96, 38},
        {1033, CQNLControlKind::kRadio, "X", 13, 112, 26, 8, kStyleGroup},
        {1034, CQNLControlKind::kRadio, "Y", 13, 124, 26, 8},
        {1035, CQNLControlKind::kRadio, "Z", 71, 112, 26, 8},
        {1036, CQNLControlKind::kRadio, "Free", 71, 124, 26, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 148, 45, 16, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 148, 45, 16},
    },
};

// 501: "Retention": library and retention lists.
extern const CQNLDialogTemplate kRetentionTemplate{
    // 1373 is the library and 1374 the part to choose from it, as in dialog 500. The second list
    // opens over the buttons at y 77, which its height of 208 allows for and which is harmless
    // while it is closed.
    501,
    "Retention",
    110,
    100,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Library:", 7, 7, 48, 8},
        {1373, CQNLControlKind::kDropList, "", 7, 17, 96, 58},
        {IDC_STATIC, CQNLControlKind::kStatic, "Retention:", 7, 35, 48, 8},
        {1374, CQNLControlKind::kDropList, "", 7, 46, 96, 208},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 77, 45, 16, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 77, 45, 16},
    },
};

// 602: "Connector" (between two crowns): the section area, "Adjust" / "Finish" in one place.
extern const CQNLDialogTemplate kConnectorCrownsTemplate{
    // "Adjust" and "Finish" fill the same rectangle, and "Finish" starts hidden. Code that shows
    // one must hide the other, and both rows must be moved together. 1626 is the file button in
    // dialog 643, so its meaning depends on the dialog. In the unit text, a hex escape takes in
    // every hex digit that follows it, so a letter such as "a" placed directly after it would
    // change the character.
    602,
    "Connector",
    110,
    70,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Min. Area:", 7, 9, 38, 8},
        {1765, CQNLControlKind::kEdit, "", 48, 7, 35, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm\xC2\xB2", 87, 9, 16, 8},
        {1626, CQNLControlKind::kPushButton, "Adjust", 7, 26, 96, 14},
        {1627, CQNLControlKind::kPushButton, "Finish", 7, 26, 96, 14, kStyleHidden},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 49, 45, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 49, 45, 14},
    },
};
