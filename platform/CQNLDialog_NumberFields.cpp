// The dialog base's number fields (platform/CQNLNumberFields.h): typed text is checked before
// any handler of the dialog sees it.
#include <algorithm>
#include <cmath>

#include "platform/CQNLDialog.h"
#include "platform/CQNLNumberFields.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

const CQNLNumberField* CQNLDialog::NumberField(int id) const
{
    return QnlFindNumberField(m_Template.id, id, m_Caption);
}

bool CQNLDialog::RefuseTypedNumber(int id, const std::string& before)
{
    const CQNLNumberField* field = NumberField(id);
    if (!field)
        return false;
    const std::string refusal = QnlNumberFieldRefusal(*field, GetDlgItemText(id));
    if (refusal.empty())
        return false;
    AfxMessageBox(refusal, MB_OK | MB_ICONWARNING);
    SetDlgItemText(id, before);
    GotoDlgCtrl(id);
    return true;
}

bool CQNLDialog::RefuseNumberFields()
{
    for (const CQNLControlState& c : m_Controls) {
        const CQNLNumberField* field = NumberField(c.tmpl.id);
        if (!field || !c.enabled || !c.visible)
            continue;
        const std::string refusal = QnlNumberFieldRefusal(*field, c.text);
        if (refusal.empty())
            continue;
        AfxMessageBox(refusal, MB_OK | MB_ICONWARNING);
        GotoDlgCtrl(c.tmpl.id);
        return true;
    }
    return false;
}

void CQNLDialog::RefuseTypedEdit(int id, const std::string& message, const std::string& shown)
{
    AfxMessageBox(message, MB_OK | MB_ICONWARNING);
    if (GetDlgItemText(id) != shown)
        SetDlgItemText(id, shown);
    GotoDlgCtrl(id);
    m_bTypedEditRefused = true;
}

bool CQNLDialog::TakeFieldInRange(int id, double lo, double hi, bool integer, const char* format, double current,
                                  bool clamp, double& value)
{
    const auto shown = [integer, format](double v) {
        return integer ? StrFormat("%d", static_cast<int>(std::lround(v))) : StrFormat(format, v);
    };
    const std::string typed = GetDlgItemText(id);
    double number = 0.0;
    const bool read = QnlParseWholeNumber(typed, number) && (!integer || number == std::floor(number));
    const bool inside = read && number >= lo && number <= hi;
    if (!read || (!inside && !clamp)) {
        RefuseTypedEdit(id, QnlNumberRangeMessage(integer, shown(lo), shown(hi)), shown(current));
        return false;
    }
    value = std::clamp(number, lo, hi);
    if ((clamp || !inside) && shown(value) != typed)
        SetDlgItemText(id, shown(value));
    if (!inside) {
        const size_t first = typed.find_first_not_of(" \t"), last = typed.find_last_not_of(" \t");
        m_ClampNotice = QnlClampedNumberStatus(typed.substr(first, last - first + 1), shown(lo), shown(hi), shown(value));
        QnlUI().SetStatusText(m_ClampNotice, 0);
    }
    return true;
}
