#pragma once
// Number fields: edit controls of a dialog template that hold one number within a range. The
// dialog base checks such a field when the user leaves it (or takes it with Enter) and every
// one of them before OK: text that is not a whole number ("Please enter a number.") or a number
// outside the range (the range in the message) is refused, the field gets its previous text
// and the focus back, and the dialog's own handlers never see the refused text. So typed
// numbers behave the same in every dialog. The program's fields are declared in resources/
// (QnlProgramNumberFields); a field whose range follows the dialog's state checks itself.

#include <string>
#include <vector>

struct CQNLNumberField {
    int templateId = 0;
    int id = 0;
    double lo = 0.0, hi = 0.0;
    bool integer = false;
    // The string-table id of the range message (two "%f"-style numbers: lo and hi); 0 the
    // standard "Please enter a number between %g and %g.".
    int rangeMessage = 0;
    // The dialog's own range message as it stands (it names the range itself), or null. A
    // field with a message of its own (this or rangeMessage) gives it for text without a
    // number too.
    const char* rangeText = nullptr;
};

// The declared field of the template with that control id, or null.
const CQNLNumberField* QnlFindNumberField(int templateId, int id);
// Every declared field of the program (resources/NumberFields.cpp).
const std::vector<CQNLNumberField>& QnlProgramNumberFields();

// The whole text as a finite number (spaces around it allowed, "C" decimal point); false for
// anything else ("abc", "1.5mm", "", "nan").
bool QnlParseWholeNumber(const std::string& text, double& value);
// Why the text is refused for the field: the message the user reads, empty when it is taken.
std::string QnlNumberFieldRefusal(const CQNLNumberField& field, const std::string& text);
// The standard message for a field of whole numbers (integer) or decimal numbers: for text that
// is no number, for a number outside [lo, hi], else empty. The value dialogs' bound members
// are refused with the same texts.
std::string QnlNumberRefusal(bool integer, bool number, bool outOfRange, double lo, double hi);
