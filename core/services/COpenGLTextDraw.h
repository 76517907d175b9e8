#pragma once
// Bitmap-font text in the current OpenGL context. The view compiles three fonts as display
// lists, one list per character code, at list bases 1000, 1256 and 1512; drawing a text calls
// the lists of its bytes at the current raster position.

#include <string>

class COpenGLTextDraw {
public:
    static constexpr unsigned kFontListBase = 1000;
    static constexpr unsigned kFontListStride = 256;

    // Draws text with font 0, 1 or 2 at the current raster position.
    static void DrawString(const std::string& text, int font);
};
