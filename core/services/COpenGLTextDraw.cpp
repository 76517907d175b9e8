/*
 * Draws text as one batch of display lists, saving and restoring the caller's list base around it.
 */
#include "core/services/COpenGLTextDraw.h"

#include <GL/gl.h>

void COpenGLTextDraw::DrawString(const std::string& text, int font)
{
    if (font < 0 || font > 2 || text.empty())
        return;
    glPushAttrib(GL_LIST_BIT);
    glListBase(kFontListBase + kFontListStride * static_cast<unsigned>(font));
    // Byte 65 in font 1 calls list 1256 + 65 = 1321.
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    glPopAttrib();
}
