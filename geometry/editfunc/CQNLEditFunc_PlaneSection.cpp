// Plane sections of point sets without a surface: point lists, indexed clouds and triangle
// clouds. A point list or indexed cloud has no edges to cut, so the candidates near the plane
// are paired across it with their nearest neighbour on the other side, and the line between
// each pair meets the plane in one section point.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <cmath>
#include <vector>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPointCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"

namespace {

// Side marks of the candidates: -1 / +1 by the sign of s, -2 / +2 once taken as a partner.
bool IsUnpaired(int mark)
{
    // A candidate marked -2 or 2 has already given its section point as a partner and must not
    // start a search of its own.
    return mark == -1 || mark == 1;
}

bool OppositeSides(int candidate, int other)
{
    // Only the sign counts, so a taken partner can be chosen again: -1 against 2 is still a match.
    // Several candidates may thus share one neighbour.
    return candidate < 0 ? other > 0 : other < 0;
}

// The value is positive on the side the normal points away from: with P at the origin and n = (0,
// 0, 1), a point at z = 2 gives -2. It isn't divided by the length of n, so it equals a distance
// only for a unit normal.
float SignedValue(const float* P, const float* n, float x, float y, float z)
{
    return (P[0] - x) * n[0] + (P[1] - y) * n[1] + (P[2] - z) * n[2];
}

// The point where the segment a-b meets the plane; a and b lie strictly on opposite sides.
void Crossing(const float* P, const float* n, const float* a, const float* b, float* out)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // The length of n cancels out here. With P at the origin, n = (0, 0, 1), a at z = -1 and b at
    // z = 3, the value of a is 1 and d·n is 4, so t is 0.25 and the result lies at z = 0. Opposite
    // sides keep the divisor from being zero.
    const float t = SignedValue(P, n, a[0], a[1], a[2]) / (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]);
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] + t * d[k];
}

CQNLPt FreshRecord(const float* p)
{
    // Only the position is set, so section points don't inherit the state or other fields of a
    // source record.
    CQNLPt r;
    r.x = p[0], r.y = p[1], r.z = p[2];
    return r;
}

// A candidate of an indexed cloud with its side mark.
struct CMarkedPoint : CQNLPoint {
    // The mark travels with the point itself, so it can be read back from a plain CQNLPoint
    // pointer by a downcast.
    CMarkedPoint(float px, float py, float pz, int m) : CQNLPoint(px, py, pz), mark(m) {}
    int mark;
};

int ResultCode(int numPoints)
{
    return numPoints > 0 ? 1 : 0;
}

} // namespace

int CQNLEditFunc::PlaneSection(const CObjPtCloud* source, CObjPtCloud* output, const float* planePoint,
                               const float* planeNormal, float distance)
{
    CObjPtCloud candidates;
    for (const CQNLPt& x : source->m_Points) {
        const float s = SignedValue(planePoint, planeNormal, x.x, x.y, x.z);
        // The limit is exclusive, and the negated form also skips a point whose value is not a
        // number.
        if (!(std::fabs(s) < distance))
            continue;
        const float p[3] = {x.x, x.y, x.z};
        CQNLPt record = FreshRecord(p);
        // A point exactly on the plane is its own section point. It must not become a candidate,
        // because a zero mark would belong to neither side.
        if (s == 0.0f) {
            output->AddPoint(record);
            continue;
        }
        record.state = s < 0.0f ? -1 : 1;
        candidates.AddPoint(record);
    }
    candidates.CalcBoundingBox();
    // With nothing near the plane the call ends before any grid is built, and the output keeps its
    // bounding box.
    if (candidates.GetNumPoints() == 0 && output->GetNumPoints() == 0)
        return 0;
    if (candidates.GetNumPoints() > 0) {
        // The grid is built after the last candidate is added. Nothing is added during the pairing
        // loop, which changes only states, so the grid and the reference to point i stay valid.
        candidates.UpdateGrid(3.0f * candidates.GetAvgPointDistance());
        for (int i = 0; i < candidates.GetNumPoints(); ++i) {
            // Both points of a pair lie closer than distance to the plane, so two facing each
            // other are less than twice that apart: with distance 0.5, values 0.4 and -0.4 are 0.8
            // apart, within the radius of 1.
            float partner[3];
            if (FindCrossingPartner(&candidates, i, 2.0f * distance, partner) != 1)
                continue;
            const CQNLPt& a = candidates.m_Points[i];
            const float pa[3] = {a.x, a.y, a.z};
            float crossing[3];
            Crossing(planePoint, planeNormal, pa, partner, crossing);
            output->AddPoint(FreshRecord(crossing));
        }
    }
    output->CalcBoundingBox();
    return ResultCode(output->GetNumPoints());
}

// Returns 1 with the partner's position, or -1 with position left untouched. The pairing is
// greedy, so the result depends on the order in which candidates are visited.
int CQNLEditFunc::FindCrossingPartner(CObjPtCloud* marked, int candidate, float radius, float* position)
{
    CQNLPt& a = marked->m_Points[candidate];
    if (!IsUnpaired(a.state))
        return -1;
    std::vector<CQNLPt*> near;
    marked->GetGrid()->GetPointsInRadius(a.x, a.y, a.z, near, radius);
    CQNLPt* best = nullptr;
    float bestDist2 = 0.0f;
    for (CQNLPt* b : near) {
        // This also skips the candidate itself, which the radius search may return, since it lies
        // on its own side.
        if (!OppositeSides(a.state, b->state))
            continue;
        const float d2 = (b->x - a.x) * (b->x - a.x) + (b->y - a.y) * (b->y - a.y) + (b->z - a.z) * (b->z - a.z);
        if (!best || d2 < bestDist2)
            best = b, bestDist2 = d2;
    }
    if (!best)
        return -1;
    // Marking the partner keeps a pair from giving its point twice: if candidate 0 takes candidate
    // 1, the later search for 1 stops at once. The sign is kept so that side tests still work.
    best->state = best->state < 0 ? -2 : 2;
    position[0] = best->x, position[1] = best->y, position[2] = best->z;
    return 1;
}

