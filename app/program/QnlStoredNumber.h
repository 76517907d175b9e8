#pragma once
// Numbers read from the settings file at start. A stored value is used only when it is a finite
// number inside the range of the field that edits it (the number-field tables); otherwise the
// built-in value is used and the log says which key was set aside and why. A number the program
// takes as it stands would build something else than the user ever typed: "inf" in a thickness
// builds no element, "nan" in a diameter builds one clasp of three.

#include <string>
#include <vector>

struct CQNLStoredField {
    int templateId = 0; // the dialog whose field edits the value (0: no field)
    int controlId = 0;
    // Without a range in the table: whether a negative value is set aside too (every length,
    // thickness, depth and angle of the construction defaults is 0 or more).
    bool nonNegative = true;
    // The range of a field that checks its value itself (no range in the table because the
    // field's meaning follows the dialog's mode); used when lo <= hi.
    double lo = 0.0, hi = -1.0;
};

// The value of the text, or builtIn when the whole text is no finite number in decimal notation
// (QnlParseStoredDecimal: not "2mm", "0x1p3", "inf") or lies outside the field's range (a field without a range in the table: outside its own lo..hi where it gives one,
// else below 0 when nonNegative).
float QnlStoredFloat(const char* section, const char* key, const std::string& text, float builtIn,
                     CQNLStoredField field);
// The same for a whole number already read from the settings file (CQNLProfile::GetProfileInt
// has set aside a text that is no whole number). With signIsSwitch the sign
// switches the value on or off and only its size is checked against the range.
int QnlStoredInt(const char* section, const char* key, int value, int builtIn, CQNLStoredField field,
                 bool signIsSwitch = false);

// A stored setting that a dialog field edits: its section and key, the field, and whether it is a
// whole number (the construction defaults and marking tolerances of "CASTCONST").
struct CQNLStoredSetting {
    const char* section;
    const char* key;
    CQNLStoredField field;
    bool integer;
};
const std::vector<CQNLStoredSetting>& QnlConstructionDefaultSettings();
