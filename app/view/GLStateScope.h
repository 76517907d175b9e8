#pragma once
// Keeps the OpenGL state of a drawing that is not the view's own (a tool's overlay or scene
// drawing): every server attribute (enables, materials and colour material, lights and light
// model, blending, depth, lines and points, current colour) and every client attribute is saved
// when the scope opens and put back when it closes, so that no tool's drawing leaves state that
// the next object's drawing inherits (a front material left at a tool's last vertex colour tints
// every model drawn after it).

#include <GL/gl.h>

class CGLStateScope {
public:
    CGLStateScope()
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    }
    ~CGLStateScope()
    {
        glPopClientAttrib();
        glPopAttrib();
    }
    CGLStateScope(const CGLStateScope&) = delete;
    CGLStateScope& operator=(const CGLStateScope&) = delete;
};