int CQNLEditFunc::PlaneSectionPointCloud(const CObjPointCloud* source, CObjPointCloud* output,
                                         const float* planePoint, const float* planeNormal, float distance)
{
    // The candidates are kept here; the temporary cloud only refers to them.
    std::vector<CMarkedPoint> records;
    for (const CQNLPoint* x : source->m_Points) {
        const float s = SignedValue(planePoint, planeNormal, x->x, x->y, x->z);
        if (!(std::fabs(s) < distance))
            continue;
        if (s == 0.0f)
            output->AddPoint(x->x, x->y, x->z);
        else
            records.emplace_back(x->x, x->y, x->z, s < 0.0f ? -1 : 1);
    }
    // Declared after records, so it is destroyed first and never refers to points that are gone.
    CObjPointCloud candidates(0, false);
    candidates.m_Points.reserve(records.size());
    // Addresses are taken only now that records is complete, because an earlier emplace_back could
    // have moved the elements.
    for (CMarkedPoint& r : records)
        candidates.AddPointRef(&r);
    candidates.CalcBoundingBox();
    if (records.empty() && output->GetNumPoints() == 0)
        return 0;
    if (!records.empty()) {
        CObjPointCloudGrid* grid = candidates.GetGrid(0.0f);
        for (int i = 0; i < candidates.GetNumPoints(); ++i) {
            float partner[3];
            if (FindCrossingPartnerRef(&candidates, grid, i, 2.0f * distance, partner) != 1)
                continue;
            const CQNLPoint* a = candidates.m_Points[i];
            const float pa[3] = {a->x, a->y, a->z};
            float crossing[3];
            // The candidate's own position is unchanged by the search, and partner lies on the
            // other side, as Crossing requires.
            Crossing(planePoint, planeNormal, pa, partner, crossing);
            output->AddPoint(crossing[0], crossing[1], crossing[2]);
        }
    }
    output->CalcBoundingBox();
    return ResultCode(output->GetNumPoints());
}

int CQNLEditFunc::FindCrossingPartnerRef(CObjPointCloud* marked, CObjPointCloudGrid* grid, int candidate,
                                         float radius, float* position)
{
    // Every point of the temporary cloud of PlaneSectionPointCloud is a marked candidate.
    auto* a = static_cast<CMarkedPoint*>(marked->m_Points[candidate]);
    if (!IsUnpaired(a->mark))
        return -1;
    CObjPointCloud near(0, false);
    // The marks work only if near receives the stored pointers and not copies: the downcast below
    // needs real CMarkedPoint objects, and the new mark must reach the record.
    grid->GetPointsInRadius(a, &near, radius);
    CMarkedPoint* best = nullptr;
    float bestDist2 = 0.0f;
    for (CQNLPoint* p : near.m_Points) {
        auto* b = static_cast<CMarkedPoint*>(p);
        if (!OppositeSides(a->mark, b->mark))
            continue;
        const float d2 = (b->x - a->x) * (b->x - a->x) + (b->y - a->y) * (b->y - a->y) + (b->z - a->z) * (b->z - a->z);
        // The strict comparison keeps the first of several equally near points.
        if (!best || d2 < bestDist2)
            best = b, bestDist2 = d2;
    }
    if (!best)
        return -1;
    best->mark = best->mark < 0 ? -2 : 2;
    position[0] = best->x, position[1] = best->y, position[2] = best->z;
    return 1;
}

int CQNLEditFunc::PlaneSectionTriangCloud(const CObjTriangCloud* source, CObjPointCloud* output,
                                          const float* planePoint, const float* planeNormal)
{
    auto cut = [&](const CSTLDuplexPoint* from, const CSTLDuplexPoint* to, float sFrom, float sTo) {
        // Both ends must lie strictly off the plane, so an edge that touches it with an end or
        // lies in it adds nothing. This also keeps the divisor in Crossing from being zero.
        if (!((sFrom < 0.0f && sTo > 0.0f) || (sFrom > 0.0f && sTo < 0.0f)))
            return;
        const float a[3] = {from->x, from->y, from->z}, b[3] = {to->x, to->y, to->z};
        float crossing[3];
        Crossing(planePoint, planeNormal, a, b, crossing);
        output->AddPoint(crossing[0], crossing[1], crossing[2]);
    };
    // Triangles are handled one by one, so an edge shared by two of them is cut twice. With values
    // A = -1, B = 1 and C = 2, the edges B-A and C-A each give a point and C-B gives none.
    for (int i = 0; i < source->GetNumTriangles(); ++i) {
        const CSTLDuplexTriangle* t = source->GetTriangle(i);
        const CSTLDuplexPoint *A = t->GetPoint0(), *B = t->GetPoint1(), *C = t->GetPoint2();
        const float sA = SignedValue(planePoint, planeNormal, A->x, A->y, A->z);
        const float sB = SignedValue(planePoint, planeNormal, B->x, B->y, B->z);
        const float sC = SignedValue(planePoint, planeNormal, C->x, C->y, C->z);
        // Edge order A-B, C-A, C-B, each measured from its second-named end.
        cut(B, A, sB, sA);
        cut(C, A, sC, sA);
        cut(C, B, sC, sB);
    }
    output->CalcBoundingBox();
    return ResultCode(output->GetNumPoints());
}
