#pragma once
// Construction elements made from a scan where the element tools are not at hand: the scan's
// triangles within a radius of a point (a plate) or of a segment (a bar), thickened into a closed
// slab of the thickness around that surface patch; and whole frameworks of them given as tables
// of places on the scan.
#include <cmath>
#include <memory>
#include <string>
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

// The mesh vertex nearest to the point.
inline const CQNLPt& NearestVertex(const CObjTriMesh& mesh, const float* at)
{
    const CQNLPt* best = &mesh.m_Points.front();
    float bestD = 1e30f;
    for (const CQNLPt& p : mesh.m_Points) {
        const float d = (p.x - at[0]) * (p.x - at[0]) + (p.y - at[1]) * (p.y - at[1]) + (p.z - at[2]) * (p.z - at[2]);
        if (d < bestD) {
            bestD = d;
            best = &p;
        }
    }
    return *best;
}

// The scan vertex nearest to the top of the scan's box at the fractions fx, fy of its x and y
// extents (0.5, 0.5: over the middle of the arch).
inline void ScanPlace(CObjTriMesh& scan, float fx, float fy, float* point)
{
    float x0, x1, y0, y1, z0, z1;
    scan.CalcBoundingBox();
    scan.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    const float at[3] = {x0 + fx * (x1 - x0), y0 + fy * (y1 - y0), z1};
    const CQNLPt& p = NearestVertex(scan, at);
    point[0] = p.x;
    point[1] = p.y;
    point[2] = p.z;
}

// One element of a framework made from a scan: the surface within the radius of the segment
// between two places (a plate where they are equal; places as for ScanPlace), thickened. Extras
// (retention offsets, cement gaps) are subtracted by a merge rather than united.
struct ScanElementPlan {
    float from[2], to[2];
    float radius, thickness, resolution;
    const char* name;
    bool extra;
};

// The elements of the plans in their order; false when one of them cannot be made.
inline bool MakeScanElements(CObjTriMesh& scan, const std::vector<ScanElementPlan>& plans,
                             std::vector<std::unique_ptr<CObjTriMesh>>& elements)
{
    for (const ScanElementPlan& plan : plans) {
        float a[3], b[3];
        ScanPlace(scan, plan.from[0], plan.from[1], a);
        ScanPlace(scan, plan.to[0], plan.to[1], b);
        auto element = std::make_unique<CObjTriMesh>();
        if (MakeScanElement(scan, a, b, plan.radius, plan.thickness, plan.resolution, *element) != 0)
            return false;
        element->SetName(plan.name);
        elements.push_back(std::move(element));
    }
    return true;
}

// The small framework of the finishing tests on a 16 k-triangle arch: a plate over the middle,
// bars from there to 0.3 and 0.7 of the arch's width, and a retention offset under the plate.
inline const std::vector<ScanElementPlan>& SmallScanFramework()
{
    static const std::vector<ScanElementPlan> plans = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, 6.0f, 0.5f, 0.2f, "Upper Base", false},
        {{0.5f, 0.5f}, {0.3f, 0.5f}, 1.5f, 0.5f, 0.2f, "Connector", false},
        {{0.5f, 0.5f}, {0.7f, 0.5f}, 1.5f, 0.5f, 0.2f, "Connector", false},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, 2.0f, 0.8f, 0.2f, "RetentionOffset", true},
    };
    return plans;
}
