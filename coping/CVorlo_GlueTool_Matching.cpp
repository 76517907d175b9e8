// The bridge tool's point and curve matching: nearest points, curve choice, bridge places
// between border loops, corner triangles, short-curve removal and the in-plane curve offset.
#include <algorithm>
#include <cmath>

#include "coping/CVorlo_GlueTool.h"
#include "coping/FindNearestCloudPoint.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Widest angle between a bridge triangle and the border triangle it starts from (120 degrees).
constexpr float kMaxBridgeAngle = 2.0943952f;

// The mesh vertex a corner code names, or -1.
int CornerVertex(const CObjTriMesh* mesh, int code)
{
    // A corner code is 3 * triangle + corner: 100 names corner 1 of triangle 33 and is valid only
    // if the mesh has at least 34 triangles.
    if (code < 0 || code / 3 >= mesh->GetNumTriangles())
        return -1;
    return mesh->m_Triangles[static_cast<size_t>(code / 3)].v[code % 3];
}

} // namespace

float CVorlo_GlueTool::FindNearestCloudPoint(const CQNLPt* point, const CObjPtCloud* cloud, int& index) const
{
    // The leading :: is needed to reach the free function, as the member of the same name would
    // otherwise hide it.
    return ::FindNearestCloudPoint(&point->x, cloud, index);
}

float CVorlo_GlueTool::MeanNearestDistance(const CObjPtCloud* polyline, const CObjPtCloud* cloud) const
{
    // An empty polyline has no mean (the sum would be divided by 0), an empty cloud no distance.
    if (polyline->GetNumPoints() == 0 || cloud->GetNumPoints() == 0)
        return -1.0f;
    // Summed in double so that rounding does not build up over long curves.
    double sum = 0.0;
    int index = -1;
    for (const CQNLPt& p : polyline->m_Points)
        sum += FindNearestCloudPoint(&p, cloud, index);
    return static_cast<float>(sum / polyline->GetNumPoints());
}

// Picks the longest and second longest curve. With lengths 12, 0 and 30, first is 2 and second is
// 0. If only one curve has a length above 0, second stays -1 while the function still returns 0,
// so callers have to check it.
int CVorlo_GlueTool::ChooseValidCurves(const std::vector<CObjPtCloud*>& curves, int& first, int& second) const
{
    first = second = -1;
    if (curves.empty())
        return -1;
    CQNLPtCloudFunc cloudFunc;
    std::vector<float> lengths;
    for (const CObjPtCloud* curve : curves)
        lengths.push_back(cloudFunc.PolylineLength(curve, 1));
    const auto longest = [&](int skip) {
        int best = -1;
        for (int i = 0; i < static_cast<int>(lengths.size()); ++i)
            if (i != skip && lengths[static_cast<size_t>(i)] > 0.0f &&
                (best < 0 || lengths[static_cast<size_t>(i)] > lengths[static_cast<size_t>(best)]))
                best = i;
        return best;
    };
    first = longest(-1);
    if (first < 0)
        return -1;
    m_pMonitor->Log("pre=NULL || pos=NULL => 2 valid curves\n");
    second = longest(first);
    return 0;
}

