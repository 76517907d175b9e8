#pragma once
// An owner-drawn push button that shows an icon left of, right of, above or below its caption,
// draws its own pushed, disabled and focus looks and underlines its mnemonic, and can show a
// small yellow hover-text box at the pointer while the pointer is over it. It is attached to a
// button control of a dialog (SubclassDlgItem); the dialog's back end calls DrawItem and passes
// the pointer's moves on.

#include <string>

#include "platform/CQNLOwnerDraw.h"

class CQNLDialog;

class CIconButton : public CQNLOwnerDrawControl {
public:
    CIconButton();
    // Detaches from the dialog and deletes the font.
    ~CIconButton() override;
    CIconButton(const CIconButton&) = delete;
    CIconButton& operator=(const CIconButton&) = delete;

    // Takes over the drawing and mouse input of the dialog's control id. False for an unknown
    // id or a null dialog.
    bool SubclassDlgItem(int id, CQNLDialog* parent);
    // Has the button drawn again (after its icons, colours or texts changed).
    void Invalidate();

    // The whole drawing for the item's rectangle and state (ODS_SELECTED, ODS_DISABLED,
    // ODS_FOCUS). A press while the hover box shows takes the box away first.
    void DrawItem(const CQNLDrawItem& item) override;
    // With hover on and no box shown: remembers the pointer, takes the mouse capture and shows
    // the hover box there.
    void OnNcHitTest(CQNLScreenPoint screen) override;
    // The pointer outside the button (client pixels) takes a shown box away and releases the
    // capture.
    void OnMouseMove(CQNLScreenPoint client) override;

    // Where DrawItem puts caption and icon: what it computed last (for the back ends' tests).
    struct Layout {
        std::string caption; // without its "&"
        int mnemonic = -1;   // index of the underlined character in caption, -1 none
        CQNLScreenPoint text;      // caption's top-left corner
        CQNLScreenPoint icon;      // icon's top-left corner
        int iconId = 0;      // icon drawn (0 none)
    };
    const Layout& GetLayout() const { return m_Layout; }

    // Caption font (owned; selected for drawing when set).
    CQNLFont* m_pFont = nullptr;
    std::string m_HoverText;
    std::string m_SecondText; // kept, not drawn
    // 0 icon left of the caption, 1 right, 2 above, 3 below.
    int m_nIconPos = 0;
    // Size the icons are drawn in (0 draws 32).
    int m_nIconWidth;
    int m_nIconHeight;
    int m_nIconId = 0;         // icon of the enabled button, 0 none
    int m_nDisabledIconId = 0; // icon while disabled
    COLORREF m_TextColor;
    // Window the hover box is drawn on (null: the button's dialog).
    CQNLDialog* m_pHostWindow = nullptr;
    unsigned char m_bHoverEnabled = 0;
    unsigned char m_bHoverShown = 0;
    int m_HoverSize[2] = {0, 0};  // text extent plus 4 each way
    CQNLScreenPoint m_PointerPoint;     // screen point where the pointer entered
    CQNLRect m_HoverRect;         // box in host client pixels

private:
    // Hover box steps: measure the text on the host, place and draw the box, keep and give
    // back the host pixels under it.
    void MeasureHoverText();
    void ShowHoverText();
    void SaveBackground();
    void RestoreBackground();
    // Takes a shown box away and releases the capture.
    void HideHoverText();
    CQNLDialog* Host() const;

    CQNLDialog* m_pParent = nullptr;
    int m_nId = 0;
    Layout m_Layout;
};
