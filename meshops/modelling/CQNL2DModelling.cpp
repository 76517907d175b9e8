/*
 * Turns one picked point on a section curve into a box frame, gives mesh and section points a
 * depth inside that box, and uses the depth as the weight of a drag. The mesh side and the section
 * side run in parallel: both ask RegionDepth, but they keep separate selections and displaced
 * copies. RegionDepth reads the stored N, T and B, so the frame has to belong to the current pick
 * before either selection runs. Deforming writes displaced copies computed from the unmoved
 * points, so repeated calls do not add up.
 */
#include "meshops/modelling/CQNL2DModelling.h"

#include <algorithm>
#include <cmath>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Length of v and its unit direction (zero for a zero vector).
float Direction(const float* v, float* unit)
{
    const float length = std::sqrt(Dot(v, v));
    for (int i = 0; i < 3; ++i)
        unit[i] = length > 0.0f ? v[i] / length : 0.0f;
    return length;
}

} // namespace

void CQNL2DModelling::SetSectionPlane(const float* normal, std::vector<CObjPtCloud*>* sections)
{
    // The normal is stored as given. RegionDepth compares plain dot products with R2, so a normal
    // that is not of unit length would change the box's size across the plane.
    std::copy(normal, normal + 3, m_N);
    m_pSections = sections;
}

void CQNL2DModelling::ComputeSectionFrame(int polyline, int k)
{
    // A bad index or a polyline of one point leaves T and B as the previous call set them.
    if (!m_pSections || polyline < 0 || polyline >= static_cast<int>(m_pSections->size()))
        return;
    const std::vector<CQNLPt>& points = (*m_pSections)[polyline]->m_Points;
    const int n = static_cast<int>(points.size());
    if (n < 2 || k < 0 || k >= n)
        return;
    // The tangent spans both neighbours, or the single neighbour at an end: of 5 points, k = 0
    // uses 0 to 1, k = 2 uses 1 to 3 and k = 4 uses 3 to 4.
    const CQNLPt& a = k == 0 ? points[0] : points[k - 1];
    const CQNLPt& b = k == 0 ? points[1] : (k == n - 1 ? points[k] : points[k + 1]);
    m_T[0] = b.x - a.x;
    m_T[1] = b.y - a.y;
    m_T[2] = b.z - a.z;
    m_pMath->Normalize(m_T[0], m_T[1], m_T[2]);
    m_B[0] = m_N[1] * m_T[2] - m_N[2] * m_T[1];
    m_B[1] = m_N[2] * m_T[0] - m_N[0] * m_T[2];
    m_B[2] = m_N[0] * m_T[1] - m_N[1] * m_T[0];
}

int CQNL2DModelling::RegionDepth(const float* point, const float* C, float R1, float R2, float& depth) const
{
    const float m = std::min(R1, R2), M = std::max(R1, R2);
    // m is the divisor of the depth below.
    if (m == 0.0f)
        return -1;
    const float D[3] = {point[0] - C[0], point[1] - C[1], point[2] - C[2]};
    const float r = Dot(m_N, D), w = Dot(m_T, D), f = Dot(m_B, D);
    if (r > R2 || r < -R2 || w > R1 || w < -R1 || f > M || f < -M)
        return -1;
    // Distances to the six faces, none negative after the box test. With R1 = 4 and R2 = 2, a
    // point at r = 1, w = 0, f = 0 has a2 = 1 as its smallest, so its depth is 1 / 2 = 0.5.
    const float a1 = r + R2, a2 = R2 - r, b1 = w + R1, b2 = R1 - w, c1 = f + M, c2 = M - f;
    // The rounded edges: the first corner the point lies in gives its centre line's signs.
    float sn = 0, st = 0;
    // At most one corner can match, because a1 + a2 = 2 * R2 and b1 + b2 = 2 * R1 are both at
    // least 2 * m.
    if (a1 < m && b1 < m) {
        sn = -1;
        st = -1;
    } else if (a2 < m && b1 < m) {
        sn = 1;
        st = -1;
    } else if (a2 < m && b2 < m) {
        sn = 1;
        st = 1;
    } else if (a1 < m && b2 < m) {
        sn = -1;
        st = 1;
    }
    float J = std::min({a1, a2, b1, b2, c1, c2});
    if (sn != 0) {
        float d2 = 0;
        for (int i = 0; i < 3; ++i) {
            // q lies on the edge's centre line at the point's own f, so the distance is measured
            // across the edge only. With R1 = 4 and R2 = 2, r = 1.5 and w = 3.5 is 2.12 from the
            // line, beyond m = 2: inside the box but cut off by the rounding.
            const float q = C[i] + sn * (R2 - m) * m_N[i] + st * (R1 - m) * m_T[i] + f * m_B[i];
            d2 += (point[i] - q) * (point[i] - q);
        }
        const float e = m - std::sqrt(d2);
        if (e < 0)
            return -1;
        J = std::min(J, e);
    }
    depth = J / m;
    return 0;
}

