// Dialog templates of the colour markings: the marking colours and the retention beads.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

namespace {

// One row of the marking colours: check box with the kind's name, swatch, tolerance, "Select"
// and "Pick".
std::vector<CQNLControlTemplate> MarkingRow(int row, const char* name, int check, int swatch, int edit, int select,
                                            int pick)
{
    // Rows are 18 units apart: row 0 starts at 7 and row 4 at 79. Its buttons end at 93, which
    // leaves 11 units above the closing row at 104.
    const int y = 7 + 18 * row;
    return {
        {check, CQNLControlKind::kCheckBox, name, 7, y + 2, 90, 10},
        {swatch, CQNLControlKind::kStatic, "", 100, y + 2, 40, 10},
        {edit, CQNLControlKind::kEdit, "", 145, y, 40, 12},
        {select, CQNLControlKind::kPushButton, "Select", 192, y, 55, 14},
        {pick, CQNLControlKind::kPushButton, "Pick", 255, y, 55, 14},
    };
}

std::vector<CQNLControlTemplate> MarkingControls()
{
    std::vector<CQNLControlTemplate> controls;
    // The ids are in the order check box, swatch, tolerance, "Select", "Pick", matching
    // MarkingRow's parameters. They are written out because they follow no common step: the first
    // row has its check box at 1775 and its swatch at 1772.
    const struct {
        const char* name;
        int ids[5];
    } rows[] = {
        {"Retention Area:", {1775, 1772, 1774, 1770, 1771}},       {"Upper/Lower Base:", {1604, 1773, 1776, 1777, 1778}},
        {"Clasp / UK Retention:", {1784, 1780, 1781, 1782, 1783}}, {"Occlusal Rest:", {1789, 1785, 1786, 1787, 1788}},
        {"Finishing Line:", {1794, 1790, 1791, 1792, 1793}},
    };
    // The 5 must match the number of table rows. A sixth row would start at 97 and run into the
    // buttons at 104, so those and the dialog height of 125 would have to move too.
    for (int r = 0; r < 5; ++r) {
        const auto row = MarkingRow(r, rows[r].name, rows[r].ids[0], rows[r].ids[1], rows[r].ids[2], rows[r].ids[3],
                                    rows[r].ids[4]);
        controls.insert(controls.end(), row.begin(), row.end());
    }
    controls.push_back({IDOK, CQNLControlKind::kPushButton, "OK", 7, 104, 60, 14, kStyleDefault});
    // On Windows IDOK is 1 and IDCANCEL is 2, so 3 does not collide with either.
    controls.push_back({3, CQNLControlKind::kPushButton, "Defaults", 130, 104, 60, 14});
    controls.push_back({IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 253, 104, 60, 14});
    return controls;
}

} // namespace

// 645: "Marking Colors" (320 x 125): five rows, then OK, Defaults and Cancel.
extern const CQNLDialogTemplate kMarkingColorsTemplate{645, "Marking Colors", 320, 125, kDialogToolWindow,
                                                       MarkingControls()};

// 601: "Retention Beads" (110 x 48): the bead diameter.
extern const CQNLDialogTemplate kRetentionBeadsTemplate{
    // The diameter starts empty and must be filled by code. The buttons end at 41, which keeps the
    // margin of 7 below them.
    601,
    "Retention Beads",
    110,
    48,
    kDialogToolWindow,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Diameter:", 7, 9, 35, 8},
        {1632, CQNLControlKind::kEdit, "", 45, 7, 40, 12},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 88, 9, 15, 8},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 27, 45, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 58, 27, 45, 14},
    },
};
