/*
 * Keeps a list of control ids with typed pointers to members and runs the exchange in both
 * directions from it. Opening writes the members to the controls. OK reads every control into a
 * buffer first and stores into the members in a second loop, so a refusal halfway leaves them
 * untouched. Only addresses are kept, so the bound members must live as long as the dialog uses
 * them.
 */
#include "tools/parameters/CQNLValueDlg.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/CQNLNumberFields.h"


void CQNLValueDlg::BindFloat(int id, float* value)
{
    m_Bindings.push_back({id, Kind::kFloat, value});
}

void CQNLValueDlg::BindInt(int id, int* value)
{
    m_Bindings.push_back({id, Kind::kInt, value});
}

void CQNLValueDlg::BindDouble(int id, double* value)
{
    m_Bindings.push_back({id, Kind::kDouble, value});
}

void CQNLValueDlg::BindCheck(int id, int* value)
{
    m_Bindings.push_back({id, Kind::kCheck, value});
}

void CQNLValueDlg::BindText(int id, const std::string* text)
{
    // The const is cast away to fit the shared void pointer; OK skips text bindings, so the string
    // is not written through it.
    m_Bindings.push_back({id, Kind::kText, const_cast<std::string*>(text)});
}

// The first binding with this id decides; for a check or a text the result is false and nothing is
// written.
bool CQNLValueDlg::SetKeptNumber(int id, double value)
{
    for (const Binding& b : m_Bindings) {
        if (b.id != id)
            continue;
        switch (b.kind) {
        case Kind::kFloat: *static_cast<float*>(b.value) = static_cast<float>(value); return true;
        case Kind::kDouble: *static_cast<double*>(b.value) = value; return true;
        // The cast drops a fraction, so 2.7 is kept as 2.
        case Kind::kInt: *static_cast<int*>(b.value) = static_cast<int>(value); return true;
        default: return false;
        }
    }
    return false;
}

bool CQNLValueDlg::OnInitDialog()
{
    for (const Binding& b : m_Bindings)
        switch (b.kind) {
        case Kind::kFloat: SetDlgItemFloat(b.id, *static_cast<float*>(b.value)); break;
        case Kind::kDouble: SetDlgItemFloat(b.id, *static_cast<double*>(b.value)); break;
        case Kind::kInt: SetDlgItemInt(b.id, *static_cast<int*>(b.value)); break;
        case Kind::kCheck: CheckDlgButton(b.id, *static_cast<int*>(b.value) ? 1 : 0); break;
        case Kind::kText: SetDlgItemText(b.id, *static_cast<std::string*>(b.value)); break;
        }
    return true;
}

void CQNLValueDlg::OnOK()
{
    // The declared number fields are checked against their ranges as OK checks them; a bound
    // member without a declared field needs a number here.
    if (RefuseNumberFields())
        return;
    // One slot per binding under the same index; the slot of a text stays 0 and unused.
    std::vector<double> read(m_Bindings.size(), 0.0);
    for (size_t i = 0; i < m_Bindings.size(); ++i) {
        const Binding& b = m_Bindings[i];
        if (b.kind == Kind::kCheck)
            read[i] = IsDlgButtonChecked(b.id) ? 1 : 0;
        if (b.kind == Kind::kCheck || b.kind == Kind::kText)
            continue;
        const bool integer = b.kind == Kind::kInt;
        double v = 0.0;
        bool number = QnlParseWholeNumber(GetDlgItemText(b.id), v);
        // A parsed 3.0 passes and 3.5 does not; the bounds keep the later cast to int defined.
        if (integer)
            number = number && v == std::floor(v) && v >= INT_MIN && v <= INT_MAX;
        else if (b.kind == Kind::kFloat)
            number = number && std::fabs(v) <= FLT_MAX;
        const std::string refusal = QnlNumberRefusal(integer, number, false, 0, 0);
        if (!refusal.empty()) {
            AfxMessageBox(refusal);
            GotoDlgCtrl(b.id);
            return;
        }
        read[i] = v;
    }
    for (size_t i = 0; i < m_Bindings.size(); ++i) {
        const Binding& b = m_Bindings[i];
        if (b.kind == Kind::kFloat)
            *static_cast<float*>(b.value) = static_cast<float>(read[i]);
        else if (b.kind == Kind::kDouble)
            *static_cast<double*>(b.value) = read[i];
        else if (b.kind != Kind::kText)
            *static_cast<int*>(b.value) = static_cast<int>(read[i]);
    }
    EndDialog(IDOK);
}