// Tests whether the edge from point a to the next one on loop A can carry a bridge to loop B. The
// cost and the two B indices only count if the result is true, since i1 and i2 are also written on
// some refusals.
bool CVorlo_GlueTool::BridgeCandidate(const CObjTriMesh* mesh, const CObjPtCloud* loopA, const CObjPtCloud* loopB,
                                      int a, float& cost, int& i1, int& i2) const
{
    const int n = loopA->GetNumPoints(), b = loopB->GetNumPoints();
    const int g = (a + 1) % n;
    const CQNLPt& Pa = loopA->m_Points[static_cast<size_t>(a)];
    const CQNLPt& Pg = loopA->m_Points[static_cast<size_t>(g)];
    // The state of a border point is a corner code, and its triangle supplies the normal the
    // bridge is compared with.
    const int triangle = Pa.state / 3;
    if (Pa.state < 0 || triangle >= mesh->GetNumTriangles())
        return false;
    const CQNLMeshTri& t = mesh->m_Triangles[static_cast<size_t>(triangle)];
    const float reference[3] = {t.nx, t.ny, t.nz};
    // Both A points look for their nearest B point. On a loop of 50, i1 = 0 and i2 = 49 pass the
    // next test, since (0 - 49 + 50) % 50 is 1; two A points sharing one nearest B point give 0
    // and are refused.
    const float d1 = FindNearestCloudPoint(&Pa, loopB, i1);
    const float d2 = FindNearestCloudPoint(&Pg, loopB, i2);
    // The nearest B points of two consecutive A points follow each other backwards along B.
    if ((i1 - i2 + b) % b != 1)
        return false;
    float normal[3];
    // The corners are taken in the same order as in the triangle added later, so the angle also
    // rejects a bridge that would fold back over the surface.
    mesh->CalcNormal(&Pg.x, &Pa.x, &loopB->m_Points[static_cast<size_t>(i2)].x, normal);
    if (m_pMath->AngleBetween(normal, reference) > kMaxBridgeAngle)
        return false;
    // The longer of the two sides counts, so a place with one short and one long side does not
    // win.
    cost = std::max(d1, d2);
    return true;
}

// Adds the cheapest bridge and, if there is one, a second on the opposite side. Returns 0 with a
// single bridge too, and -1 only if none is found. The corners point into both loops, which must
// outlive them unchanged.
int CVorlo_GlueTool::FindBridgeQuads(CObjTriMesh* mesh, CObjPtCloud* loopA, CObjPtCloud* loopB,
                                     std::vector<CQNLPt*>& corners) const
{
    const int n = loopA->GetNumPoints();
    if (n == 0 || loopB->GetNumPoints() == 0)
        return -1;
    struct Place {
        int a = -1, i1 = -1, i2 = -1;
        float cost = 0.0f;
    };
    // Walks count places from start round the loop. On equal cost the earlier place stays.
    const auto search = [&](int start, int count) {
        Place best;
        for (int step = 0; step < count; ++step) {
            Place candidate;
            candidate.a = (start + step) % n;
            if (BridgeCandidate(mesh, loopA, loopB, candidate.a, candidate.cost, candidate.i1, candidate.i2) &&
                (best.a < 0 || candidate.cost < best.cost))
                best = candidate;
        }
        return best;
    };
    const auto append = [&](const Place& place) {
        CQNLPt* Pa = &loopA->m_Points[static_cast<size_t>(place.a)];
        CQNLPt* Pg = &loopA->m_Points[static_cast<size_t>((place.a + 1) % n)];
        CQNLPt* B1 = &loopB->m_Points[static_cast<size_t>(place.i1)];
        CQNLPt* B2 = &loopB->m_Points[static_cast<size_t>(place.i2)];
        // Two triangles make the quad. Both contain the diagonal from Pa to B2, in opposite
        // directions, so they face the same way.
        corners.insert(corners.end(), {Pa, B1, B2, Pg, Pa, B2});
    };
    const Place first = search(0, n);
    if (first.a < 0)
        return -1;
    append(first);
    if (n / 2 == 0)
        return 0;
    // The search covers the half loop facing the first bridge and leaves a quarter free on either
    // side. With 100 points and a first bridge at 10 it runs from 35 to 84, with the opposite
    // point 60 in the middle.
    const Place opposite = search(first.a + n / 4, n / 2);
    if (opposite.a >= 0)
        append(opposite);
    return 0;
}

// Looks up the vertex behind each corner code and adds nothing if one of them names no vertex. The
// triangle has to be in the mesh before its normal is computed, because that goes by triangle
// index.
void CVorlo_GlueTool::AddCornerTriangle(CObjTriMesh* mesh, const CQNLPt* P, const CQNLPt* Q, const CQNLPt* R) const
{
    CQNLMeshTri t;
    const CQNLPt* corners[3] = {P, Q, R};
    for (int k = 0; k < 3; ++k) {
        t.v[k] = CornerVertex(mesh, corners[k]->state);
        if (t.v[k] < 0)
            return;
    }
    mesh->AddTriangle(t);
    CQNLMeshTri& added = mesh->m_Triangles.back();
    mesh->CalcTriangleNormal(mesh->GetNumTriangles() - 1, &added.nx);
}

