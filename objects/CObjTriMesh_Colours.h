#pragma once
// Per-vertex colour rules of the mesh drawing (used by CObjTriMesh_Draw*.cpp and their tests).
// Colours are OpenGL components 0..1. An object colour is a Windows colour reference (red in
// the low byte); a point colour is 0x00RRGGBB.

#include "core/model/CQNLPt.h"

struct CTriMeshColours {
    float object[3] = {0, 0, 0};
    // The point's own colour replaces the object colour as base (vertex-colour flag non-zero
    // and "Ignore Colors" off).
    bool pointBase = false;
    // "Ignore Undercut": the state colouring shows the base colour only.
    bool ignoreUndercut = false;

    static void FromColorRef(int ref, float* c)
    {
        c[0] = (ref & 0xFF) / 255.0f;
        c[1] = ((ref >> 8) & 0xFF) / 255.0f;
        c[2] = ((ref >> 16) & 0xFF) / 255.0f;
    }
    static void FromPointColour(int rgb, float* c)
    {
        c[0] = ((rgb >> 16) & 0xFF) / 255.0f;
        c[1] = ((rgb >> 8) & 0xFF) / 255.0f;
        c[2] = (rgb & 0xFF) / 255.0f;
    }
    static void Set(float* c, float r, float g, float b) { c[0] = r, c[1] = g, c[2] = b; }

    // Whether a mesh's own colours are its base colour. An undercut display (display flags 1 and
    // 5: the undercut depths green through yellow to red, block-out material violet) draws on
    // the object colour, so that its colours read alike on a scan whose file carries colours of
    // its own (tooth labels in green, red, violet); the own colours are back when the mesh is
    // drawn without the undercut display, or when "Ignore Undercut" switches it off.
    static bool OwnColoursAsBase(bool vertexColours, bool ignoreColors, unsigned char displayFlags, bool ignoreUndercut)
    {
        return vertexColours && !ignoreColors && (ignoreUndercut || (displayFlags != 1 && displayFlags != 5));
    }

    void Base(const CQNLPt& p, float* c) const
    {
        if (pointBase)
            FromPointColour(p.colour, c);
        else
            Set(c, object[0], object[1], object[2]);
    }
    // Green over yellow to red for states above 10 (thousandths of a millimetre).
    void State(const CQNLPt& p, float* c) const
    {
        if (p.state <= 10 || ignoreUndercut)
            return Base(p, c);
        const float x = p.state / 1000.0f;
        if (x <= 0.5f)
            Set(c, 2 * x, 1, 0);
        else if (x <= 1.0f)
            Set(c, 1, 1 - 2 * (x - 0.5f), 0);
        else
            Set(c, 1, 0, 0);
    }
    // Green over yellow to red within a quarter of the value range.
    void Quarter(float x, const CQNLPt& p, float* c) const
    {
        if (x <= 0.0001f)
            Base(p, c);
        else if (x <= 0.25f)
            Set(c, 4 * x, 1, 0);
        else if (x <= 0.5f)
            Set(c, 1, 1 - 4 * (x - 0.25f), 0);
        else
            Set(c, 1, 0, 0);
    }
    // Object colour at 0, over violet to red at 1000 and above.
    void Deviation(const CQNLPt& p, float* c) const
    {
        if (p.state == 0)
            Set(c, object[0], object[1], object[2]);
        else if (p.state >= 1000)
            Set(c, 1, 0, 0);
        else {
            const float e = p.state / 1000.0f;
            Set(c, 0.75f + 0.25f * e, 0.75f - 0.75f * e, 1 - e);
        }
    }
};
