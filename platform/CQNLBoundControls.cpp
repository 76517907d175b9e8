/*
 * Forwards slider and tab calls to the bound dialog under the stored control id, so the state
 * itself stays in the dialog. Tabs use the dialog's list calls.
 */
#include "platform/CQNLBoundControls.h"

#include "platform/CQNLDialog.h"

void CSliderCtrl::SetRange(int minimum, int maximum, bool /*redraw*/)
{
    if (m_pDialog)
        m_pDialog->SetRange(m_nId, minimum, maximum);
}

void CSliderCtrl::SetPos(int pos)
{
    if (m_pDialog)
        m_pDialog->SetPos(m_nId, pos);
}

int CSliderCtrl::GetPos() const
{
    return m_pDialog ? m_pDialog->GetPos(m_nId) : 0;
}

int CTabCtrl::InsertItem(int index, const std::string& text)
{
    return m_pDialog ? m_pDialog->InsertString(m_nId, index, text) : -1;
}

int CTabCtrl::GetItemCount() const
{
    return m_pDialog ? m_pDialog->GetCount(m_nId) : 0;
}

int CTabCtrl::GetCurSel() const
{
    return m_pDialog ? m_pDialog->GetCurSel(m_nId) : -1;
}

int CTabCtrl::SetCurSel(int index)
{
    // Checked here because the dialog's SetCurSel would turn a bad index into a cleared selection.
    if (!m_pDialog || index < 0 || index >= GetItemCount())
        return -1;
    const int previous = m_pDialog->GetCurSel(m_nId);
    m_pDialog->SetCurSel(m_nId, index);
    return previous;
}
