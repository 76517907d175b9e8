// The cloud tools of CVeltTools: cylinder cut, weighted merge, sampling, border weights, grid
// normals, fake scan data and constrained smoothing.

#include <algorithm>
#include <cmath>

#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CQNLPixelArray.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "scanmodules/plenk/CPlenk_Tools.h"
#include "scanmodules/velt/CVeltTools.h"

namespace {

constexpr float kHalfPi = 1.57079632679f;

// The destination takes the source's scan id and average point distance and its box.
void FinishLike(CObjPtCloud* source, CObjPtCloud* destination)
{
    // Called after the last point is added, since the box is computed from the points then
    // present. The average distance is the source's, not measured again on the points that were
    // kept.
    destination->m_nScanId = source->m_nScanId;
    destination->m_fAvgPointDistance = source->GetAvgPointDistance();
    destination->CalcBoundingBox();
}

} // namespace

int CVeltTools::SegmentCloud(CObjPtCloud* source, CObjPtCloud* destination, float zb, float r)
{
    destination->m_Points.reserve(source->m_Points.size());
    // Comparing squares saves a root per point; the sign of r drops out, so -5 cuts like 5. A cut
    // that keeps nothing still returns 0.
    const float r2 = r * r;
    for (const CQNLPt& p : source->m_Points)
        if (p.x * p.x + p.y * p.y <= r2 && p.z - zb > 0.0f)
            destination->AddPoint(p);
    destination->m_bHasNormals = source->m_bHasNormals;
    FinishLike(source, destination);
    return 0;
}

int CVeltTools::MergeClouds(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* destination, float radius)
{
    // All points are copied into one cloud so that a single grid finds neighbours across scans and
    // the sources stay unchanged.
    CObjPtCloud all;
    for (const CObjPtCloud* cloud : clouds)
        all.m_Points.insert(all.m_Points.end(), cloud->m_Points.begin(), cloud->m_Points.end());
    destination->m_Points.reserve(200000);
    all.CalcBoundingBox();
    all.UpdateGrid(3.0f * all.GetAvgPointDistance());
    const CQNLCloudGrid* grid = all.GetGrid();
    // The index of a found point is its distance from this base, so all.m_Points must not grow or
    // be reordered from here on.
    const CQNLPt* base = all.m_Points.data();
    std::vector<unsigned char> visited(all.m_Points.size(), 0);
    std::vector<CQNLPt*> set;
    for (size_t j = 0; j < all.m_Points.size(); ++j) {
        // Being visited only stops a point from starting a set; it can still count in later ones.
        // With points at x = 0, 1 and 2 and radius 1.5, the first set is {0, 1}, then 2 starts {1,
        // 2}, so the middle point enters both means.
        if (visited[j])
            continue;
        const CQNLPt& p = all.m_Points[j];
        set.clear();
        grid->GetPointsInRadius(p.x, p.y, p.z, set, radius);
        for (const CQNLPt* q : set)
            visited[static_cast<size_t>(q - base)] = 1;
        CQNLPt mean;
        // A set without a mean adds no point, yet its members stay visited and start no set of
        // their own.
        if (CPlenk_MainOOC::WeightedMeanPoint(set, mean) == 0)
            destination->AddPoint(mean);
    }
    destination->m_bHasNormals = true;
    destination->CalcBoundingBox();
    // Clouds without positive weights merge into nothing: a failure, not an empty result.
    return destination->GetNumPoints() > 0 ? 0 : -1;
}

int CVeltTools::SampleByRadius(CObjPtCloud* source, CObjPtCloud* destination, float radius)
{
    CPlenk_Tools::SampleWithin(source, destination, radius, false);
    destination->m_bHasNormals = source->m_bHasNormals;
    return 0;
}

