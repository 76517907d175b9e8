/*
 * Draws the dialog layer's owner-drawn controls through a QPainter and turns the program's
 * bitmaps, icons and COLORREF colours into Qt images and colours. The free functions convert, and
 * the context's methods build on them, so a colour reaches the painter through QnlQtColor. The
 * painter's current font is the state shared between calls: SelectFont sets it, and measuring and
 * text drawing read it. Pens and brushes may stay set after a call, so a method that strokes or
 * fills a shape sets what it needs first.
 */
#include "platform/qt/CQtDrawContext.h"

#include <QFontMetrics>
#include <QString>

#include "resources/QnlBitmaps.h"

namespace {

QRect ToQRect(const CQNLRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Rows are stored bottom-up and rowBytes apart: with height 3, image row 0 is read from stored row
// 2. Pixels must have at least three bytes, in blue, green, red order; only four-byte pixels
// supply their own alpha, others become opaque.
QImage QnlQtBitmapImage(const CQNLBitmap& bitmap)
{
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    const int bytes = bitmap.bitsPerPixel / 8;
    for (int y = 0; y < bitmap.height; ++y) {
        // The cast comes before the multiplication, so the offset is computed in size_t and not in
        // int.
        const uint8_t* row = bitmap.pixels.data() + static_cast<size_t>(bitmap.height - 1 - y) * bitmap.rowBytes;
        for (int x = 0; x < bitmap.width; ++x) {
            const uint8_t* p = row + x * bytes;
            image.setPixel(x, y, qRgba(p[2], p[1], p[0], bytes == 4 ? p[3] : 255));
        }
    }
    return image;
}

QColor QnlQtColor(COLORREF colour)
{
    // Red sits in the low byte: 0x336699 gives red 0x99, green 0x66, blue 0x33.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QImage QnlQtIconImage(int iconId, int cx, int cy)
{
    CQNLBitmap bitmap;
    // An icon that does not load, or is empty, falls through to a drawn disc, so the caller still
    // gets an image of the requested size.
    if (QnlLoadBitmap(iconId, bitmap) && bitmap.width > 0 && bitmap.height > 0)
        return QnlQtBitmapImage(bitmap).scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage image(cx, cy, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hue depends only on the id, so an icon keeps its colour between paints: id 10 gives 470
    // % 360 = 110.
    const QColor colour = QColor::fromHsv((iconId * 47) % 360, 200, 200);
    painter.setPen(QPen(colour.darker(160), 1));
    painter.setBrush(colour);
    // The half-pixel inset keeps the one-pixel outline, which is centred on the path, inside the
    // image.
    painter.drawEllipse(QRectF(0.5, 0.5, cx - 1.0, cy - 1.0));
    return image;
}

CQtDrawContext::CQtDrawContext(QPainter& painter, const QFont& controlFont)
    : m_Painter(painter), m_ControlFont(controlFont)
{
    // Plain pixels in the colour asked for, as the program's controls draw text.
    m_ControlFont.setStyleStrategy(QFont::NoAntialias);
    m_Painter.setFont(m_ControlFont);
}

void CQtDrawContext::FillSolidRect(const CQNLRect& rect, COLORREF colour)
{
    m_Painter.fillRect(ToQRect(rect), QnlQtColor(colour));
}

void CQtDrawContext::DrawPushFrame(const CQNLRect& rect, bool pushed)
{
    // Raised: light top and left, dark bottom and right; pushed: the other way round.
    const QColor light = QnlQtColor(QnlGetSysColor(COLOR_3DHILIGHT));
    const QColor dark = QnlQtColor(QnlGetSysColor(COLOR_3DDKSHADOW));
    const QColor shadow = QnlQtColor(QnlGetSysColor(COLOR_BTNSHADOW));
    const QColor& topLeft = pushed ? dark : light;
    const QColor& bottomRight = pushed ? light : dark;
    // The right and bottom edges are exclusive: a rectangle from 0 to 10 has its last line at 9.
    const int l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    m_Painter.setPen(topLeft);
    m_Painter.drawLine(l, t, r, t);
    m_Painter.drawLine(l, t, l, b);
    m_Painter.setPen(bottomRight);
    // Drawn after the top and left lines, so the shared top-right and bottom-left corners take
    // this colour.
    m_Painter.drawLine(l, b, r, b);
    m_Painter.drawLine(r, t, r, b);
    m_Painter.setPen(shadow);
    if (pushed) {
        m_Painter.drawLine(l + 1, t + 1, r - 1, t + 1);
        m_Painter.drawLine(l + 1, t + 1, l + 1, b - 1);
    } else {
        m_Painter.drawLine(l + 1, b - 1, r - 1, b - 1);
        m_Painter.drawLine(r - 1, t + 1, r - 1, b - 1);
    }
}

// Starts from the control font each time, so nothing carries over from the font selected before;
// null restores the control font. An empty face or a height of zero or less keeps the control
// font's value.
void CQtDrawContext::SelectFont(const CQNLFont* font)
{
    if (!font) {
        m_Painter.setFont(m_ControlFont);
        return;
    }
    QFont f = m_ControlFont;
    if (!font->m_Face.empty())
        f.setFamily(Q(font->m_Face));
    if (font->m_nHeight > 0)
        f.setPixelSize(font->m_nHeight);
    f.setWeight(font->m_nWeight >= 600 ? QFont::Bold : QFont::Normal);
    m_Painter.setFont(f);
}

void CQtDrawContext::GetTextExtent(const std::string& text, int& cx, int& cy)
{
    // Measures with the font now in the painter, so SelectFont must come before this call.
    const QFontMetrics metrics(m_Painter.font());
    cx = metrics.horizontalAdvance(Q(text));
    cy = metrics.height();
}

void CQtDrawContext::TextOut(int x, int y, const std::string& text, COLORREF colour)
{
    m_Painter.setPen(QnlQtColor(colour));
    // Qt places text by its baseline while y is the top of the line: y 20 with an ascent of 11
    // draws at 31.
    m_Painter.drawText(QPoint(x, y + QFontMetrics(m_Painter.font()).ascent()), Q(text));
}

void CQtDrawContext::DrawDisabledText(int x, int y, const std::string& text)
{
    // Embossed: a light copy one pixel down and right under the grey text.
    TextOut(x + 1, y + 1, text, QnlGetSysColor(COLOR_3DHILIGHT));
    TextOut(x, y, text, QnlGetSysColor(COLOR_BTNSHADOW));
}

void CQtDrawContext::DrawCentredText(const CQNLRect& rect, const std::string& text, COLORREF colour)
{
    m_Painter.setPen(QnlQtColor(colour));
    m_Painter.drawText(ToQRect(rect), Qt::AlignCenter | Qt::TextSingleLine, Q(text));
}

void CQtDrawContext::DrawIcon(int x, int y, int iconId, int cx, int cy)
{
    if (cx > 0 && cy > 0)
        m_Painter.drawImage(QPoint(x, y), QnlQtIconImage(iconId, cx, cy));
}

void CQtDrawContext::FrameRect(const CQNLRect& rect, COLORREF colour)
{
    m_Painter.setPen(QnlQtColor(colour));
    m_Painter.setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the size passed, so a width of 10 is passed as 9.
    m_Painter.drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
}

void CQtDrawContext::DrawFocusRect(const CQNLRect& rect)
{
    m_Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    m_Painter.setBrush(Qt::NoBrush);
    m_Painter.drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
}

void CQtDrawContext::Line(int x0, int y0, int x1, int y1, COLORREF colour)
{
    // The end point is not drawn (as a GDI line).
    const int dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
    if (dx == 0 && dy == 0)
        return;
    m_Painter.setPen(QnlQtColor(colour));
    // Steps back one pixel on each axis that moves: (0,0) to (5,0) paints x 0 to 4.
    m_Painter.drawLine(x0, y0, x1 - dx, y1 - dy);
}

void CQtDrawContext::SetPixel(int x, int y, COLORREF colour)
{
    m_Painter.fillRect(x, y, 1, 1, QnlQtColor(colour));
}

void CQtDrawContext::Ellipse(const CQNLRect& rect, COLORREF pen, COLORREF fill)
{
    // Saving and restoring keeps the fill brush from leaking into later shapes.
    m_Painter.save();
    m_Painter.setPen(QnlQtColor(pen));
    m_Painter.setBrush(QnlQtColor(fill));
    m_Painter.drawEllipse(ToQRect(rect).adjusted(0, 0, -1, -1));
    m_Painter.restore();
}
