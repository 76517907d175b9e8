// The point-list diagnostic of the quadric fit: a quadric of revolution, its samples and the
// axis estimated from their normals, shown in the active view.
#include "fitting/CCalcFitQuadric.h"

#include <algorithm>
#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLViewMarkers.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

// Sample positions of one axis: N >= 2 points from low to high.
int SampleCount(float low, float high, float step)
{
    // A range from 0 to 10 with step 3 gives 3 positions, which SampleAt puts at 0, 5 and 10. A
    // zero step makes the quotient infinite or NaN, which fails the test. The least result of 2
    // keeps the divisor count - 1 in SampleAt above zero.
    const float count = (high - low) / step;
    return count >= 2.0f && count < 1e6f ? static_cast<int>(count) : 2;
}

float SampleAt(float low, float high, int k, int count)
{
    const float t = static_cast<float>(k) / static_cast<float>(count - 1);
    return (1.0f - t) * low + t * high;
}

// Appends the roots of a s^2 + b s + c = 0 that lie in [low, high], the larger-sign root
// first, each as the point place(root).
template <class Place>
void AppendRoots(float a, float b, float c, float low, float high, Place place)
{
    // For s^2 - 3 s + 2 the discriminant is 1 and the roots come as 2, then 1; in [0, 1.5] only 1
    // is placed. A double root is placed twice. With a = 0 the quotients are infinite or NaN and
    // fail the range test, so nothing is placed.
    const float D = b * b - 4.0f * a * c;
    if (D < 0.0f)
        return;
    const float root = std::sqrt(D);
    for (const float s : {(root - b) / (2.0f * a), (-b - root) / (2.0f * a)})
        if (low <= s && s <= high)
            place(s);
}

} // namespace

int CCalcFitQuadric::FitCloud(CObjPtCloud* cloud, float*, float*)
{
    EstimateAxisFromNormals(cloud);
    return -1;
}

int CCalcFitQuadric::FitQuadricOfRevolution(CObjPtCloud* cloud, float* q)
{
    CMathFloatMatrix A(5, 5);
    CMathFloatVector b(5), a(5);
    for (const CQNLPt& p : cloud->m_Points) {
        const float phi[5] = {p.x * p.x + p.y * p.y, p.z * p.z, p.x, p.y, p.z};
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c)
                A(r, c) += phi[r] * phi[c];
            // Each point gives the equation phi . a = -1, hence the minus sign. With the constant
            // fixed at 1, a quadric through the coordinate origin cannot be represented, as the
            // left side is 1 there.
            b[r] -= phi[r];
        }
    }
    if (a.SolveLinear(A, b) != 0)
        return -1;
    const float out[9] = {a[0], a[0], a[1], 0, 0, 0, a[2], a[3], a[4]};
    std::copy_n(out, 9, q);
    return 0;
}