// Deletes curves of 20 points or fewer and drops their pointers, so the list must own them and no
// other pointer to them may be used afterwards. The order of the others is kept, which
// JoinAndCloseParts relies on.
void CVorlo_GlueTool::RemoveShortCurves(std::vector<CObjPtCloud*>& curves) const
{
    const auto isShort = [](const CObjPtCloud* curve) { return curve->GetNumPoints() <= 20; };
    if (std::none_of(curves.begin(), curves.end(), isShort))
        return;
    std::vector<CObjPtCloud*> kept;
    for (CObjPtCloud* curve : curves) {
        if (isShort(curve))
            delete curve;
        else
            kept.push_back(curve);
    }
    curves.swap(kept);
}

// Shifts the whole curve in one common direction, across the line from its first to its last
// point. With a limit curve, a point stops short of it. If a point finds no limit the result is
// -1, yet the points moved until then are still appended and the direction is still set.
int CVorlo_GlueTool::OffsetCurveInPlane(CObjPtCloud* curve, float offset, const float* planeNormal, CObjPtCloud* limit,
                                        float* direction, CObjPtCloud* offsetCurve, CObjPtCloud* limitPoints) const
{
    if (curve->GetNumPoints() == 0)
        return -1;
    // Work in the frame whose z axis is the plane normal.
    const float up[3] = {0.0f, 0.0f, 1.0f}, zero[3] = {0.0f, 0.0f, 0.0f};
    float R[9];
    m_pMath->RotationFromTo(planeNormal, up, R);
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud local, localLimit;
    cloudFunc.TransformCloud(curve, &local, R, zero);
    if (limit)
        cloudFunc.TransformCloud(limit, &localLimit, R, zero);
    const CQNLPt& from = local.m_Points.front();
    const CQNLPt& to = local.m_Points.back();
    // The chord turned by a right angle in the plane: a chord of (3, 4) gives (4, -3), normalised
    // (0.8, -0.6). Running the curve the other way round reverses the shift.
    float d[3] = {to.y - from.y, -(to.x - from.x), 0.0f};
    m_pMath->Normalize(d[0], d[1], d[2]);

    CObjPtCloud moved, crossings;
    int result = 0;
    for (const CQNLPt& p : local.m_Points) {
        float g = offset;
        if (limit) {
            float hit[3];
            const float h = cloudFunc.NearestSegmentToLine(&p.x, d, &localLimit, 1, hit);
            if (h < 0.0f) {
                result = -1;
                break;
            }
            CQNLPt crossing;
            // The recorded limit point lies 0.01 before the hit, on the curve's side.
            crossing.x = hit[0] - 0.01f * d[0];
            crossing.y = hit[1] - 0.01f * d[1];
            crossing.z = hit[2];
            crossing.state = 0;
            crossings.AddPoint(crossing);
            // Keeps 0.1 clear of the limit without ever moving backwards. With an offset of 1.0, a
            // limit at 3.0 allows the full 1.0, one at 0.6 leaves 0.5, and one at 0.05 leaves 0.
            g = offset + 0.1f <= h ? offset : std::max(0.0f, h - 0.1f);
        }
        CQNLPt q;
        q.x = p.x + g * d[0];
        q.y = p.y + g * d[1];
        q.z = p.z + g * d[2];
        q.state = 0;
        moved.AddPoint(q);
    }
    // Back into the curve's frame.
    cloudFunc.InverseTransformCloud(&moved, &moved, R, zero);
    cloudFunc.InverseTransformCloud(&crossings, &crossings, R, zero);
    offsetCurve->Append(&moved);
    offsetCurve->CalcBoundingBox();
    if (limitPoints) {
        limitPoints->Append(&crossings);
        limitPoints->CalcBoundingBox();
    }
    m_pMath->InverseTransformPoint(d, direction, R, zero);
    return result;
}
