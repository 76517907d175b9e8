#pragma once
// The three bitmap fonts of the views, rendered through Qt into OpenGL display lists of the
// current context: font 0 (the system's fixed font) at list base 1000, font 1 ("Courier New"
// bold, 24 pixels) at 1256 and font 2 ("Courier New" bold, 18 pixels, fixed pitch) at 1512;
// characters 0 to 254, one list each, drawn with glBitmap at the current raster position
// (origin on the base line, the raster position advances by the character width).

namespace QtBitmapFonts {
// Builds the lists in the current context unless they exist there already (the views share
// their lists). Needs a GUI application. False when no context is current.
bool Build();
} // namespace QtBitmapFonts
