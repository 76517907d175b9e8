// The dialog base's number fields (platform/CQNLNumberFields.h): typed text is checked before
// any handler of the dialog sees it.
#include "platform/CQNLDialog.h"
#include "platform/CQNLNumberFields.h"

bool CQNLDialog::RefuseTypedNumber(int id, const std::string& before)
{
    const CQNLNumberField* field = QnlFindNumberField(m_Template.id, id, m_Caption);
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
        const CQNLNumberField* field = QnlFindNumberField(m_Template.id, c.tmpl.id, m_Caption);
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
