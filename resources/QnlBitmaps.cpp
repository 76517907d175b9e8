// The program's pictures, drawn in code.
#include "resources/QnlBitmaps.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

void Allocate(CQNLBitmap& b, int width, int height, int bits)
{
    b.width = width;
    b.height = height;
    b.bitsPerPixel = bits;
    b.rowBytes = (width * bits / 8 + 3) & ~3;
    b.pixels.assign(static_cast<size_t>(b.rowBytes) * height, 0);
}

uint8_t* Pixel(CQNLBitmap& b, int x, int y)
{
    return &b.pixels[static_cast<size_t>(y) * b.rowBytes + static_cast<size_t>(x) * (b.bitsPerPixel / 8)];
}

// Overlay: a translucent rounded badge with three bars in the colours of the axis tripod.
void MakeOverlay(CQNLBitmap& b)
{
    Allocate(b, 96, 40, 32);
    const float r = 12.0f;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            const float cx = std::clamp(static_cast<float>(x) + 0.5f, r, b.width - r);
            const float cy = std::clamp(static_cast<float>(y) + 0.5f, r, b.height - r);
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d > r)
                continue;
            uint8_t* p = Pixel(b, x, y);
            p[0] = 0x60, p[1] = 0x48, p[2] = 0x30, p[3] = 0x90;
            const int bar = (x - 18) / 22;
            if (x >= 18 && bar < 3 && (x - 18) % 22 < 16 && y >= 10 && y < 10 + 8 * (bar + 1) - 2) {
                static const uint8_t colours[3][3] = {{0x40, 0x40, 0xFF}, {0x40, 0xFF, 0x40}, {0xFF, 0x40, 0x40}};
                std::copy(colours[bar], colours[bar] + 3, p);
                p[3] = 0xE0;
            }
        }
    }
}

// Picture modes: three 256 x 256 patterns (rings, checkerboard, diagonal bands).
void MakePicture(CQNLBitmap& b, int kind)
{
    Allocate(b, 256, 256, 24);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = Pixel(b, x, y);
            int v = 0;
            if (kind == 0)
                v = static_cast<int>(std::hypot(x - 127.5, y - 127.5)) / 16 % 2;
            else if (kind == 1)
                v = (x / 32 + y / 32) % 2;
            else
                v = (x + y) / 24 % 2;
            p[0] = static_cast<uint8_t>(v ? 0xE0 : 0x50);
            p[1] = static_cast<uint8_t>(v ? 0xC0 : 0x30 + x / 4);
            p[2] = static_cast<uint8_t>(v ? 0x90 : 0x20 + y / 4);
        }
    }
}

// Information picture: a blue disc with a white "i" (dot and stem), 16 x 16 with alpha, its
// rim smoothed over one pixel.
void MakeInformation(CQNLBitmap& b)
{
    Allocate(b, 16, 16, 32);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const float d = std::hypot(x + 0.5f - 8.0f, y + 0.5f - 8.0f);
            const float cover = std::clamp(7.5f - d, 0.0f, 1.0f);
            if (cover <= 0.0f)
                continue;
            // Rows counted from the top: the dot at rows 3-4, the stem at rows 6-12.
            const int row = b.height - 1 - y;
            const bool glyph = x >= 7 && x <= 8 && ((row >= 3 && row <= 4) || (row >= 6 && row <= 12));
            uint8_t* p = Pixel(b, x, y);
            p[0] = glyph ? 0xFF : 0xD0;
            p[1] = glyph ? 0xFF : 0x78;
            p[2] = glyph ? 0xFF : 0x20;
            p[3] = static_cast<uint8_t>(cover * 255.0f + 0.5f);
        }
}

// Glyphs of a 5 x 7 pixel font for the splash texts, one byte per row (bit 4 the left column).
struct CGlyph {
    char c;
    uint8_t rows[7];
};
const CGlyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};

