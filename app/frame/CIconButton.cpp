/*
 * Paints a dialog button with its icon and caption, and runs its hover box. SubclassDlgItem
 * registers the object with a dialog, after which drawing and pointer events arrive from there.
 * DrawItem places caption and icon relative to the button, shifts them to the item's rectangle,
 * paints, and keeps the result in m_Layout. The hover box hangs on m_bHoverShown: OnNcHitTest
 * takes the capture, measures, saves the pixels beneath and draws, and HideHoverText undoes this
 * when the pointer leaves, the button is pressed or the object is destroyed.
 */
#include "app/frame/CIconButton.h"

#include "platform/CQNLDialog.h"

namespace {

// The hover box: black frame, yellow fill.
constexpr COLORREF kHoverPen = 0x000000;
// COLORREF holds blue in its high byte and red in its low one, so this is full red and green,
// which gives yellow.
constexpr COLORREF kHoverFill = 0x00FFFF;

} // namespace

// The text colour is read from the system once, here, while DrawItem reads the face and edge
// colours at each drawing.
CIconButton::CIconButton()
    : m_nIconWidth(kQnlSystemIconSize), m_nIconHeight(kQnlSystemIconSize), m_TextColor(QnlGetSysColor(COLOR_BTNTEXT))
{
}

CIconButton::~CIconButton()
{
    // The box goes first, while the host and the dialog's capture can still be reached. The dialog
    // is not owned and must outlive the button.
    if (m_bHoverShown)
        HideHoverText();
    if (m_pParent)
        m_pParent->SetOwnerDraw(m_nId, nullptr);
    delete m_pFont;
}

bool CIconButton::SubclassDlgItem(int id, CQNLDialog* parent)
{
    // Checked before anything changes, so a failed call leaves an earlier attachment working.
    if (!parent || !parent->HasControl(id))
        return false;
    // The old control is released before the new one is registered. In the other order, attaching
    // again to the same control would clear the registration just made.
    if (m_pParent)
        m_pParent->SetOwnerDraw(m_nId, nullptr);
    m_pParent = parent;
    m_nId = id;
    parent->SetOwnerDraw(id, this);
    return true;
}

void CIconButton::Invalidate()
{
    if (m_pParent)
        m_pParent->InvalidateControl(m_nId);
}

CQNLDialog* CIconButton::Host() const
{
    // Null until the button is attached, unless m_pHostWindow is set. The hover steps rely on
    // OnNcHitTest having checked this.
    return m_pHostWindow ? m_pHostWindow : m_pParent;
}

void CIconButton::DrawItem(const CQNLDrawItem& item)
{
    CQNLDrawContext& dc = *item.dc;
    const CQNLRect& r = item.rect;
    const bool selected = item.state & ODS_SELECTED;
    const bool disabled = item.state & ODS_DISABLED;
    const bool focused = item.state & ODS_FOCUS;
    // The box must go before painting starts: giving back the saved pixels later could put old
    // ones over the new drawing.
    if (selected && m_bHoverShown)
        HideHoverText();

    dc.FillSolidRect(r, QnlGetSysColor(COLOR_BTNFACE));
    dc.DrawPushFrame(r, selected);

    Layout layout;
    layout.caption = m_pParent ? m_pParent->GetDlgItemText(m_nId) : std::string();
    const int w = r.Width(), h = r.Height();
    const int iw = m_nIconWidth > 0 ? m_nIconWidth : kQnlSystemIconSize;
    const int ih = m_nIconHeight > 0 ? m_nIconHeight : kQnlSystemIconSize;
    int tw = 0, th = 0;
    if (layout.caption.empty()) {
        layout.icon = {(w - iw) / 2, (h - ih) / 2};
    } else {
        // The first ampersand alone is removed, and its index then names the letter that followed
        // it: "Sa&ve" becomes "Save" with mnemonic 2, the "v".
        if (const size_t amp = layout.caption.find('&'); amp != std::string::npos) {
            layout.caption.erase(amp, 1);
            layout.mnemonic = static_cast<int>(amp);
        }
        dc.SelectFont(m_pFont);
        dc.GetTextExtent(layout.caption, tw, th);
        if (m_nIconId == 0) {
            layout.text = {w / 2 - tw / 2, h / 2 - th / 2};
        } else {
            // The caption is centred in the space the icon leaves, and the icon sits 6 pixels from
            // its edge. With width 100, icon width 32 and text width 40, the default case puts the
            // text at 32 + 34 - 20 = 46 and the icon at 6; case 1 puts them at 14 and 62.
            switch (m_nIconPos) {
            case 1: // icon right of the caption
                layout.text = {(w - iw) / 2 - tw / 2, h / 2 - th / 2};
                layout.icon = {w - iw - 6, (h - ih + 1) / 2};
                break;
            case 2: // icon above
                layout.text = {w / 2 - tw / 2, ih + (h - ih) / 2 - th / 2};
                layout.icon = {(w - iw + 1) / 2, 6};
                break;
            case 3: // icon below
                layout.text = {w / 2 - tw / 2, (h - ih) / 2 - th / 2};
                layout.icon = {(w - iw + 1) / 2, h - ih - 6};
                break;
            default: // icon left of the caption
                layout.text = {iw + (w - iw) / 2 - tw / 2, h / 2 - th / 2};
                layout.icon = {6, (h - ih + 1) / 2};
                break;
            }
        }
    }
    // Positions so far count from the button's own corner. Here they move to the item's rectangle,
    // one pixel further right and down while pressed.
    const int push = selected ? 1 : 0;
    for (CQNLScreenPoint* p : {&layout.text, &layout.icon})
        *p = {r.left + p->x + push, r.top + p->y + push};

    if (disabled) {
        if (!layout.caption.empty())
            dc.DrawDisabledText(layout.text.x, layout.text.y, layout.caption);
        // The disabled icon needs an enabled icon too, because the layout above reserved room
        // according to m_nIconId.
        layout.iconId = m_nIconId != 0 ? m_nDisabledIconId : 0;
    } else {
        if (!layout.caption.empty())
            dc.TextOut(layout.text.x, layout.text.y, layout.caption, m_TextColor);
        layout.iconId = m_nIconId;
    }
    if (layout.iconId != 0)
        dc.DrawIcon(layout.icon.x, layout.icon.y, layout.iconId, iw, ih);

    if (focused) {
        dc.FrameRect(r, QnlGetSysColor(COLOR_3DDKSHADOW));
        dc.DrawFocusRect({r.left + 4, r.top + 4, r.right - 4, r.bottom - 4});
    }
    if (selected) {
        // Pushed edges: dark along the top and left, light along the bottom and right.
        const COLORREF light = QnlGetSysColor(COLOR_3DHILIGHT), dark = QnlGetSysColor(COLOR_3DDKSHADOW);
        dc.Line(r.left, r.bottom - 1, r.right - 1, r.bottom - 1, light);
        dc.Line(r.right - 1, r.bottom - 1, r.right - 1, r.top - 1, light);
        dc.Line(r.left, r.bottom - 1, r.left, r.top, dark);
        dc.Line(r.left, r.top, r.right - 1, r.top, dark);
    }
    // The underline spans the difference between the text widths up to and including the mnemonic
    // letter, on the bottom row of the caption's extent. It comes late so that the frames do not
    // cover it.
    if (layout.mnemonic >= 0 && !disabled) {
        int before = 0, letter = 0, cy = 0;
        dc.GetTextExtent(layout.caption.substr(0, layout.mnemonic), before, cy);
        dc.GetTextExtent(layout.caption.substr(0, layout.mnemonic + 1), letter, cy);
        const int y = layout.text.y + th - 1;
        dc.Line(layout.text.x + before, y, layout.text.x + letter, y, m_TextColor);
    }
    m_Layout = std::move(layout);
}

