// Dialog templates of the intraoral tools: "IO Scan Simulation" (482), "Add Positioning Error"
// (483), "Create IO Curve" (444), the intraoral "Options" (396) and "Gingiva Pressure" (484);
// and the framework's "Scan Simulation" (480).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"
#include "resources/IntraoralIds.h"

namespace {
using K = CQNLControlKind;

// One labelled edit row with its unit, at dialog-unit height y.
void EditRow(std::vector<CQNLControlTemplate>& controls, const char* label, int id, const char* unit, int y)
{
    // The caption and the unit start 2 units below the edit's top so that their text lines up with
    // the typed text. The controls are appended in the order caption, edit, unit; on Windows that
    // order also sets the tab order, so rows should be added from top to bottom.
    controls.push_back({IDC_STATIC, K::kStatic, label, 14, y + 2, 62, 10});
    controls.push_back({id, K::kEdit, "", 78, y, 40, 12});
    controls.push_back({IDC_STATIC, K::kStatic, unit, 122, y + 2, 14, 10});
}

// The struct holds bare pointers and owns no text. The lists below pass string literals, which
// live as long as the program; a pointer into a temporary string would dangle.
struct CEditRowText {
    const char* label;
    int id;
    const char* unit;
};

// "Scanner Parameters:" above the rows of edits, then OK and "Abbrechen".
std::vector<CQNLControlTemplate> ScannerControls(const std::vector<CEditRowText>& rows)
{
    std::vector<CQNLControlTemplate> c = {{IDC_STATIC, K::kStatic, "Scanner Parameters:", 7, 6, 120, 10}};
    // y is the top of the next row. Rows are 16 units apart, so with eight rows they start at 20,
    // 36 and so on up to 132, and y leaves the loop at 148.
    int y = 20;
    for (const auto& row : rows) {
        EditRow(c, row.label, row.id, row.unit, y);
        y += 16;
    }
    // The buttons follow the last row, wherever it ends. For n rows their lower edge is at 40 + 16
    // * n: 168 for eight rows and 152 for seven. The dialog heights are fixed numbers in the
    // templates below and do not follow, so adding a row here means raising the height there by
    // 16.
    c.push_back({IDOK, K::kPushButton, "OK", 22, y + 6, 50, 14, kStyleDefault});
    c.push_back({IDCANCEL, K::kPushButton, "Abbrechen", 78, y + 6, 50, 14});
    return c;
}

std::vector<CQNLControlTemplate> ScanSimControls()
{
    // The order of this list is the order on the screen. Each id must stay with its label, since
    // the edit is found by id alone.
    return ScannerControls({
        {"Width:", IDC_IOSIM_WIDTH, "mm"},
        {"Height:", IDC_IOSIM_HEIGHT, "mm"},
        {"Point Resolution:", IDC_IOSIM_POINT_RES, "mm"},
        {"Line Resolution:", IDC_IOSIM_LINE_RES, "mm"},
        {"Hit Angle:", IDC_IOSIM_HIT_ANGLE, "\u00b0"},
        {"Noise X:", IDC_IOSIM_NOISE_X, "mm"},
        {"Noise Y:", IDC_IOSIM_NOISE_Y, "mm"},
        {"Noise Z:", IDC_IOSIM_NOISE_Z, "mm"},
    });
}

std::vector<CQNLControlTemplate> FrameworkScanSimControls()
{
    // Width, height and hit angle use the same ids as in the intraoral simulation and carry the
    // same labels, so code can read them alike in both dialogs. The resolutions differ in kind:
    // pixel counts here, millimetres there.
    return ScannerControls({
        {"Width:", IDC_IOSIM_WIDTH, "mm"},
        {"Height:", IDC_IOSIM_HEIGHT, "mm"},
        {"X Resolution:", IDC_SIM_X_RES, "Pixel"},
        {"Y Resolution:", IDC_SIM_Y_RES, "Pixel"},
        {"Angle Frustum:", IDC_SIM_FRUSTUM, "\u00b0"},
        {"Hit Angle:", IDC_IOSIM_HIT_ANGLE, "\u00b0"},
        {"Max Depth:", IDC_SIM_MAX_DEPTH, "mm"},
    });
}

std::vector<CQNLControlTemplate> PosErrorControls()
{
    // These rows are placed by hand, 18 units apart instead of 16. The second edit ends at 52 and
    // the buttons at 78, within the height of 84.
    std::vector<CQNLControlTemplate> c = {{IDC_STATIC, K::kStatic, "Max Error:", 7, 6, 120, 10}};
    EditRow(c, "Rotation:", IDC_IOPOS_ROTATION, "\u00b0", 22);
    EditRow(c, "Shift:", IDC_IOPOS_SHIFT, "mm", 40);
    c.push_back({IDOK, K::kPushButton, "OK", 22, 64, 50, 14, kStyleDefault});
    c.push_back({IDCANCEL, K::kPushButton, "Abbrechen", 78, 64, 50, 14});
    return c;
}

std::vector<CQNLControlTemplate> CreateCurveControls()
{
    // There is no heading, so the rows start at 8. The third edit ends at 56 and the buttons run
    // from 66 to 80 in a height of 86.
    std::vector<CQNLControlTemplate> c;
    EditRow(c, "Line Length:", IDC_IOCRV_LINE_LENGTH, "mm", 8);
    EditRow(c, "Half Line Angle:", IDC_IOCRV_HALF_ANGLE, "\u00b0", 26);
    EditRow(c, "Circle Radius:", IDC_IOCRV_RADIUS, "mm", 44);
    c.push_back({IDOK, K::kPushButton, "OK", 22, 66, 50, 14, kStyleDefault});
    c.push_back({IDCANCEL, K::kPushButton, "Cancel", 78, 66, 50, 14});
    return c;
}

} // namespace

