// The dialog layer's owner-drawn controls: attaching the program's drawing to a control, the
// control and text geometry the drawing needs, the mouse capture and the tip box.
#include "platform/CQNLDialog.h"

namespace {

// The headless geometry: pixels per dialog unit (as the headless window's size) and a fixed
// character cell for text extents.
constexpr int kUnitX_num = 3, kUnitX_den = 2;
constexpr int kUnitY_num = 13, kUnitY_den = 8;
constexpr int kCharWidth = 6, kCharHeight = 13;

} // namespace

COLORREF QnlGetSysColor(int index)
{
    switch (index) {
    case COLOR_BTNFACE:
        return QnlRGB(240, 240, 240);
    case COLOR_BTNSHADOW:
        return QnlRGB(160, 160, 160);
    case COLOR_GRAYTEXT:
        return QnlRGB(109, 109, 109);
    case COLOR_BTNTEXT:
        return QnlRGB(0, 0, 0);
    case COLOR_3DHILIGHT:
        return QnlRGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return QnlRGB(105, 105, 105);
    default:
        return QnlRGB(0, 0, 0);
    }
}

void CQNLDialog::SetOwnerDraw(int id, CQNLOwnerDrawControl* control)
{
    if (control)
        m_OwnerDraw[id] = control;
    else
        m_OwnerDraw.erase(id);
    InvalidateControl(id);
}

CQNLOwnerDrawControl* CQNLDialog::GetOwnerDraw(int id) const
{
    auto it = m_OwnerDraw.find(id);
    return it == m_OwnerDraw.end() ? nullptr : it->second;
}

void CQNLDialog::InvalidateControl(int id)
{
    Changed(id, kChangedLook);
}

CQNLRect CQNLDialog::GetDlgItemRect(int id) const
{
    CQNLRect rect;
    if (m_pPeer && m_pPeer->GetControlRect(id, rect))
        return rect;
    if (const CQNLControlState* c = FindControl(id); c && c->placed)
        return c->rect;
    if (const CQNLControlState* c = FindControl(id)) {
        rect.left = c->tmpl.x * kUnitX_num / kUnitX_den;
        rect.top = c->tmpl.y * kUnitY_num / kUnitY_den;
        rect.right = rect.left + c->tmpl.cx * kUnitX_num / kUnitX_den;
        rect.bottom = rect.top + c->tmpl.cy * kUnitY_num / kUnitY_den;
    }
    return rect;
}

void CQNLDialog::MoveDlgItem(int id, const CQNLRect& rect)
{
    CQNLControlState* c = MutableControl(id);
    if (!c)
        return;
    c->placed = true;
    c->rect = rect;
    Changed(id, kChangedGeometry);
}

CQNLScreenPoint CQNLDialog::ClientToScreen(CQNLScreenPoint point) const
{
    CQNLScreenPoint origin;
    if (!m_pPeer || !m_pPeer->GetClientOrigin(origin)) {
        int right = 0, bottom = 0;
        GetWindowRect(origin.x, origin.y, right, bottom);
    }
    return {point.x + origin.x, point.y + origin.y};
}

CQNLRect CQNLDialog::ScreenToClient(CQNLRect rect) const
{
    const CQNLScreenPoint origin = ClientToScreen({0, 0});
    rect.Offset(-origin.x, -origin.y);
    return rect;
}

void CQNLDialog::SetCapture(int id)
{
    m_nCaptureId = id;
    if (m_pPeer)
        m_pPeer->SetCapture(id);
}

void CQNLDialog::MeasureText(const std::string& text, int& cx, int& cy) const
{
    if (m_pPeer && m_pPeer->MeasureText(text, cx, cy))
        return;
    cx = kCharWidth * static_cast<int>(text.size());
    cy = kCharHeight;
}

void CQNLDialog::SaveTipBackground(const CQNLRect& rect)
{
    m_TipBox = CQNLTipBox{};
    m_TipBox.saved = true;
    m_TipBox.rect = rect;
    if (m_pPeer)
        m_pPeer->TipBoxChanged();
}

void CQNLDialog::DrawTipBox(const std::string& text, COLORREF pen, COLORREF fill)
{
    if (!m_TipBox.saved)
        return;
    m_TipBox.drawn = true;
    m_TipBox.text = text;
    m_TipBox.pen = pen;
    m_TipBox.fill = fill;
    if (m_pPeer)
        m_pPeer->TipBoxChanged();
}

void CQNLDialog::RestoreTipBackground()
{
    if (!m_TipBox.saved)
        return;
    m_TipBox = CQNLTipBox{};
    if (m_pPeer)
        m_pPeer->TipBoxChanged();
}
