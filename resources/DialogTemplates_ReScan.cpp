// Dialog template of the Velt module's re-scan tool: "Re-Scan" (369).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

namespace {
using K = CQNLControlKind;
} // namespace

extern const CQNLDialogTemplate kVeltReScanTemplate{
    369,
    "Re-Scan",
    163,
    79,
    kDialogToolWindow,
    {
        {1302, K::kPushButton, "Add Scan", 7, 7, 50, 14},
        {1387, K::kPushButton, "Skip Scan", 7, 24, 50, 14},
        {1378, K::kPushButton, "Align View", 7, 41, 50, 14},
        {1301, K::kPushButton, "<--", 61, 41, 26, 14},
        {IDC_STATIC, K::kGroupBox, "Directions", 92, 4, 64, 51},
        {1033, K::kRadio, "Off", 99, 15, 50, 10, kStyleGroup},
        {1034, K::kRadio, "Center", 99, 27, 50, 10},
        {1035, K::kRadio, "Points", 99, 39, 50, 10},
        {IDOK, K::kPushButton, "OK", 61, 7, 26, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 61, 24, 26, 14},
        {1366, K::kStatic, "Static", 7, 62, 149, 10},
    },
};
