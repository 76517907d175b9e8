#pragma once
// The program's bitmap resources by id: the overlay picture of the views (491, 32 bits per
// pixel with alpha), the three pictures of the views' picture modes (395, 330, 371, 24 bits
// per pixel), the start-up picture with the program's name and version (489, 24 bits), the
// information picture of the parameter dialogs (206, 16 x 16, 32 bits with alpha), the
// colour scale of the undercut plot (227, 244 x 21, 24 bits) and the logo of the inspection
// report (470, 704 x 307, 24 bits).
// Pixels are stored as a device-independent bitmap holds them: bottom row first, BGR or BGRA
// bytes, each row padded to a multiple of four bytes.

#include <cstdint>
#include <vector>

struct CQNLBitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // 24 or 32
    int rowBytes = 0;
    std::vector<uint8_t> pixels;
};

// Fills the bitmap of the resource id; false (bitmap emptied) for an id the program has not.
bool QnlLoadBitmap(int id, CQNLBitmap& bitmap);
