#pragma once
// Owner-drawn controls of the dialog layer: the program draws such a control itself through a
// small device-context interface (rectangles, frames, text, icons, lines), and takes its mouse
// input; a back end supplies the context (the Qt back end paints with Qt, tests record the
// calls). Colours are Windows colour references (0x00BBGGRR).

#include <cstdint>
#include <string>

using COLORREF = uint32_t;

constexpr COLORREF QnlRGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// System colours by the indices the program asks for, with the classic light theme's values.
enum : int {
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_3DHILIGHT = 20,
    COLOR_3DDKSHADOW = 21,
};
COLORREF QnlGetSysColor(int index);
// The system icon size (both ways).
constexpr int kQnlSystemIconSize = 32;

struct CQNLScreenPoint {
    int x = 0;
    int y = 0;
};

struct CQNLRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(CQNLScreenPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
};

// A caption font: face name, height in pixels (0: the dialog's), weight (400 normal, 700 bold).
struct CQNLFont {
    std::string m_Face;
    int m_nHeight = 0;
    int m_nWeight = 400;
};

// Where an owner-drawn control draws: pixels from the rectangle's origin the back end gives.
class CQNLDrawContext {
public:
    virtual ~CQNLDrawContext() = default;
    virtual void FillSolidRect(const CQNLRect& rect, COLORREF colour) = 0;
    // A push button's raised frame, or its sunken frame when pushed.
    virtual void DrawPushFrame(const CQNLRect& rect, bool pushed) = 0;
    // Caption font for what follows (null: the control's own).
    virtual void SelectFont(const CQNLFont* font) = 0;
    virtual void GetTextExtent(const std::string& text, int& cx, int& cy) = 0;
    // Text with its top-left corner at (x, y), transparent background.
    virtual void TextOut(int x, int y, const std::string& text, COLORREF colour) = 0;
    // Text in the disabled (embossed grey) look.
    virtual void DrawDisabledText(int x, int y, const std::string& text) = 0;
    // Text centred in the rectangle on one line, transparent background.
    virtual void DrawCentredText(const CQNLRect& rect, const std::string& text, COLORREF colour) = 0;
    // The icon of the resource id drawn at (x, y) in the size given.
    virtual void DrawIcon(int x, int y, int iconId, int cx, int cy) = 0;
    // One-pixel frame in the colour; the dotted focus frame.
    virtual void FrameRect(const CQNLRect& rect, COLORREF colour) = 0;
    virtual void DrawFocusRect(const CQNLRect& rect) = 0;
    // One-pixel line from (x0, y0) up to, not including, (x1, y1).
    virtual void Line(int x0, int y0, int x1, int y1, COLORREF colour) = 0;
    // One pixel.
    virtual void SetPixel(int x, int y, COLORREF colour) { FillSolidRect({x, y, x + 1, y + 1}, colour); }
    // An ellipse inside the rectangle, filled with one colour and framed with another.
    virtual void Ellipse(const CQNLRect& rect, COLORREF pen, COLORREF fill) { FillSolidRect(rect, fill); }
};

// Owner-draw item states.
enum : unsigned { ODS_SELECTED = 0x1, ODS_DISABLED = 0x4, ODS_FOCUS = 0x10 };

struct CQNLDrawItem {
    CQNLDrawContext* dc = nullptr;
    CQNLRect rect;      // the control's client rectangle
    unsigned state = 0; // ODS_... bits
    int ctlId = 0;
};

// The program's side of an owner-drawn control, attached to a dialog's control by id.
class CQNLOwnerDrawControl {
public:
    virtual ~CQNLOwnerDrawControl() = default;
    // Draws the whole control.
    virtual void DrawItem(const CQNLDrawItem& item) = 0;
    // The pointer is over the control (screen pixels); not sent while the control holds the
    // mouse capture.
    virtual void OnNcHitTest(CQNLScreenPoint /*screen*/) {}
    // The pointer moved over the control, or anywhere while it holds the capture (pixels from
    // the control's top-left corner).
    virtual void OnMouseMove(CQNLScreenPoint /*client*/) {}
};
