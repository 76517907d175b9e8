// Where a shape starts and ends: the north pole of a crown mesh, the border samples and the
// mesh border, and how far every ring point still is from the border.
#include <algorithm>
#include <array>
#include <cmath>

#include "coping/CVorlo_Shaping.h"
#include "core/model/CQNLMeshTri.h"
#include "geometry/QnlVec3.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

float Distance(const float* a, const float* b)
{
    float d[3];
    Vec3Sub(a, b, d);
    return std::sqrt(Vec3Dot(d, d));
}

// Mean angle between the point's normal and the normals of its neighbourhood; -1 when fewer
// than five centroids make it up.
float BendingScore(const CQNLMathCore& math, const CQNLCloudGrid& grid, const CQNLPt& a, float radius)
{
    std::vector<CQNLPt*> near;
    grid.GetPointsInRadius(a.x, a.y, a.z, near, radius);
    if (near.size() < 5)
        return -1.0f;
    double sum = 0.0;
    for (const CQNLPt* b : near)
        sum += math.AngleBetween(&a.nx, &b->nx);
    return static_cast<float>(sum / static_cast<double>(near.size()));
}

// A margin line cut along the mesh has points wherever the cut crossed an edge, from a few
// hundredths of a millimetre apart to a few tenths. The rings are evened out along their
// length at every step, so a meridian cannot follow samples that crowd or thin out: where the
// samples lie far along the margin from their meridians, the fill-in ways to them shear
// sideways and the last rings cross. Samples whose longest spacing exceeds this times their
// mean spacing are therefore spread evenly along the line they give, as many as before.
// A given border that is the mesh's own border loop (the outer layer of a coping starts from
// the coping's border) is kept as given: its points are the mesh's border vertices, spaced as
// its border edges, and the rings end on that very border.
constexpr float kUnevenSpacing = 2.0f;

bool IsMeshBorder(const std::vector<CQNLPt>& samples, const std::vector<CQNLPt>& meshBorder)
{
    if (samples.size() != meshBorder.size())
        return false;
    using Key = std::array<float, 3>;
    auto keys = [](const std::vector<CQNLPt>& P) {
        std::vector<Key> k;
        k.reserve(P.size());
        for (const CQNLPt& p : P)
            k.push_back({p.x, p.y, p.z});
        std::sort(k.begin(), k.end());
        return k;
    };
    return keys(samples) == keys(meshBorder);
}

void EvenOutSamples(CObjPtCloud& samples, const CObjPtCloud& meshBorder)
{
    const std::vector<CQNLPt>& P = samples.m_Points;
    const size_t n = P.size();
    if (n < 3)
        return;
    float longest = 0.0f, sum = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const float d = Distance(&P[i].x, &P[(i + 1) % n].x);
        longest = std::max(longest, d);
        sum += d;
    }
    // The spacing first: only an uneven border is compared with the mesh's (two sorts).
    if (longest <= kUnevenSpacing * sum / static_cast<float>(n) || IsMeshBorder(P, meshBorder.m_Points))
        return;
    CObjPtCloud even;
    CQNLPtCloudFunc().ResampleByCount(&samples, &even, static_cast<int>(n));
    samples.m_Points.swap(even.m_Points);
}

} // namespace

