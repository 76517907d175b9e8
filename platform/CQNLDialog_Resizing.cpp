// The dialog layer's resizable windows (client size, minimum tracking size, size grip, the
// screen's work area) and the rich edit's line scrolling.
#include "platform/CQNLDialog.h"

#include <algorithm>

#include "platform/headless/CHeadlessDialogPeer.h"

void CQNLDialog::GetClientSize(int& cx, int& cy) const
{
    cx = cy = 0;
    if (m_pPeer && m_pPeer->GetClientSize(cx, cy))
        return;
    int left = 0, top = 0, right = 0, bottom = 0;
    GetWindowRect(left, top, right, bottom);
    cx = right - left;
    cy = bottom - top;
}

void CQNLDialog::SetMinTrackSize(int cx, int cy)
{
    m_MinTrack[0] = std::max(cx, 0);
    m_MinTrack[1] = std::max(cy, 0);
    if (m_pPeer)
        m_pPeer->SetResizing(m_MinTrack[0], m_MinTrack[1], m_bSizeGrip);
}

void CQNLDialog::ShowSizeGrip(bool show)
{
    m_bSizeGrip = show;
    if (m_pPeer)
        m_pPeer->SetResizing(m_MinTrack[0], m_MinTrack[1], m_bSizeGrip);
}

CQNLRect CQNLDialog::GetWorkArea() const
{
    CQNLRect area;
    if (m_pPeer && m_pPeer->GetWorkArea(area))
        return area;
    return HeadlessDialogs().m_WorkArea;
}

bool CQNLDialog::UserRightButtonUp(int id)
{
    const CQNLControlState* c = FindControl(id);
    if (!AcceptsInput(c) || c->tmpl.kind != CQNLControlKind::kListBox)
        return false;
    OnListRightButtonUp(id);
    return true;
}

void CQNLDialog::LineScroll(int id, int lines)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || lines == 0)
        return;
    c->scrolledLines += lines;
    Changed(id, kChangedScroll);
}
