/*
 * Turns a labelled region of a crown into weighted drag records, moves the crown's vertices by
 * them and steps through stored copies of the crown. The code from SegmentOfTriangle goes to the
 * matching Build method, which measures each vertex against a border or fixed cloud through that
 * cloud's grid and appends the records that ApplyDeformation later reads. Records refer to
 * vertices by index, so the crown's point order must not change between building and applying
 * them. The functions keep no state of their own: the caller holds the history and its position
 * and has to pass the two together.
 */
#include "casting/crowns/CCastCrownFreeform.h"

#include <algorithm>
#include <cmath>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

namespace {

float Distance(const CQNLPt& p, const float* q)
{
    return std::sqrt((p.x - q[0]) * (p.x - q[0]) + (p.y - q[1]) * (p.y - q[1]) + (p.z - q[2]) * (p.z - q[2]));
}

// S(d / radius) of the cloud point nearest to p within the radius, 1 when there is none (or the
// cloud has no grid).
float Falloff(const CObjPtCloud& cloud, const CQNLPt& p, float radius)
{
    const CQNLCloudGrid* grid = cloud.GetGrid();
    // The weight runs from 0 on the cloud to 1 at the radius, so it meets the value for "none
    // found" without a jump.
    const CQNLPt* nearest = grid ? grid->FindNearestPoint(p.x, p.y, p.z, radius) : nullptr;
    if (!nearest)
        return 1.0f;
    const float q[3] = {nearest->x, nearest->y, nearest->z};
    return CCastCrownFreeform::SmoothStep(Distance(p, q) / radius);
}

// The cloud's box, average point distance and neighbour grid at three times that distance.
void PrepareGrid(CObjPtCloud& cloud)
{
    cloud.CalcBoundingBox();
    if (cloud.GetNumPoints() < 2) {
        // One point has no average distance: any cell holds it.
        if (cloud.GetNumPoints() == 1)
            cloud.UpdateGrid(1.0f);
        return;
    }
    // The floor keeps the cell size above zero when all points coincide.
    cloud.UpdateGrid(3.0f * std::max(cloud.GetAvgPointDistance(), 1e-3f));
}

void AddRecord(CObjPtCloud& records, const CQNLPt& p, int index, float weight)
{
    CQNLPt r = p;
    r.nx = weight;
    r.ny = 0;
    r.nz = 0;
    r.state = index;
    records.AddPoint(r);
}

} // namespace

float CCastCrownFreeform::SmoothStep(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return 3 * t * t - 2 * t * t * t;
}

int CCastCrownFreeform::SegmentOfTriangle(const CObjTriMesh& crown, int triangle, Mode mode)
{
    if (triangle < 0 || triangle >= crown.GetNumTriangles())
        return -1;
    if (mode == kComplete)
        return 0;
    // Starts with every bit set, and each corner removes the bits it lacks. Corners 0x60, 0x20 and
    // 0x20 leave 0x20, one cusp; three corners of 0x60 leave two bits and give -1.
    int common = ~0;
    for (int v : crown.m_Triangles[static_cast<size_t>(triangle)].v)
        common &= crown.m_Points[static_cast<size_t>(v)].state;
    const int first = mode == kCusps ? 0x20 : 0x800, last = mode == kCusps ? 0x400 : 0x4000;
    int found = -1, count = 0;
    for (int bit = first; bit <= last; bit <<= 1)
        if (common & bit) {
            found = bit;
            ++count;
        }
    if (count != 1)
        return -1;
    // Part bit 0x800 becomes code 2 and 0x4000 becomes 16, the form BuildPartRecords compares with
    // the vertex labels.
    return mode == kCusps ? found : found >> 10;
}