int CVorlo_Shaping::FindNorthPole(CObjTriMesh* mesh, float* position, float D, const float* direction,
                                  int& triangle)
{
    const int nt = mesh->GetNumTriangles();
    if (nt == 0)
        return -1;
    CObjPtCloud centroids;
    centroids.m_Points.resize(nt);
    for (int t = 0; t < nt; ++t) {
        CQNLPt& p = centroids.m_Points[t];
        mesh->GetTriangleCenter(t, &p.x);
        p.nx = mesh->m_Triangles[t].nx;
        p.ny = mesh->m_Triangles[t].ny;
        p.nz = mesh->m_Triangles[t].nz;
        p.state = t;
    }
    centroids.CalcBoundingBox();
    centroids.UpdateGrid(3.0f * centroids.GetAvgPointDistance());
    const CQNLCloudGrid& grid = *centroids.GetGrid();

    if (direction) {
        mesh->UpdateMeshGrid(0.5f * mesh->GetAverageEdgeLength());
        std::vector<CQNLMeshTri*> tris;
        std::vector<int> codes;
        std::vector<float> pts;
        mesh->GetMeshGrid()->GetTrianglesOnClippedSegment(position, direction, tris, codes, pts);
        if (tris.size() == 2 && pts.size() >= 6) {
            const float* nearer = Distance(&pts[0], position) <= Distance(&pts[3], position) ? &pts[0] : &pts[3];
            std::copy(nearer, nearer + 3, position);
        }
    }

    float box[6];
    centroids.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float diagonal[3] = {box[1] - box[0], box[3] - box[2], box[5] - box[4]};
    const float radius = std::sqrt(Vec3Dot(diagonal, diagonal)) + Distance(position, &centroids.m_Points[0].x);
    const CQNLPt* c0 = grid.FindNearestPoint(position[0], position[1], position[2], radius);
    if (!c0)
        return -1;

    std::vector<CQNLPt*> near;
    grid.GetPointsInRadius(c0->x, c0->y, c0->z, near, 2.0f * D);
    const bool flat = std::all_of(near.begin(), near.end(), [&](const CQNLPt* q) { return Vec3Dot(&q->nx, &c0->nx) >= 0.25f; });
    const CQNLPt* pole = c0;
    if (!flat) {
        // Not flat around the nearest centroid (it sits on a cusp flank or an edge): the pole
        // goes to the centroid nearby whose neighbourhood bends least.
        std::vector<CQNLPt*> candidates;
        grid.GetPointsInRadius(c0->x, c0->y, c0->z, candidates, 4.0f * D);
        pole = nullptr;
        float best = 0.0f;
        for (const CQNLPt* a : candidates) {
            const float score = BendingScore(*m_pMath, grid, *a, 2.0f * D);
            if (score >= 0.0f && (!pole || score < best)) {
                pole = a;
                best = score;
            }
        }
        if (!pole)
            return -1;
    }
    position[0] = pole->x;
    position[1] = pole->y;
    position[2] = pole->z;
    triangle = pole->state;
    return 0;
}

int CVorlo_Shaping::SampleBorder(CObjTriMesh* mesh, const CObjPtCloud* border, int poleMode, CObjPtCloud* samples,
                                 CObjPtCloud* meshBorder, float D, int& count)
{
    mesh->UpdateEdges();
    CQNLMeshFunc meshFunc;
    if (meshFunc.GetLongestBorder(mesh, meshBorder) != 0)
        return -1;
    samples->Clear();
    if (border && border->GetNumPoints() > 1) {
        samples->m_Points.assign(border->m_Points.begin() + (poleMode != 0 ? 1 : 0), border->m_Points.end());
        EvenOutSamples(*samples, *meshBorder);
    } else {
        CQNLPtCloudFunc func;
        const float length = func.PolylineLength(meshBorder, 1);
        const float wanted = D > 0.0f ? std::floor(length / D) : 300.0f;
        const int n = static_cast<int>(std::clamp(wanted, 50.0f, 300.0f));
        func.ResampleByCount(meshBorder, samples, n);
    }
    samples->CalcBoundingBox();
    count = samples->GetNumPoints();
    return 0;
}

void CVorlo_Shaping::CalcBorderSteps(const CRing& ring, const CObjPtCloud* meshBorder, float D, std::vector<float>& steps,
                                     float& minDist, float& maxDist)
{
    const int n = ring.GetNumPoints();
    steps.assign(n, 0.0f);
    minDist = maxDist = 0.0f;
    CQNLPtCloudFunc func;
    for (int i = 0; i < n; ++i) {
        const float d = func.DistanceToPolyline(&ring.m_Points.m_Points[i].x, meshBorder, 1);
        steps[i] = d;
        if (i == 0 || d < minDist)
            minDist = d;
        if (i == 0 || d > maxDist)
            maxDist = d;
    }
    const float rings = std::max(1.0f, std::ceil(maxDist / D));
    for (float& s : steps)
        s /= rings;
}