void CIconButton::OnNcHitTest(CQNLScreenPoint screen)
{
    // A second hit while the box shows must not pass: it would save the box's own pixels as the
    // background to give back.
    if (!m_bHoverEnabled || m_bHoverShown || !Host() || !m_pParent)
        return;
    m_PointerPoint = screen;
    m_pParent->SetCapture(m_nId);
    // Measuring comes before showing, since ShowHoverText sizes the box from m_HoverSize.
    MeasureHoverText();
    ShowHoverText();
    m_bHoverShown = 1;
}

void CIconButton::OnMouseMove(CQNLScreenPoint client)
{
    if (!m_bHoverShown || !m_pParent)
        return;
    // The point counts from the button's corner, so only the size of the control's rectangle
    // matters. The capture lets moves beyond the button arrive here.
    const CQNLRect own = m_pParent->GetDlgItemRect(m_nId);
    if (!CQNLRect{0, 0, own.Width(), own.Height()}.Contains(client))
        HideHoverText();
}

void CIconButton::MeasureHoverText()
{
    int cx = 0, cy = 0;
    Host()->MeasureText(m_HoverText, cx, cy);
    m_HoverSize[0] = cx + 4;
    m_HoverSize[1] = cy + 4;
}

void CIconButton::ShowHoverText()
{
    CQNLRect box{m_PointerPoint.x, m_PointerPoint.y, m_PointerPoint.x + m_HoverSize[0],
                 m_PointerPoint.y + m_HoverSize[1]};
    int left = 0, top = 0, right = 0, bottom = 0;
    m_pParent->GetWindowRect(left, top, right, bottom);
    // A box past the dialog's right edge is moved to end 5 pixels inside it: with the edge at 800,
    // a box from 760 to 840 shifts by -45 to 715 to 795.
    if (box.right > right)
        box.Offset(right - 5 - box.right, 0);
    m_HoverRect = Host()->ScreenToClient(box);
    // Saved before drawing, or the box itself would be in the saved pixels. This call is also the
    // one that passes m_HoverRect to the host, as DrawTipBox gets no rectangle.
    SaveBackground();
    Host()->DrawTipBox(m_HoverText, kHoverPen, kHoverFill);
}

void CIconButton::SaveBackground()
{
    Host()->SaveTipBackground(m_HoverRect);
}

void CIconButton::RestoreBackground()
{
    Host()->RestoreTipBackground();
}

void CIconButton::HideHoverText()
{
    if (Host())
        RestoreBackground();
    m_bHoverShown = 0;
    if (m_pParent)
        m_pParent->ReleaseCapture();
}
