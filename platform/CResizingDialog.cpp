#include "platform/CResizingDialog.h"

#include <algorithm>

#include "platform/CQNLProfile.h"
#include "platform/StrFormat.h"

CResizingDialog::CResizingDialog(int templateId, CQNLDialog* parent)
    : CQNLDialog(templateId, parent), m_nTemplateId(templateId)
{
}

void CResizingDialog::AddAnchor(uint16_t id, uint16_t flags)
{
    if (flags != 0)
        m_Anchors.push_back(static_cast<uint32_t>(flags) << 16 | id);
}

void CResizingDialog::GetProfileSection(std::string& section) const
{
    section = StrFormat("%x", m_nTemplateId);
}

bool CResizingDialog::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    // The window as created is the smallest the user may make it.
    GetClientSize(m_nMinWidth, m_nMinHeight);
    ShowSizeGrip(m_bGrip != 0);
    SetMinTrackSize(m_nMinWidth, m_nMinHeight);
    // The first size only records where the controls are.
    GetClientSize(m_nLastWidth, m_nLastHeight);
    if (m_bSaveSize) {
        std::string section;
        GetProfileSection(section);
        int cx = QnlProfile().GetProfileInt(section, "CX", 0);
        int cy = QnlProfile().GetProfileInt(section, "CY", 0);
        if (cx != 0 && cy != 0) {
            // A size saved on a larger screen is kept to this one.
            const CQNLRect area = GetWorkArea();
            if (area.Width() > 0 && area.Height() > 0) {
                cx = std::min(cx, area.Width());
                cy = std::min(cy, area.Height());
            }
            int left = 0, top = 0, right = 0, bottom = 0;
            GetWindowRect(left, top, right, bottom);
            const int frameX = (right - left) - m_nLastWidth, frameY = (bottom - top) - m_nLastHeight;
            MoveWindow(left, top, cx, cy);
            UserResize(cx - frameX, cy - frameY);
        }
    }
    return false;
}

void CResizingDialog::OnSize(int cx, int cy)
{
    const int dx = cx - m_nLastWidth, dy = cy - m_nLastHeight;
    // A size message that changes nothing (the window being shown) is no resize.
    if (m_nLastWidth != 0 && (dx != 0 || dy != 0)) {
        m_bResized = 1;
        for (uint32_t word : m_Anchors) {
            const int id = static_cast<int>(word & 0xFFFF);
            const unsigned flags = word >> 16;
            if (!HasControl(id) || flags == 0)
                continue;
            CQNLRect r = GetDlgItemRect(id);
            if (flags & kStretchRight)
                r.right += dx;
            else if (flags & kAnchorRight)
                r.Offset(dx, 0);
            if (flags & kStretchBottom)
                r.bottom += dy;
            else if (flags & kAnchorBottom)
                r.Offset(0, dy);
            MoveDlgItem(id, r);
        }
    }
    m_nLastWidth = cx;
    m_nLastHeight = cy;
}

void CResizingDialog::OnDestroy()
{
    if (m_bSaveSize && m_bResized && m_nLastWidth && m_nLastHeight) {
        int left = 0, top = 0, right = 0, bottom = 0;
        GetWindowRect(left, top, right, bottom);
        std::string section;
        GetProfileSection(section);
        QnlProfile().WriteProfileInt(section, "CX", right - left);
        QnlProfile().WriteProfileInt(section, "CY", bottom - top);
    }
    m_nMinWidth = m_nMinHeight = 0;
    m_nLastWidth = m_nLastHeight = 0;
    m_bResized = 0;
}