// Draws text centred horizontally with its top at row top (counted from the picture's top),
// each font pixel scale x scale picture pixels; characters without a glyph stay blank.
void DrawText(CQNLBitmap& b, const char* text, int top, int scale, const uint8_t bgr[3])
{
    const int advance = 6 * scale;
    const int width = static_cast<int>(std::char_traits<char>::length(text)) * advance - scale;
    int left = (b.width - width) / 2;
    for (const char* c = text; *c; ++c, left += advance) {
        const CGlyph* glyph = std::find_if(std::begin(kGlyphs), std::end(kGlyphs), [c](const CGlyph& g) { return g.c == *c; });
        if (glyph == std::end(kGlyphs))
            continue;
        for (int row = 0; row < 7 * scale; ++row)
            for (int column = 0; column < 5 * scale; ++column)
                if (glyph->rows[row / scale] & (0x10 >> (column / scale))) {
                    uint8_t* p = Pixel(b, left + column, b.height - 1 - (top + row));
                    std::copy(bgr, bgr + 3, p);
                }
    }
}

// Splash: the program's name and version in white on a blue gradient with a light frame.
void MakeSplash(CQNLBitmap& b)
{
    Allocate(b, 420, 220, 24);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            uint8_t* p = Pixel(b, x, y);
            const bool frame = x < 4 || y < 4 || x >= b.width - 4 || y >= b.height - 4;
            p[0] = static_cast<uint8_t>(frame ? 0xE8 : 0x70 + y * 0x60 / b.height);
            p[1] = static_cast<uint8_t>(frame ? 0xD8 : 0x38 + y * 0x40 / b.height);
            p[2] = static_cast<uint8_t>(frame ? 0xC8 : 0x18 + y * 0x20 / b.height);
        }
    const uint8_t white[3] = {0xFF, 0xFF, 0xFF};
    const uint8_t pale[3] = {0xF0, 0xDC, 0xC8};
    DrawText(b, "MEROVAN CAD", 60, 5, white);
    DrawText(b, "VERSION 4.1", 140, 3, pale);
}

// Report logo: the program's name in dark blue on white above a band running from the
// comparison's blue through green to red.
void MakeReportLogo(CQNLBitmap& b)
{
    Allocate(b, 704, 307, 24);
    std::fill(b.pixels.begin(), b.pixels.end(), 0xFF);
    for (int y = 40; y < 90; ++y)
        for (int x = 40; x < b.width - 40; ++x) {
            const float t = static_cast<float>(x - 40) / static_cast<float>(b.width - 81);
            uint8_t* p = Pixel(b, x, y);
            p[0] = static_cast<uint8_t>(255.0f * std::clamp(1.0f - 2.0f * t, 0.0f, 1.0f));
            p[1] = static_cast<uint8_t>(255.0f * (1.0f - std::fabs(2.0f * t - 1.0f)));
            p[2] = static_cast<uint8_t>(255.0f * std::clamp(2.0f * t - 1.0f, 0.0f, 1.0f));
        }
    const uint8_t blue[3] = {0x70, 0x30, 0x10};
    DrawText(b, "MEROVAN CAD", 70, 9, blue);
}

// Colour scale of the undercut plot: green at the left through yellow in the middle to red at
// the right, with dark tick marks at every tenth along the bottom row.
void MakeColourScale(CQNLBitmap& b)
{
    Allocate(b, 244, 21, 24);
    for (int x = 0; x < b.width; ++x) {
        const double t = static_cast<double>(x) / (b.width - 1);
        const double red = t < 0.5 ? 2.0 * t : 1.0, green = t < 0.5 ? 1.0 : 2.0 * (1.0 - t);
        const bool tick = (x * 10) % (b.width - 1) < 10;
        for (int y = 0; y < b.height; ++y) {
            uint8_t* p = Pixel(b, x, y);
            const bool mark = tick && y < 4; // bottom rows (stored first)
            p[0] = 0;
            p[1] = static_cast<uint8_t>(mark ? 0 : 255.0 * green);
            p[2] = static_cast<uint8_t>(mark ? 0 : 255.0 * red);
        }
    }
}

} // namespace

bool QnlLoadBitmap(int id, CQNLBitmap& bitmap)
{
    bitmap = CQNLBitmap();
    switch (id) {
    case 491:
        MakeOverlay(bitmap);
        return true;
    case 395:
        MakePicture(bitmap, 0);
        return true;
    case 330:
        MakePicture(bitmap, 1);
        return true;
    case 371:
        MakePicture(bitmap, 2);
        return true;
    case 489:
        MakeSplash(bitmap);
        return true;
    case 206:
        MakeInformation(bitmap);
        return true;
    case 470:
        MakeReportLogo(bitmap);
        return true;
    case 227:
        MakeColourScale(bitmap);
        return true;
    default:
        return false;
    }
}
