// Dialog templates of the Dravin rotation-scanner module: "Dravin Einstellungen" (345) and the
// mode choice of the restricted matching (368).
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

namespace {
using K = CQNLControlKind;

// One setting in its row: label on the left, edit, unit on the right.
CQNLControlTemplate Label(const char* text, int y)
{
    // The y is the top of the row's edit; the text sits 2 units lower to line up with the field's
    // content.
    return {IDC_STATIC, K::kStatic, text, 14, y + 2, 56, 10};
}
CQNLControlTemplate Edit(int id, int y)
{
    // The one part of a row with its own number, as its value has to be read back.
    return {id, K::kEdit, "", 72, y, 30, 12};
}
CQNLControlTemplate Unit(const char* text, int y)
{
    // Must be given the same y as Label and Edit, or the row falls apart.
    return {IDC_STATIC, K::kStatic, text, 104, y + 2, 24, 10};
}
} // namespace

extern const CQNLDialogTemplate kDravinOptionsTemplate{
    // Umlauts are written as UTF-8 bytes. One literal is split after \x9C because a hex escape
    // swallows all following hex digits, and the "be" of "berlappung" would be taken as such. Rows
    // are 14 units apart.
    345,
    "Dravin Einstellungen",
    134,
    225,
    0,
    {
        {IDC_STATIC, K::kGroupBox, "Scandaten", 7, 7, 120, 84},
        Label("Aufl\xC3\xB6sung:", 18), Edit(1279, 18), Unit("mm", 18),
        Label("Breite (Spalten):", 32), Edit(1280, 32), Unit("Pixel", 32),
        Label("H\xC3\xB6he (Zeilen):", 46), Edit(1281, 46), Unit("Pixel", 46),
        Label("Randfilter:", 60), Edit(1282, 60), Unit("Pixel", 60),
        Label("\xC3\x9C" "berlappung:", 74), Edit(1283, 74), Unit("Pixel", 74),
        {IDC_STATIC, K::kGroupBox, "Zylinderradien", 7, 96, 120, 42},
        Label("XY-Kalibration:", 107), Edit(1284, 107), Unit("mm", 107),
        Label("Rot-Kalibration:", 121), Edit(1285, 121), Unit("mm", 121),
        {IDC_STATIC, K::kGroupBox, "F\xC3\xBChrungslinien ", 7, 143, 120, 42},
        Label("Abstand in X:", 154), Edit(1286, 154), Unit("mm", 154),
        Label("Abstand in Y:", 168), Edit(1287, 168), Unit("mm", 168),
        {IDOK, K::kPushButton, "OK", 14, 200, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 70, 200, 50, 14},
    },
};

extern const CQNLDialogTemplate kDravinRotMatchingTemplate{
    // The four modes are one radio group numbered 1033 to 1036. The first stops after the
    // pre-alignment, the others add a matching with different freedom. None is preselected here.
    368,
    "Matching 2-Dim",
    220,
    90,
    0,
    {
        {1033, K::kRadio, "nur Vorausrichtung (Kameraverschiebung)", 10, 10, 200, 10, kStyleGroup},
        {1034, K::kRadio, "Vorausrichtung + Matching frei", 10, 24, 200, 10},
        {1035, K::kRadio, "Vorausrichtung + Matching translatorisch", 10, 38, 200, 10},
        {1036, K::kRadio, "Vorausrichtung + Matching translatorisch XY", 10, 52, 200, 10},
        {IDOK, K::kPushButton, "OK", 104, 70, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 160, 70, 50, 14},
    },
};
