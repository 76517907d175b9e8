/*
 * Renders the characters of three fonts into one-bit bitmaps with Qt and compiles each into an
 * OpenGL display list. Build asks Glyphs for each font; Glyphs renders it once through MakeFont
 * and RenderGlyph and keeps it for the life of the process, so a further context needs just its
 * lists made.
 */
#include "platform/qt/CQtBitmapFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <QStringDecoder>

#include <GL/gl.h>

#include <array>
#include <vector>

#include "core/services/COpenGLTextDraw.h"

namespace {
// One character as a glBitmap: rows bottom first, each row padded to whole bytes.
struct Glyph {
    int width = 0;
    int height = 0;
    int descent = 0;
    int advance = 0;
    // Empty for a control character; Build then passes a null bitmap with height 0.
    std::vector<unsigned char> bits;
};
using FontGlyphs = std::array<Glyph, 255>;

QFont MakeFont(int font)
{
    QFont f;
    if (font == 0) {
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPixelSize(13);
    } else {
        f = QFont("Courier New");
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
        f.setBold(true);
        f.setPixelSize(font == 1 ? 24 : 18);
    }
    // One-bit glyphs: no antialiasing.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The character of a byte of the program's texts (Windows-1252, as the original fonts showed
// them).
QChar CharOfByte(int code)
{
    static const QString table = [] {
        QByteArray bytes;
        for (int c = 0; c < 256; ++c)
            bytes.append(static_cast<char>(c));
        QStringDecoder decode("Windows-1252");
        QString text = decode.isValid() ? QString(decode(bytes)) : QString::fromLatin1(bytes);
        // A table of another length would break the lookup by byte, so Latin-1 steps in with one
        // character for each byte.
        return text.size() == 256 ? text : QString::fromLatin1(bytes);
    }();
    return table.at(code);
}

Glyph RenderGlyph(const QFont& font, int code)
{
    Glyph g;
    const QFontMetrics metrics(font);
    g.height = metrics.height();
    g.descent = metrics.descent();
    if (code < 32 || code == 127)
        return g; // control characters draw nothing and do not advance
    const QChar ch = CharOfByte(code);
    g.advance = metrics.horizontalAdvance(ch);
    // A zero-width character would otherwise give a null image that cannot be painted on.
    g.width = std::max(g.advance, 1);
    QImage image(g.width, g.height, QImage::Format_Grayscale8);
    image.fill(0);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(0, metrics.ascent(), QString(ch));
    }
    // Ten pixels need 2 bytes a row; pixel 9 is then bit 0x40 of the second byte.
    const int rowBytes = (g.width + 7) / 8;
    g.bits.assign(static_cast<size_t>(rowBytes) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        // glBitmap takes the bottom row first, while the image starts at the top.
        const uchar* line = image.constScanLine(g.height - 1 - y);
        for (int x = 0; x < g.width; ++x)
            if (line[x] >= 128)
                g.bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    return g;
}

const FontGlyphs& Glyphs(int font)
{
    static std::array<FontGlyphs, 3> fonts;
    static std::array<bool, 3> made{};
    if (!made[font]) {
        const QFont f = MakeFont(font);
        for (int code = 0; code < 255; ++code)
            fonts[font][code] = RenderGlyph(f, code);
        made[font] = true;
    }
    return fonts[font];
}
} // namespace

bool QtBitmapFonts::Build()
{
    if (!QOpenGLContext::currentContext())
        return false;
    const GLuint base = COpenGLTextDraw::kFontListBase;
    const GLuint stride = COpenGLTextDraw::kFontListStride;
    // The 'A' of the last font stands for the whole set, as the fonts are built in order.
    if (glIsList(base + 2 * stride + 'A'))
        return true; // built already in this context's share group
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The rows are padded to whole bytes; the default alignment of 4 would make OpenGL skip bytes
    // between them. The earlier value is put back after the loop.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int font = 0; font < 3; ++font) {
        const FontGlyphs& glyphs = Glyphs(font);
        for (int code = 0; code < 255; ++code) {
            const Glyph& g = glyphs[code];
            glNewList(base + stride * font + code, GL_COMPILE);
            // The descent as y origin puts the base line at the raster position.
            glBitmap(g.width, g.bits.empty() ? 0 : g.height, 0.0f, static_cast<GLfloat>(g.descent),
                     static_cast<GLfloat>(g.advance), 0.0f, g.bits.empty() ? nullptr : g.bits.data());
            glEndList();
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return true;
}
