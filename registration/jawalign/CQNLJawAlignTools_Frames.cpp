// Directions, angles and local frames of grid-scan parts.

#include <cmath>

#include "core/math/CQNLMathCore.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "registration/jawalign/CQNLJawAlignTools.h"

namespace {

int LineOf(const CQNLPt& p)
{
    return p.state >> 16;
}

void Difference(const CQNLPt& a, const CQNLPt& b, float* d)
{
    d[0] = a.x - b.x, d[1] = a.y - b.y, d[2] = a.z - b.z;
}

void Cross(const float* a, const float* b, float* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

int CQNLJawAlignTools::ScanLineDirection(CObjPtCloud* cloud, float* direction)
{
    const std::vector<CQNLPt>& points = cloud->m_Points;
    if (points.size() < 2)
        return -1;
    // Every point of a run of one line pairs with the run's last point.
    float best = -1.0f, d[3] = {0, 0, 0};
    // A run is a stretch of neighbouring points in storage with the same line, so points must be
    // stored line by line; a line met again later counts as a new run.
    for (size_t first = 0; first < points.size();) {
        size_t last = first;
        while (last + 1 < points.size() && LineOf(points[last + 1]) == LineOf(points[first]))
            ++last;
        // Start points after the first are tried too, since on a curved line the point farthest
        // from the last may lie in the middle. The direction runs from earlier to later storage,
        // which fixes its sign.
        for (size_t s = first; s < last; ++s) {
            float e[3];
            Difference(points[last], points[s], e);
            const float length2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
            if (length2 > best) {
                best = length2;
                d[0] = e[0], d[1] = e[1], d[2] = e[2];
            }
        }
        first = last + 1;
    }
    // best is still -1 when no run held two points.
    if (best < 0.0f || m_pMath->Normalize(d[0], d[1], d[2]) != 0)
        return -1;
    direction[0] = d[0], direction[1] = d[1], direction[2] = d[2];
    return 0;
}

// -1 can't be mistaken for an angle; FindLineFeatures tests for it before comparing with its
// limit.
float CQNLJawAlignTools::TurnAngle(const std::vector<CQNLPt*>& cells, int i, int k)
{
    const int n = static_cast<int>(cells.size());
    // An offset below 1 would look at the cell itself or run behind the line's start.
    if (k < 1 || i < 0 || i >= n || !cells[static_cast<size_t>(i)])
        return -1.0f;
    const CQNLPt* centre = cells[static_cast<size_t>(i)];
    // Empty cells are skipped outwards: with i = 5, k = 2 and cell 7 empty, cell 8 is taken if
    // filled.
    const CQNLPt* forward = nullptr;
    for (int j = i + k; j < n && !forward; ++j)
        forward = cells[static_cast<size_t>(j)];
    if (!forward || i - k < 0)
        return -1.0f;
    const CQNLPt* backward = nullptr;
    for (int j = i - k; j >= 0 && !backward; --j)
        backward = cells[static_cast<size_t>(j)];
    if (!backward)
        return -1.0f;
    float f[3], b[3];
    // Both vectors start at the centre, so a straight line gives opposite vectors and a sharper
    // bend a smaller angle.
    Difference(*forward, *centre, f);
    Difference(*backward, *centre, b);
    if (m_pMath->Normalize(f[0], f[1], f[2]) != 0 || m_pMath->Normalize(b[0], b[1], b[2]) != 0)
        return -1.0f;
    return m_pMath->AngleBetween(f, b);
}

// d and n may already be overwritten when this returns -1, so use them only after 0.
int CQNLJawAlignTools::TangentAxes(CObjPtCloud* cloud, float* d, float* n)
{
    float c[3];
    cloud->GetCenter(c);
    const CQNLPt* v = cloud->FindNearestPoint(c[0], c[1], c[2]);
    if (!v)
        return -1;
    n[0] = v->nx, n[1] = v->ny, n[2] = v->nz;
    if (m_pMath->Normalize(n[0], n[1], n[2]) != 0 || ScanLineDirection(cloud, d) != 0)
        return -1;
    // Projecting d as a point onto the plane through the origin removes its share along n: d =
    // (0.6, 0, 0.8) with n = (0, 0, 1) becomes (0.6, 0, 0), then (1, 0, 0) once normalized.
    const float origin[3] = {0, 0, 0};
    float foot[3];
    m_pMath->ProjectPointOnPlane(d, origin, n, foot);
    d[0] = foot[0], d[1] = foot[1], d[2] = foot[2];
    return m_pMath->Normalize(d[0], d[1], d[2]) == 0 ? 0 : -1;
}

// p sets only the translation; the axes come from the cloud itself, so another p gives the same R.
int CQNLJawAlignTools::PartFrame(CObjPtCloud* cloud, const float* p, float* R, float* t)
{
    float d[3], n[3], x[3];
    if (TangentAxes(cloud, d, n) != 0)
        return -1;
    // With d and n unit and perpendicular, this order makes the rows a right-handed rotation, not
    // a mirror.
    Cross(d, n, x);
    for (int k = 0; k < 3; ++k)
        R[k] = x[k], R[3 + k] = d[k], R[6 + k] = n[k];
    for (int r = 0; r < 3; ++r)
        t[r] = -(R[3 * r] * p[0] + R[3 * r + 1] * p[1] + R[3 * r + 2] * p[2]);
    return 0;
}

int CQNLJawAlignTools::PreAlignParts(CObjPtCloud* moving, const float* p, CObjPtCloud* fixed, float* R, float* t)
{
    float R1[9], t1[3], R2[9], t2[3], c[3];
    if (PartFrame(moving, p, R1, t1) != 0)
        return -1;
    fixed->GetCenter(c);
    if (PartFrame(fixed, c, R2, t2) != 0)
        return -1;
    // The inverse of the fixed frame after the moving one.
    float inverseR[9], inverseT[3];
    // The transpose inverts R2 because its rows are orthonormal.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            inverseR[3 * r + k] = R2[3 * k + r];
    // As t2 = -R2 c, this comes out as c, so the moving part's p lands on the fixed part's centre.
    for (int r = 0; r < 3; ++r)
        inverseT[r] = -(inverseR[3 * r] * t2[0] + inverseR[3 * r + 1] * t2[1] + inverseR[3 * r + 2] * t2[2]);
    m_pMath->CombineTransforms(R1, t1, inverseR, inverseT, R, t);
    return 0;
}

// The three axes are written only on success.
int CQNLJawAlignTools::PartViewAxes(CObjTriMesh* mesh, float* right, float* up, float* direction)
{
    CObjPtCloud cloud;
    CQNLEditFunc().CopyMeshVerticesToPtCloud(mesh, &cloud);
    float d[3], n[3];
    if (TangentAxes(&cloud, d, n) != 0)
        return -1;
    Cross(d, n, right);
    for (int k = 0; k < 3; ++k)
        up[k] = d[k], direction[k] = n[k];
    return 0;
}
