#pragma once
// Model creation from scans: closing a jaw scan into a model. Function object without state of
// its own; callers construct it on their stack, call one operation and destroy it.
//
// So far it offers the wall strip, which the polyline connection (CQNLConnectPolylines) also
// uses; the base levelling and closing operations join it here.

#include "core/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;

class CQNLCreateModelNew : public CQNLBase {
public:
    CQNLCreateModelNew() = default;
    ~CQNLCreateModelNew() override = default;

    // Appends to the empty mesh the n points of the closed polyline (vertices 0 .. n-1), the
    // same points 0.5 lower in z (n .. 2n-1; zero normal, colour 0xC0C0C0, state 0) and for
    // each segment i, the closing one included, the triangles (top i+1, top i, bottom i) and
    // (top i+1, bottom i, bottom i+1); then its box, edges and normals. The strip's first open
    // half-edge lies on its top border, which runs against the polyline's direction.
    void BuildWallStrip(const CObjPtCloud* polyline, CObjTriMesh* strip);
};
