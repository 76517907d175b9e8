#include "tools/parameters/CQNLValueDlg.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/CQNLNumberFields.h"

namespace {

// The whole text as a decimal integer, spaces around it allowed.
bool ParseInt(const std::string& text, int& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

void CQNLValueDlg::BindFloat(int id, float* value)
{
    m_Bindings.push_back({id, Kind::kFloat, value, false, 0.0, 0.0});
}

void CQNLValueDlg::BindFloat(int id, float* value, double lo, double hi)
{
    m_Bindings.push_back({id, Kind::kFloat, value, true, lo, hi});
}

void CQNLValueDlg::BindInt(int id, int* value)
{
    m_Bindings.push_back({id, Kind::kInt, value, false, 0.0, 0.0});
}

void CQNLValueDlg::BindInt(int id, int* value, int lo, int hi)
{
    m_Bindings.push_back({id, Kind::kInt, value, true, static_cast<double>(lo), static_cast<double>(hi)});
}

void CQNLValueDlg::BindDouble(int id, double* value)
{
    m_Bindings.push_back({id, Kind::kDouble, value, false, 0.0, 0.0});
}

void CQNLValueDlg::BindCheck(int id, int* value)
{
    m_Bindings.push_back({id, Kind::kCheck, value, false, 0.0, 0.0});
}

void CQNLValueDlg::BindText(int id, const std::string* text)
{
    m_Bindings.push_back({id, Kind::kText, const_cast<std::string*>(text), false, 0.0, 0.0});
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
    std::vector<double> read(m_Bindings.size(), 0.0);
    for (size_t i = 0; i < m_Bindings.size(); ++i) {
        const Binding& b = m_Bindings[i];
        std::string refusal;
        if (b.kind == Kind::kFloat) {
            float v = 0.0f;
            const bool number = GetDlgItemFloat(b.id, v);
            refusal = QnlNumberRefusal(false, number, b.ranged && (v < b.lo || v > b.hi), b.lo, b.hi);
            read[i] = v;
        } else if (b.kind == Kind::kDouble) {
            double v = 0.0;
            refusal = QnlNumberRefusal(false, GetDlgItemDouble(b.id, v), false, 0.0, 0.0);
            read[i] = v;
        } else if (b.kind == Kind::kInt) {
            int v = 0;
            const bool number = ParseInt(GetDlgItemText(b.id), v);
            refusal = QnlNumberRefusal(true, number, b.ranged && (v < b.lo || v > b.hi), b.lo, b.hi);
            read[i] = v;
        } else if (b.kind == Kind::kCheck) {
            read[i] = IsDlgButtonChecked(b.id) ? 1 : 0;
        }
        if (!refusal.empty()) {
            AfxMessageBox(refusal);
            GotoDlgCtrl(b.id);
            return;
        }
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
