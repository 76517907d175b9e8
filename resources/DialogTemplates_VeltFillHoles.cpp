// Dialog templates of the Velt fill-hole tools: "Meshing + Fill Holes" (362, automatic) and
// "Fill Holes" (360, hole by hole).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// Two constant layouts, each giving an id, a caption, a size and a list of controls with id, kind,
// text and position; nothing here reacts to input. Both need extern, since a const object at
// namespace scope otherwise has internal linkage and no other source file could link to it.
extern const CQNLDialogTemplate kVeltFillHoleAutoTemplate{
    362,
    "Meshing + Fill Holes",
    100,
    58,
    0,
    {
        {1237, CQNLControlKind::kStatic, "Number of Holes: XXX\nFilled Holes: XXX\nFilling Errors: XXX", 7, 5, 86, 28},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 38, 40, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 53, 38, 40, 14},
    },
};

// The list box 1138 and the text 1366 start empty. The button row fills the width of 156: the last
// one ends at 105 + 44 = 149, which leaves the 7 units of the left margin.
extern const CQNLDialogTemplate kVeltFillHoleTemplate{
    360,
    "Fill Holes",
    156,
    138,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Select Hole:", 7, 7, 80, 10},
        {1138, CQNLControlKind::kListBox, "", 7, 19, 142, 76},
        {1366, CQNLControlKind::kStatic, "", 7, 98, 142, 18},
        {1369, CQNLControlKind::kPushButton, "Fill Hole", 7, 117, 44, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 56, 117, 44, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 105, 117, 44, 14},
    },
};
