#pragma once
// Base of the modal parameter dialogs whose whole work is exchanging public value members with
// their controls: each dialog binds its members to control ids (in its constructor), the base
// shows them when the dialog opens and takes them back on OK. A field without a number, or with
// one outside its declared range (the number-field table holds the one range of a field, which
// leaving the field and OK both check), is refused with the standard message, the field gets
// the focus and the dialog stays open; the members change only when every field is valid, so
// they keep the caller's values after Cancel.

#include <string>
#include <vector>

#include "platform/CQNLDialog.h"

class CQNLValueDlg : public CQNLDialog {
public:
    // Shows every bound member in its control.
    bool OnInitDialog() override;
    // Checks and takes every bound control; closes with IDOK when all are valid.
    void OnOK() override;

    // The number member bound to the edit.
    bool SetKeptNumber(int id, double value) override;

protected:
    explicit CQNLValueDlg(int templateId, CQNLDialog* parent = nullptr) : CQNLDialog(templateId, parent) {}

    // A float edit, an int edit or a check box (0 / 1).
    void BindFloat(int id, float* value);
    void BindInt(int id, int* value);
    // A double edit, shown in the dialog's float format.
    void BindDouble(int id, double* value);
    void BindCheck(int id, int* value);
    // A static text shown from a member (not read back).
    void BindText(int id, const std::string* text);

private:
    enum class Kind { kFloat, kDouble, kInt, kCheck, kText };
    struct Binding {
        int id;
        Kind kind;
        void* value;
    };

    std::vector<Binding> m_Bindings;
};
