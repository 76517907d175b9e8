/*
 * Gives the fits their small geometry: frames of a direction, plane coordinates, line projection
 * and index sampling. Frames and 2-D rotations are passed on to QnlFrameMath; PlaneToSpace and
 * ProjectPtrsToPlane2D build on RotationToDirection and go opposite ways between plane and space.
 * The methods keep no state between calls, so their order is free.
 */
#include "fitting/CFitMath.h"

#include <cmath>

#include "core/math/CMathFloatVector.h"
#include "core/math/QnlFrameMath.h"
#include "fitting/CCalcFitPlane.h"
#include "objects/CObjPointCloud.h"

int CFitMath::RotationToDirection(const float* d, float* R) const
{
    return QnlFrameMath::RotationToDirection(d, R);
}

int CFitMath::PlaneToSpace(const float* n, const float* o, float u, float v, float* out) const
{
    float R[9];
    if (RotationToDirection(n, R) != 0)
        return -1;
    for (int k = 0; k < 3; ++k)
        out[k] = o[k] + u * R[k] + v * R[3 + k];
    return 0;
}

void CFitMath::ProjectPointOnLine(const float* p, const float* a, const float* b, float& t, float* foot,
                                  float& dist2) const
{
    const float e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // For a = (0, 0, 0), b = (2, 0, 0) and p = (3, 1, 0), t = 6 / 4 = 1.5, the foot is (3, 0, 0)
    // and dist2 is 1.
    t = ((p[0] - a[0]) * e[0] + (p[1] - a[1]) * e[1] + (p[2] - a[2]) * e[2]) /
        (e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    dist2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        foot[k] = a[k] + t * e[k];
        dist2 += (p[k] - foot[k]) * (p[k] - foot[k]);
    }
}

void CFitMath::MakeRotation2D(float angle, float* m) const
{
    QnlFrameMath::MakeRotation2D(angle, m);
}

void CFitMath::Rotate2D(const float* m, float& x, float& y) const
{
    QnlFrameMath::Rotate2D(m, x, y);
}

void CFitMath::InverseRotate2D(const float* m, float& x, float& y) const
{
    QnlFrameMath::InverseRotate2D(m, x, y);
}

int CFitMath::ProjectPtrsToPlane2D(const CObjPointCloud* cloud, CMathFloatVector* uv, float* normal,
                                   float* centre) const
{
    CCalcFitPlane plane;
    float c[3], n[3], R[9];
    // Results go to locals first, and the || keeps RotationToDirection from reading n after a
    // failed plane fit.
    if (plane.FitPlanePtrArray(cloud, c, n) != 0 || RotationToDirection(n, R) != 0)
        return -1;
    float* out = uv->GetData();
    const int count = cloud->GetNumPoints();
    for (int i = 0; i < count; ++i) {
        float p[3];
        cloud->m_Points[static_cast<std::size_t>(i)]->GetCoords(p[0], p[1], p[2]);
        const float d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        out[2 * i] = d[0] * R[0] + d[1] * R[1] + d[2] * R[2];
        out[2 * i + 1] = d[0] * R[3] + d[1] * R[4] + d[2] * R[5];
    }
    for (int k = 0; k < 3; ++k) {
        centre[k] = c[k];
        normal[k] = n[k];
    }
    return 0;
}

void CFitMath::SampleCurvePoints(const CObjPointCloud* cloud, int count, CObjPointCloud* dest) const
{
    if (cloud == nullptr)
        return;
    const int n = cloud->GetNumPoints();
    auto append = [&](int index) {
        float x, y, z;
        cloud->m_Points[static_cast<std::size_t>(index)]->GetCoords(x, y, z);
        dest->AddPoint(x, y, z);
    };
    if (count < n - 1) {
        // The sum equals i (n - 1): n = 11 and count = 4 give the indices 0, 2, 5, 7, so the last
        // point is not taken. A count of 10 takes the other branch and appends all 11.
        int sum = 0;
        for (int i = 0; i < count; ++i, sum += n - 1)
            append(static_cast<int>(static_cast<float>(sum) / static_cast<float>(count)));
    } else {
        for (int i = 0; i < n; ++i)
            append(i);
    }
}