float CCastCrownFreeform::ExtractRegionBorder(const CObjTriMesh& crown, int region, int mask, const float* centre,
                                              CObjPtCloud& border)
{
    border.Clear();
    // The triangle flags are the selection; the source stays untouched.
    CObjTriMesh marked(crown);
    for (CQNLMeshTri& t : marked.m_Triangles) {
        bool inside = true;
        // A region bit outside the mask can never match, so such a region comes out empty.
        for (int v : t.v)
            inside = inside && (marked.m_Points[static_cast<size_t>(v)].state & mask & region) == region;
        t.flag = inside ? 0 : -1;
    }
    CObjTriMesh part;
    marked.CopyUnmarkedTo(&part);
    part.CalcBoundingBox();
    part.UpdateEdges();
    const CQNLMeshEdges* edges = part.GetEdges();
    // A vertex may belong to several open edges, for instance where two border loops touch; this
    // keeps it from being added twice.
    std::vector<char> taken(part.m_Points.size(), 0);
    for (int t = 0; t < part.GetNumTriangles() && edges; ++t)
        for (int k = 0; k < 3; ++k) {
            const int v = part.m_Triangles[static_cast<size_t>(t)].v[k];
            if (edges->GetNeighbourIndex(t, k) < 0 && !taken[static_cast<size_t>(v)]) {
                taken[static_cast<size_t>(v)] = 1;
                CQNLPt p = part.m_Points[static_cast<size_t>(v)];
                p.state = 0;
                border.AddPoint(p);
            }
        }
    PrepareGrid(border);
    if (border.m_Points.empty())
        return 0.0f;
    float nearest = 1e30f, farthest = 0;
    for (const CQNLPt& p : border.m_Points) {
        const float d = Distance(p, centre);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    // Half the side of a square of the same area: 16 square mm give a radius of 2 mm.
    const float radius = 0.5f * std::sqrt(static_cast<float>(CQNLMeshFunc().Area(&part)));
    CQNLPt& first = border.m_Points.front();
    first.nx = nearest;
    first.ny = farthest;
    first.nz = radius;
    return radius;
}

// centre only enters the distances noted in the local border cloud, so it has no effect on the
// weights. A vertex 1.25 mm from the border gets 0.5 S(0.5) = 0.25.
void CCastCrownFreeform::BuildCuspRecords(const CObjTriMesh& crown, int cusp, const float* centre,
                                          CObjPtCloud& records)
{
    CObjPtCloud border;
    ExtractRegionBorder(crown, cusp, kCuspMask, centre, border);
    for (int i = 0; i < crown.GetNumPoints(); ++i) {
        const CQNLPt& p = crown.m_Points[static_cast<size_t>(i)];
        if ((p.state & kCuspMask & cusp) == cusp)
            AddRecord(records, p, i, 0.5f * Falloff(border, p, kCuspFalloff));
    }
}

float CCastCrownFreeform::PartWeight(const CQNLPt& p, const CObjPtCloud& border, float falloff, const float* centre,
                                     float radius)
{
    const float b = Falloff(border, p, falloff);
    // The grab-point factor falls to 0 at the radius and stays there. With radius 2 and a distance
    // of 1, m is 0.5, and away from the border the weight is 0.5 x 1 x 0.5 = 0.25.
    const float m = radius > 0 ? std::max(0.0f, 1.0f - Distance(p, centre) / radius) : 1.0f;
    return SmoothStep(m) * b * 0.5f;
}

void CCastCrownFreeform::BuildPartRecords(const CObjTriMesh& crown, int part, const float* centre,
                                          CObjPtCloud& records)
{
    CObjPtCloud border;
    const float radius = ExtractRegionBorder(crown, part, kPartMask, centre, border);
    for (int i = 0; i < crown.GetNumPoints(); ++i) {
        const CQNLPt& p = crown.m_Points[static_cast<size_t>(i)];
        if ((p.state & kPartMask & part) == part)
            AddRecord(records, p, i, PartWeight(p, border, kPartFalloff, centre, radius));
    }
}

void CCastCrownFreeform::BuildCompleteRecords(const CObjTriMesh& crown, CObjPtCloud& fixed, CObjPtCloud& records)
{
    // An existing grid is used as it is, so whoever changes the cloud's points has to renew its
    // grid before this call.
    if (!fixed.GetGrid())
        PrepareGrid(fixed);
    for (int i = 0; i < crown.GetNumPoints(); ++i) {
        const CQNLPt& p = crown.m_Points[static_cast<size_t>(i)];
        if (p.state > 1)
            AddRecord(records, p, i, 0.5f * Falloff(fixed, p, kCompleteFalloff));
    }
}

void CCastCrownFreeform::ApplyDeformation(CObjTriMesh& crown, const CObjPtCloud& records, const float* displacement)
{
    const int n = crown.GetNumPoints();
    for (const CQNLPt& r : records.m_Points) {
        if (r.state < 0 || r.state >= n)
            continue;
        CQNLPt& p = crown.m_Points[static_cast<size_t>(r.state)];
        // displacement is the total since the drag began, not the step since the last call. Built
        // weights reach at most 0.5, so a displacement of 2 mm moves a vertex by no more than 1
        // mm.
        p.x = r.x + r.nx * displacement[0];
        p.y = r.y + r.nx * displacement[1];
        p.z = r.z + r.nx * displacement[2];
    }
    crown.DropDerivedData();
    crown.CalcNormals();
    crown.DeleteMeshGrid();
    crown.m_bCenterValid = false;
}

void CCastCrownFreeform::KeepLabelledTriangles(const CObjTriMesh& source, CObjTriMesh& out)
{
    out = source;
    for (CQNLMeshTri& t : out.m_Triangles) {
        bool labelled = false;
        for (int v : t.v)
            labelled = labelled || out.m_Points[static_cast<size_t>(v)].state > 1;
        t.flag = labelled ? 0 : -1;
    }
    out.DeleteMarkedTriangles();
}

// ---- Snapshot history -----------------------------------------------------------------------------

void CCastCrownFreeform::PushSnapshot(std::vector<CObjTriMesh>& history, int& position, const CObjTriMesh& crown)
{
    // With 5 snapshots and position 3, the last two go and the new one becomes the fourth. crown
    // must not be an element of history, as this line may destroy it.
    history.resize(static_cast<size_t>(std::clamp(position, 0, static_cast<int>(history.size()))));
    history.push_back(crown);
    position = static_cast<int>(history.size());
}

namespace {

void ShowSnapshot(const CObjTriMesh& snapshot, CObjTriMesh& crown)
{
    crown = snapshot;
    crown.CalcBoundingBox();
    crown.UpdateMeshGrid(crown.GetAverageEdgeLength());
    crown.m_bCenterValid = false;
}

} // namespace

bool CCastCrownFreeform::StepBack(const std::vector<CObjTriMesh>& history, int& position, CObjTriMesh& crown)
{
    if (!CanStepBack(history, position) || position > static_cast<int>(history.size()))
        return false;
    // The shown snapshot is position - 1, so the one before it is position - 2: from position 3
    // this shows snapshot 1 and leaves position 2.
    ShowSnapshot(history[static_cast<size_t>(position - 2)], crown);
    --position;
    return true;
}

bool CCastCrownFreeform::StepForward(const std::vector<CObjTriMesh>& history, int& position, CObjTriMesh& crown)
{
    // CanStepForward also accepts a negative position, which would then serve as an index below,
    // hence the second test.
    if (!CanStepForward(history, position) || position < 0)
        return false;
    ShowSnapshot(history[static_cast<size_t>(position)], crown);
    ++position;
    return true;
}
