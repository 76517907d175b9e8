// The program's pictures, drawn in code.
#include "resources/QnlBitmaps.h"

#include <algorithm>
#include <cmath>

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
    default:
        return false;
    }
}