int CVeltTools::MarkBorderPoints(CObjPtCloud* source, CObjPtCloud* destination, int n)
{
    CQNLPixelArray pixels;
    if (!pixels.BuildFromCloud(source, true))
        return -1;
    destination->m_Points.reserve(source->m_Points.size());
    // The count includes the centre cell: n = 2 gives 25, so a point with 24 filled cells gets
    // weight 1.
    const int full = (2 * n + 1) * (2 * n + 1);
    std::vector<CQNLPt*> around;
    for (int row = 0; row < pixels.GetHeight(); ++row)
        for (int column = 0; column < pixels.GetWidth(); ++column) {
            const CQNLPt* p = pixels.GetCell(column, row);
            if (!p)
                continue;
            around.clear();
            pixels.GetNeighbours(around, column, row, n);
            CQNLPt copy = *p;
            copy.nx = static_cast<int>(around.size()) < full ? 1.0f : 100.0f;
            copy.ny = copy.nz = 0.0f;
            destination->AddPoint(copy);
        }
    FinishLike(source, destination);
    return 0;
}

int CVeltTools::CalcScanNormals(CObjPtCloud* source, CObjPtCloud* destination)
{
    // Normals and states are worked out on this copy, which leaves the source's own values
    // untouched.
    CObjPtCloud work;
    work.m_Points = source->m_Points;
    work.m_nScanId = source->m_nScanId;
    work.m_fAvgPointDistance = source->GetAvgPointDistance();
    CQNLPixelArray pixels;
    if (!pixels.BuildFromCloud(&work, true))
        return -1;
    // The weights must be saved before CalcNormals overwrites nx. The source is expected to come
    // from MarkBorderPoints; an ordinary normal with x = 0.7 would be truncated to weight 0.
    std::vector<int> weights(work.m_Points.size());
    for (size_t i = 0; i < work.m_Points.size(); ++i)
        weights[i] = static_cast<int>(work.m_Points[i].nx);
    if (pixels.CalcNormals() < 1)
        return -1;
    pixels.SmoothNormals(3.5f * work.m_fAvgPointDistance);
    destination->m_Points.reserve(work.m_Points.size());
    for (size_t i = 0; i < work.m_Points.size(); ++i) {
        // A negative state here marks a point without a normal, so it is tested before the saved
        // weight replaces it.
        if (work.m_Points[i].state < 0)
            continue;
        CQNLPt p = work.m_Points[i];
        p.state = weights[i];
        destination->AddPoint(p);
    }
    destination->m_bHasNormals = true;
    FinishLike(source, destination);
    return 0;
}

int CVeltTools::CalcFakeScanData(CObjPtCloud* source, CObjPtCloud* destination, float radius, const float* viewIn)
{
    float view[3] = {viewIn[0], viewIn[1], viewIn[2]};
    m_pMath->Normalize(view[0], view[1], view[2]);
    destination->m_Points.reserve(source->m_Points.size());
    source->CalcBoundingBox();
    source->UpdateGrid(3.0f * source->GetAvgPointDistance());
    for (int i = 0; i < source->GetNumPoints(); ++i) {
        float n[3];
        // Points without a plane fit are skipped, so destination indices need not match the
        // source's.
        if (source->CalcNormalAtPoint(i, radius, n) < 0)
            continue;
        // A fitted plane leaves the sign of its normal open; turning it towards the view keeps the
        // angle within 0 to 90 degrees.
        if (n[0] * view[0] + n[1] * view[1] + n[2] * view[2] < 0.0f)
            n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
        // The clamp absorbs rounding, so the confidence cannot leave 0 to 100.
        const float angle = std::clamp(m_pMath->AngleBetween(view, n), 0.0f, kHalfPi);
        const CQNLPt& s = source->m_Points[static_cast<size_t>(i)];
        CQNLPt p;
        p.x = s.x, p.y = s.y, p.z = s.z;
        p.nx = n[0], p.ny = n[1], p.nz = n[2];
        // The confidence falls linearly with the angle and is truncated: 60 degrees gives 33.3,
        // stored as 33.
        p.state = static_cast<int>((kHalfPi - angle) / kHalfPi * 100.0f);
        destination->AddPoint(p);
    }
    destination->m_bHasNormals = true;
    destination->CalcBoundingBox();
    return 0;
}

int CVeltTools::SmoothScanCloud(CObjPtCloud* source, CObjPtCloud* destination, float radius, int iterations,
                                float limit)
{
    return CPlenk_Tools::SmoothAlongNormals(source, destination, radius, iterations, limit, false) ? 0 : kQnlStopped;
}