void CCalcFitQuadric::SampleImplicitQuadric(const float* box, const float* q, float step, CObjPtCloud* dest)
{
    const int nx = SampleCount(box[0], box[1], step), ny = SampleCount(box[2], box[3], step);
    const int nz = SampleCount(box[4], box[5], step);
    auto append = [dest](float x, float y, float z) {
        CQNLPt p;
        p.x = x, p.y = y, p.z = z;
        dest->AddPoint(p);
    };
    // Marks where the new samples begin, so that normals already in dest are left alone.
    const int first = dest->GetNumPoints();
    // Three sweeps, one after the other: lines along z, then along y, then along x.
    for (int i = 0; i < nx; ++i) {
        const float x = SampleAt(box[0], box[1], i, nx);
        for (int j = 0; j < ny; ++j) {
            const float y = SampleAt(box[2], box[3], j, ny);
            // With x and y fixed the equation is quadratic in z. For q0 = q1 = q2 = -0.25 and the
            // rest 0, a sphere of radius 2, the line x = 1, y = 0 has a = -0.25, b = 0, c = 0.75
            // and meets it at z = -1.732 and 1.732.
            AppendRoots(q[2], q[4] * x + q[5] * y + q[8], q[0] * x * x + q[1] * y * y + q[3] * x * y + q[6] * x + q[7] * y + 1,
                        box[4], box[5], [&](float z) { append(x, y, z); });
        }
    }
    // Lines along z miss a wall parallel to z, which this sweep and the next can hit. Points found
    // by more than one sweep are all kept.
    for (int i = 0; i < nx; ++i) {
        const float x = SampleAt(box[0], box[1], i, nx);
        for (int k = 0; k < nz; ++k) {
            const float z = SampleAt(box[4], box[5], k, nz);
            AppendRoots(q[1], q[3] * x + q[5] * z + q[7], q[0] * x * x + q[2] * z * z + q[4] * x * z + q[6] * x + q[8] * z + 1,
                        box[2], box[3], [&](float y) { append(x, y, z); });
        }
    }
    for (int j = 0; j < ny; ++j) {
        const float y = SampleAt(box[2], box[3], j, ny);
        for (int k = 0; k < nz; ++k) {
            const float z = SampleAt(box[4], box[5], k, nz);
            AppendRoots(q[0], q[3] * y + q[4] * z + q[6], q[1] * y * y + q[2] * z * z + q[5] * y * z + q[7] * y + q[8] * z + 1,
                        box[0], box[1], [&](float x) { append(x, y, z); });
        }
    }
    dest->CalcBoundingBox();
    for (int i = first; i < dest->GetNumPoints(); ++i) {
        CQNLPt& p = dest->m_Points[static_cast<std::size_t>(i)];
        // The gradient of the quadric at p. On a sphere of radius 2 with q0 = q1 = q2 = -0.25, the
        // point (0, 0, 2) gives (0, 0, -1): the sign follows the coefficients, so normals may
        // point inwards.
        p.nx = 2 * q[0] * p.x + q[3] * p.y + q[4] * p.z + q[6];
        p.ny = 2 * q[1] * p.y + q[3] * p.x + q[5] * p.z + q[7];
        p.nz = 2 * q[2] * p.z + q[4] * p.x + q[5] * p.y + q[8];
        m_pMath->Normalize(p.nx, p.ny, p.nz);
    }
}

int CCalcFitQuadric::EstimateAxisFromNormals(CObjPtCloud* cloud)
{
    float q[9];
    if (FitQuadricOfRevolution(cloud, q) != 0)
        return -1;
    float box[6], c[3];
    cloud->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    cloud->GetCenter(c);
    float far2 = 0.0f;
    for (const CQNLPt& p : cloud->m_Points)
        far2 = std::max(far2, (p.x - c[0]) * (p.x - c[0]) + (p.y - c[1]) * (p.y - c[1]) + (p.z - c[2]) * (p.z - c[2]));
    const float reach = std::sqrt(far2);
    CObjPtCloud samples;
    SampleImplicitQuadric(box, q, reach * 0.01f, &samples);
    QnlViewMarkers().AddDebugCloud(&samples, 1.0f, 0, 0);
    const float spacing = samples.GetAvgPointDistance();
    if (!(spacing > 0.0f)) // fewer than two samples: no normals to fit
        return -1;
    samples.UpdateGrid(3.0f * spacing);
    CObjPtCloud normals;
    for (const CQNLPt& p : cloud->m_Points) {
        // A point with no sample within five spacings contributes no normal.
        const CQNLPt* nearest = samples.GetGrid()->FindNearestPoint(p.x, p.y, p.z, 5.0f * spacing);
        if (nearest == nullptr)
            continue;
        CQNLPt n;
        // The unit normals are stored as positions. On a cylinder of revolution they are all
        // perpendicular to the axis, so as points they lie in a plane whose normal is the axis.
        n.x = nearest->nx, n.y = nearest->ny, n.z = nearest->nz;
        normals.AddPoint(n);
    }
    normals.CalcBoundingBox();
    float centre[3], m[3];
    if (CCalcFitPlane().FitPlane(&normals, centre, m) != 0)
        return -1;
    const float end[3] = {c[0] + reach * m[0], c[1] + reach * m[1], c[2] + reach * m[2]};
    QnlViewMarkers().AddMarkerLine(c, end, 1.0f, 0);
    return 0;
}
