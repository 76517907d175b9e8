#pragma once
// Number fields: edit controls of a dialog template that hold one number within a range. The
// dialog base checks such a field when the user leaves it (or takes it with Enter) and every
// one of them before OK: text that is no number, an empty field, a fraction in a field of whole
// numbers and a number outside the range are refused with the message that names the range,
// the field gets its previous text and the focus back, and the dialog's own handlers never see
// the refused text. So typed numbers behave the same in every dialog. The program's fields are
// declared in resources/ (QnlProgramNumberFields); a field whose range follows the dialog's
// state checks itself.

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
    // A template several commands share (the one-value dialog) has a range per command: the
    // field then holds only in a dialog with this caption. Null: in every dialog of the template.
    const char* caption = nullptr;
};

// The declared field of the template with that control id, in a dialog with that caption (the
// field declared for the caption before the one for every caption), or null.
const CQNLNumberField* QnlFindNumberField(int templateId, int id, const std::string& caption = {});
// Every declared field of the program: the casting dialogs' (resources/NumberFields.cpp) and
// the framework dialogs' (resources/NumberFields_Framework.cpp).
const std::vector<CQNLNumberField>& QnlProgramNumberFields();
const std::vector<CQNLNumberField>& QnlCastingNumberFields();
const std::vector<CQNLNumberField>& QnlFrameworkNumberFields();

// A number field whose range follows a dialog's state (CQNLDialog::NumberField): the declared
// field with the range and the message it holds now.
class CQNLStateNumberField {
public:
    // The declared field (null: null) with the range [lo, hi] and, when not empty, the message.
    const CQNLNumberField* Now(const CQNLNumberField* declared, double lo, double hi, std::string message);

private:
    CQNLNumberField m_Field;
    std::string m_Message;
};

// An editable single-line edit of a template that is no number field: it holds a text (a name,
// a folder, a date), or its range follows the dialog's state and the dialog checks it and names
// that range itself. why says which; text tells the first kind, which holds no number at all.
struct CQNLOtherEdit {
    int templateId = 0;
    int id = 0;
    const char* why = nullptr;
    bool text = false;
};
// The program's edits that are no number fields (those of resources/NumberFields.cpp and of
// resources/NumberFields_Framework.cpp), and the entry of the template's edit, or null.
const std::vector<CQNLOtherEdit>& QnlProgramOtherEdits();
const std::vector<CQNLOtherEdit>& QnlCastingOtherEdits();
const std::vector<CQNLOtherEdit>& QnlFrameworkOtherEdits();
const CQNLOtherEdit* QnlFindOtherEdit(int templateId, int id);

// The whole text as a finite number (spaces around it allowed, "C" decimal point); false for
// anything else ("abc", "1.5mm", "", "nan").
bool QnlParseWholeNumber(const std::string& text, double& value);
// Whether the field takes the text: a number (a whole one in a field of integers) within the
// range; the number in value when taken.
bool QnlNumberFieldTakes(const CQNLNumberField& field, const std::string& text, double* value = nullptr);
// Why the text is refused for the field: the message the user reads (it names the range),
// empty when it is taken.
std::string QnlNumberFieldRefusal(const CQNLNumberField& field, const std::string& text);
// The standard range message: "Please enter a number between A and B." or, for whole numbers,
// "Please enter an integer between A and B.".
std::string QnlNumberRangeMessage(bool integer, double lo, double hi);
// The same with the bounds as a field shows them.
std::string QnlNumberRangeMessage(bool integer, const std::string& lo, const std::string& hi);
// What the status bar says when a field took the nearest value of its range for a number
// outside it: "<typed> is outside <lo> to <hi>: <taken> was taken."
std::string QnlClampedNumberStatus(const std::string& typed, const std::string& lo, const std::string& hi,
                                   const std::string& taken);
// The message for an edit that is no declared number field: for text that is no number, for a
// number outside [lo, hi] (the range message), else empty.
std::string QnlNumberRefusal(bool integer, bool number, bool outOfRange, double lo, double hi);
