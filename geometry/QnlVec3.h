#pragma once
// Three-float vector arithmetic for the curve-on-mesh code (positions and normals stored as
// x, y, z floats in a row, as in CQNLPt and CQNLMeshTri), and the points that this code and the
// surface sampling produce.

#include "core/model/CQNLPt.h"

inline void Vec3Sub(const float* a, const float* b, float* out)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

inline float Vec3Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void Vec3Cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A produced point: position, normal (zero when null), default colour and the state (an edge
// id, triangle code or flag).
inline CQNLPt Vec3CurvePoint(const float* p, const float* n, int state)
{
    CQNLPt q{};
    q.x = p[0];
    q.y = p[1];
    q.z = p[2];
    if (n) {
        q.nx = n[0];
        q.ny = n[1];
        q.nz = n[2];
    }
    q.state = state;
    return q;
}
