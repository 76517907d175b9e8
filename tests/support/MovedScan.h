#pragma once
// A scan and a copy of it moved by a known rigid motion (a turn about z through the scan's
// centre, then a shift), for the registration and inspection tests.

#include <cmath>

#include "objects/CObjTriMesh.h"

struct CKnownMotion {
    float degrees = 4.0f;
    float shift[3] = {0.8f, -0.5f, 0.3f};
    float centre[3] = {0, 0, 0};

    void Apply(const float* p, float* out) const
    {
        const float a = degrees * static_cast<float>(M_PI) / 180.0f, c = std::cos(a), s = std::sin(a);
        const float x = p[0] - centre[0], y = p[1] - centre[1];
        out[0] = centre[0] + c * x - s * y + shift[0];
        out[1] = centre[1] + s * x + c * y + shift[1];
        out[2] = p[2] + shift[2];
    }
};

// Fills moved with the scan's triangles and its points moved by the motion (about the scan's
// box centre, which the motion then holds); normals and box computed.
inline void MakeMovedCopy(CObjTriMesh& scan, CObjTriMesh& moved, CKnownMotion& motion)
{
    scan.CalcBoundingBox();
    float box[6];
    scan.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    motion.centre[0] = (box[0] + box[1]) / 2, motion.centre[1] = (box[2] + box[3]) / 2, motion.centre[2] = 0;
    moved.m_Triangles = scan.m_Triangles;
    moved.m_Points = scan.m_Points;
    for (CQNLPt& p : moved.m_Points) {
        const float in[3] = {p.x, p.y, p.z};
        float out[3];
        motion.Apply(in, out);
        p.x = out[0], p.y = out[1], p.z = out[2];
    }
    moved.DropDerivedData();
    moved.CalcNormals();
    moved.CalcBoundingBox();
}

// A triangle that has the vertex as a corner, or -1.
inline int TriangleOfVertex(const CObjTriMesh& mesh, int vertex)
{
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (mesh.m_Triangles[t].v[k] == vertex)
                return t;
    return -1;
}
