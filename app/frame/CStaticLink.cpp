#include "app/frame/CStaticLink.h"

#include "platform/CQNLUserInterface.h"

void CStaticLink::SubclassDlgItem(int id, CQNLDialog& dialog)
{
    m_pDialog = &dialog;
    m_nId = id;
    dialog.OnClicked(id, [this] { OnClicked(); });
    ShowState();
}

void CStaticLink::OnClicked()
{
    if (!m_pDialog)
        return;
    if (m_Link.empty())
        m_Link = m_pDialog->GetDlgItemText(m_nId);
    if (!QnlUI().OpenUrl(m_Link)) {
        QnlUI().Beep();
        return;
    }
    m_bVisited = true;
    ShowState();
}

void CStaticLink::ShowState()
{
    m_pDialog->SetDlgItemTextColor(m_nId, m_bVisited ? kVisitedColor : kUnvisitedColor, true);
}