// The control list is built by a function call when the program initialises its globals. The order
// of that across source files is not fixed, so another file's global initialiser must not read
// this template.
extern const CQNLDialogTemplate kIOScanSimTemplate{
    IDD_IO_SCAN_SIM, "IO Scan Simulation", 139, 170, kDialogToolWindow, ScanSimControls()};

extern const CQNLDialogTemplate kScanSimTemplate{
    IDD_SCAN_SIM, "Scan Simulation", 139, 156, kDialogToolWindow, FrameworkScanSimControls()};

extern const CQNLDialogTemplate kIOAddPosErrorTemplate{
    IDD_IO_ADD_POS_ERROR, "Add Positioning Error", 139, 84, 0, PosErrorControls()};

extern const CQNLDialogTemplate kIOCreateCurveTemplate{
    IDD_IO_CREATE_CURVE, "Create IO Curve", 139, 86, kDialogToolWindow, CreateCurveControls()};

// The four group boxes end at 44, 70, 96 and 122 with gaps of 2, so a taller box means shifting
// everything below it. The search radius is a multiple of the average point distance: an entry of
// 3 with points 0.1 mm apart means 0.3 mm. The check box for the normals has no text because its
// caption is a separate static on the left.
extern const CQNLDialogTemplate kIOOptionsTemplate{
    IDD_IO_OPTIONS,
    "Options",
    200,
    150,
    0,
    {
        {IDC_STATIC, K::kGroupBox, "Meshing", 7, 4, 186, 40},
        {IDC_STATIC, K::kStatic, "Max. Sidelength:", 14, 16, 70, 10},
        {IDC_IOOPT_MAX_SIDE, K::kEdit, "", 90, 14, 50, 12},
        {IDC_STATIC, K::kStatic, "mm", 144, 16, 20, 10},
        {IDC_STATIC, K::kStatic, "Invert Normals:", 14, 30, 70, 10},
        {IDC_IOOPT_INVERT_NORMALS, K::kCheckBox, "", 90, 30, 20, 10},
        {IDC_STATIC, K::kGroupBox, "Smoothing", 7, 46, 186, 24},
        {IDC_STATIC, K::kStatic, "Iterations:", 14, 56, 70, 10},
        {IDC_IOOPT_ITERATIONS, K::kEdit, "", 90, 54, 50, 12},
        {IDC_STATIC, K::kGroupBox, "Aligning", 7, 72, 186, 24},
        {IDC_STATIC, K::kStatic, "Search Radius:", 14, 82, 70, 10},
        {IDC_IOOPT_SEARCH_RADIUS, K::kEdit, "", 90, 80, 50, 12},
        {IDC_STATIC, K::kStatic, "* avg. ptdistance", 144, 82, 48, 10},
        {IDC_STATIC, K::kGroupBox, "Data", 7, 98, 186, 24},
        {IDC_STATIC, K::kStatic, "Directory:", 14, 108, 40, 10},
        {IDC_IOOPT_DIRECTORY, K::kEdit, "", 56, 106, 132, 12},
        {IDC_IOOPT_DEFAULTS, K::kPushButton, "Defaults", 7, 130, 50, 14},
        {IDOK, K::kPushButton, "OK", 86, 130, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 143, 130, 50, 14},
    },
};

// The value is entered in millimetres, although the title speaks of pressure. The slider spans the
// full width from 7 to 153, and neither it nor the edit gets a starting value here.
extern const CQNLDialogTemplate kGingivaPressureTemplate{
    IDD_GINGIVA_PRESSURE,
    "Gingiva Pressure",
    160,
    60,
    kDialogToolWindow,
    {
        {IDC_GP_SLIDER, K::kSlider, "", 7, 8, 146, 15},
        {IDC_GP_PRESSURE, K::kEdit, "", 7, 28, 50, 12},
        {IDC_STATIC, K::kStatic, "mm", 61, 30, 20, 10},
        {IDOK, K::kPushButton, "OK", 46, 42, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Abbrechen", 103, 42, 50, 14},
    },
};
