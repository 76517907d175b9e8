// Dialog templates of the object-selection tool dialogs: the list of candidates over OK and
// Cancel, and below them the filter part (shown with "Filter >>").
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"
#include "resources/ObjectSelectionIds.h"

namespace {
using K = CQNLControlKind;

// The two templates differ in the list's selection style and the "Select All" button.
CQNLDialogTemplate SelectionTemplate(int id, bool multiple)
{
    CQNLDialogTemplate t{id, "Select Objects", 150, 214, kDialogToolWindow, {}};
    t.controls = {
        {IDC_STATIC, K::kStatic, multiple ? "Select Object(s):" : "Select Object:", 7, 7, 136, 8},
        {IDC_SEL_LIST, K::kListBox, "", 7, 17, 136, 112, multiple ? kStyleMultiSel : 0u},
    };
    if (multiple)
        t.controls.push_back({IDC_SEL_SELECT_ALL, K::kPushButton, "Select All", 7, 133, 64, 14});
    t.controls.insert(t.controls.end(), {
        {IDC_SEL_FILTER_BUTTON, K::kPushButton, "Filter >>", 79, 133, 64, 14},
        {IDOK, K::kPushButton, "OK", 7, 151, 64, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 79, 151, 64, 14},
        {IDC_SEL_FILTER_GROUP, K::kGroupBox, "Filter", 7, 170, 136, 40},
        {IDC_SEL_SHOW_LABEL, K::kStatic, "Show:", 14, 183, 24, 8},
        {IDC_SEL_TYPE_FILTER, K::kDropList, "", 40, 181, 96, 80},
        {IDC_SEL_IGNORE_HIDDEN, K::kCheckBox, "Ignore Hidden Objects", 14, 196, 122, 10},
    });
    return t;
}
} // namespace

extern const CQNLDialogTemplate kObjectSelectionTemplate = SelectionTemplate(IDD_OBJECT_SELECTION, true);
extern const CQNLDialogTemplate kObjectSelectionSinTemplate = SelectionTemplate(IDD_OBJECT_SELECTION_SIN, false);
