#pragma once
// Construction elements made from a scan where the element tools are not at hand: the scan's
// triangles within a radius of a point (a plate) or of a segment (a bar), thickened into a closed
// slab of the thickness around that surface patch.
#include <cmath>
#include <vector>

#include "meshops/offset/CQNLOffsetParallel.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjTriMesh.h"

// Distance from p to the segment a-b.
inline float DistanceToSegment(const CQNLPt& p, const float* a, const float* b)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float w[3] = {p.x - a[0], p.y - a[1], p.z - a[2]};
    const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float t = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0.0f;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const float e[3] = {w[0] - t * d[0], w[1] - t * d[1], w[2] - t * d[2]};
    return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
}

// The element of the scan's surface within the radius of segment a-b (a plate when a = b): a
// closed slab of the thickness centred on that patch. 0, or -1 when the patch is empty or the
// offsets or their stitching fail.
inline int MakeScanElement(CObjTriMesh& scan, const float* a, const float* b, float radius, float thickness,
                           float resolution, CObjTriMesh& element)
{
    std::vector<CQNLMeshTri*> picked;
    for (CQNLMeshTri& t : scan.m_Triangles) {
        bool inside = true;
        for (int v : t.v)
            inside = inside && DistanceToSegment(scan.m_Points[static_cast<size_t>(v)], a, b) < radius;
        if (inside)
            picked.push_back(&t);
    }
    if (picked.empty())
        return -1;
    CObjTriMesh patch;
    scan.ExtractTriangles(picked, &patch);
    patch.CalcNormals();
    patch.CalcBoundingBox();
    // The two faces at +-thickness/2, each cut at the patch's rim, stitched into a closed slab.
    const std::vector<float> up(patch.m_Points.size(), thickness / 2), down(patch.m_Points.size(), -thickness / 2);
    CQNLOffsetParallel offsetter;
    offsetter.m_bSilent = 1;
    CObjTriMesh above, below;
    if (offsetter.Offset(&patch, &above, resolution, &up, -1.0f, 1.0f, 1, 1) != 0 ||
        offsetter.Offset(&patch, &below, resolution, &down, -1.0f, 1.0f, 1, 1) != 0)
        return -1;
    element.Clear();
    if (CQNLStitchMeshes().Stitch(&above, &below, &element, 1, 0.0f, 1) != 0)
        return -1;
    element.CalcNormals();
    element.CalcBoundingBox();
    return 0;
}