void CQNL2DModelling::UpdateSectionRegion(float R1, float R2, int polyline, int point, const float* centre)
{
    // Cleared before the null check, so no pointers into earlier sections remain. The new ones
    // point straight into the sections' point vectors, which must not be resized while the
    // selection is in use.
    m_SelectedSectionPoints.clear();
    m_SectionDepth.clear();
    ComputeSectionFrame(polyline, point);
    if (!m_pSections)
        return;
    for (CObjPtCloud* section : *m_pSections)
        for (CQNLPt& p : section->m_Points) {
            const float at[3] = {p.x, p.y, p.z};
            float depth = 0;
            if (RegionDepth(at, centre, R1, R2, depth) == 0) {
                p.state = 0;
                m_SelectedSectionPoints.push_back(&p);
                m_SectionDepth.push_back(depth);
            } else {
                p.state = 1;
            }
        }
}

void CQNL2DModelling::SelectRegion(float R1, float R2, int startTriangle, const float* centre)
{
    ResetRegion();
    if (!m_pWorkingMesh)
        return;
    m_VertexDepth.resize(m_pWorkingMesh->m_Points.size(), 0.0f);
    // The callback both decides membership and records the depth, which is stored by point index
    // and not by order of selection.
    FloodRegion(startTriangle, [&](const CQNLPt& p, int index) {
        const float at[3] = {p.x, p.y, p.z};
        float depth = 0;
        if (RegionDepth(at, centre, R1, R2, depth) != 0)
            return false;
        if (p.state == 1)
            m_VertexDepth[index] = depth;
        return true;
    });
}

float CQNL2DModelling::LimitAlongDirection(const float* origin, float* direction) const
{
    m_pMath->Normalize(direction[0], direction[1], direction[2]);
    return RayLimit(origin, direction);
}

// The drag's length is lost here, while the deform methods take the length as the amount to move.
// The caller must keep the original vector for them.
void CQNL2DModelling::CalcBoundaries(float* drag)
{
    m_pMath->Normalize(drag[0], drag[1], drag[2]);
    CalcLimits([&] { VertexLimits(drag, 0, m_VertexLimits); });
}

float CQNL2DModelling::Weight(float depth, int transition)
{
    const float band = static_cast<float>(transition) / 100.0f;
    // Testing for 0 first also avoids 0 / 0 at the border. With transition 40 the band is 0.4:
    // depth 0.5 gives 1, depth 0.1 gives s = 0.25 and a weight of about 0.156.
    if (transition == 0 || depth > band)
        return 1.0f;
    return QnlSmoothStep(depth / band);
}

void CQNL2DModelling::DeformSectionPoints(const float* drag, int transition)
{
    float dir[3];
    const float L = Direction(drag, dir);
    m_DisplacedSectionPoints.resize(m_SelectedSectionPoints.size());
    for (size_t i = 0; i < m_SelectedSectionPoints.size(); ++i) {
        const CQNLPt& p = *m_SelectedSectionPoints[i];
        const float at[3] = {p.x, p.y, p.z};
        // Section points get their limit from a fresh ray on each call, so this does not depend on
        // CalcBoundaries.
        const float limit = RayLimit(at, dir);
        const float s = std::min(std::max(Weight(m_SectionDepth[i], transition) * L, -limit), limit);
        m_DisplacedSectionPoints[i] = QnlMovedPoint(p, s, dir);
    }
}

void CQNL2DModelling::Deform(const float* drag, int transition, bool limited)
{
    float dir[3];
    const float L = Direction(drag, dir);
    for (size_t i = 0; i < m_SelectedVertices.size(); ++i) {
        const CQNLPt& p = *m_SelectedVertices[i];
        const int v = PointIndex(&p);
        float s = Weight(m_VertexDepth[v], transition) * L;
        // Limits follow the order of the selection (i), depths and displaced points the point
        // index (v). A vertex with no computed limit moves by its full weighted amount.
        if (limited && i < m_VertexLimits.size())
            s = std::min(std::max(s, -m_VertexLimits[i]), m_VertexLimits[i]);
        m_DisplacedPoints[v] = QnlMovedPoint(p, s, dir);
    }
}

void CQNL2DModelling::DeformRegion(const float* drag, int transition)
{
    Deform(drag, transition, true);
}

void CQNL2DModelling::DeformRegionPreview(const float* drag, int transition)
{
    Deform(drag, transition, false);
}

void CQNL2DModelling::GetWeightColour(int point, int transition, float* rgba) const
{
    const float d = point >= 0 && point < static_cast<int>(m_VertexDepth.size()) ? m_VertexDepth[point] : 0.0f;
    WeightColour(Weight(d, transition), rgba);
}
