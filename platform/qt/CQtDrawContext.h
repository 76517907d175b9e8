#pragma once
// The owner-drawn controls' device context on a QPainter, and the images of icon resource ids.

#include <QFont>
#include <QImage>
#include <QPainter>

#include "platform/CQNLOwnerDraw.h"

QColor QnlQtColor(COLORREF colour);

struct CQNLBitmap;
// A bitmap of the program's resources (bottom row first, BGR or BGRA) as an image.
QImage QnlQtBitmapImage(const CQNLBitmap& bitmap);

// The image of an icon resource id in the size asked: the program's bitmap of that id when it
// has one, otherwise a generated badge whose colour follows the id (the program ships no icon
// resources of its own).
QImage QnlQtIconImage(int iconId, int cx, int cy);

class CQtDrawContext : public CQNLDrawContext {
public:
    // Draws with the painter; the control's font is the one text uses until SelectFont.
    CQtDrawContext(QPainter& painter, const QFont& controlFont);

    void FillSolidRect(const CQNLRect& rect, COLORREF colour) override;
    void DrawPushFrame(const CQNLRect& rect, bool pushed) override;
    void SelectFont(const CQNLFont* font) override;
    void GetTextExtent(const std::string& text, int& cx, int& cy) override;
    void TextOut(int x, int y, const std::string& text, COLORREF colour) override;
    void DrawDisabledText(int x, int y, const std::string& text) override;
    void DrawCentredText(const CQNLRect& rect, const std::string& text, COLORREF colour) override;
    void DrawIcon(int x, int y, int iconId, int cx, int cy) override;
    void FrameRect(const CQNLRect& rect, COLORREF colour) override;
    void DrawFocusRect(const CQNLRect& rect) override;
    void Line(int x0, int y0, int x1, int y1, COLORREF colour) override;
    void SetPixel(int x, int y, COLORREF colour) override;
    void Ellipse(const CQNLRect& rect, COLORREF pen, COLORREF fill) override;

private:
    QPainter& m_Painter;
    QFont m_ControlFont;
};
