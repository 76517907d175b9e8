// The rectangles of CCalcFitPlane: the smallest-area rectangle of a point list in its plane
// (searched by degrees) and the rectangle of a point-reference cloud aligned with its line.

#include <cmath>

#include "core/math/CMathFloatVector.h"
#include "fitting/CCalcFitLine.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// One degree in single precision.
constexpr float kDegree = 0.017453292f;

// The in-plane turn by angle a (row by row): turning the cloud by it moves the orientation
// measured next by one step.
void PlaneTurn(float a, float* R)
{
    const float c = std::cos(a), s = std::sin(a);
    const float m[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k)
        R[k] = m[k];
}

} // namespace

void CCalcFitPlane::CalcBoundingRectangle(CObjPtCloud* points, float* centre, const float* normal, float& angle,
                                          float& width, float& height)
{
    // Plane frame: the normal onto +z, the plane point onto the origin.
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    float Rp[9], tp[3];
    m_pMath->TransformFromDirections(centre, origin, normal, up, Rp, tp, false);
    CObjPtCloud T;
    T.m_Points = points->m_Points;
    CQNLPtCloudFunc cloudFunc;
    cloudFunc.TransformCloud(&T, &T, Rp, tp); // in place: the stored box is current after it

    float step[9];
    PlaneTurn(kDegree, step);
    int best = 0;
    float bestArea = 0, box[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 180; ++i) {
        float b[6];
        T.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        const float area = (b[1] - b[0]) * (b[3] - b[2]);
        if (i == 0 || area < bestArea) {
            best = i;
            bestArea = area;
            for (int k = 0; k < 6; ++k)
                box[k] = b[k];
        }
        if (i < 179)
            cloudFunc.TransformCloud(&T, &T, step, origin);
    }
    angle = static_cast<float>(best) * kDegree;
    width = box[1] - box[0];
    height = box[3] - box[2];

    // The rectangle's centre, turned back by the angle and carried back to space.
    float c[3] = {(box[1] + box[0]) * 0.5f, (box[3] + box[2]) * 0.5f, 0.0f};
    float Ra[9];
    PlaneTurn(angle, Ra);
    m_pMath->InverseTransformPoint(c, c, Ra, origin);
    m_pMath->InverseTransformPoint(c, centre, Rp, tp);
}

int CCalcFitPlane::FitRectangle(CObjPtCloud* points, float* centre, float* normal, float& angle, float& width,
                                float& height)
{
    if (FitPlane(points, centre, normal) != 0)
        return -1;
    CalcBoundingRectangle(points, centre, normal, angle, width, height);
    return 0;
}

int CCalcFitPlane::FitMeshRectangle(const CObjTriMesh* mesh, float* centre, float* normal, float& angle,
                                    float& width, float& height)
{
    CObjPtCloud vertices;
    vertices.m_Points.assign(mesh->m_Points.begin(), mesh->m_Points.begin() + mesh->GetNumPoints());
    vertices.CalcBoundingBox();
    return FitRectangle(&vertices, centre, normal, angle, width, height);
}

int CCalcFitPlane::FitRectanglePtrArray(const CObjPointCloud* points, float* centre, float* normal, float& angle,
                                        float& width, float& height)
{
    const int n = points->GetNumPoints();
    CMathFloatVector uv(2 * (n > 0 ? n : 1));
    if (m_FitMath.ProjectPtrsToPlane2D(points, &uv, normal, centre) != 0)
        return -1;
    float lc[3], d[3];
    CCalcFitLine line;
    if (line.FitLinePtrArray(points, lc, d) != 0)
        return -1;
    float R[9];
    if (m_FitMath.RotationToDirection(normal, R) != 0)
        return -1;
    const float a = d[0] * R[0] + d[1] * R[1] + d[2] * R[2];
    const float b = d[0] * R[3] + d[1] * R[4] + d[2] * R[5];
    const float f = std::sqrt(a * a + b * b);
    if (f < 1e-6f)
        return 1;
    float phi = std::asin(b / f);
    if (a < 0.0f)
        phi = 3.1415927f - phi;
    angle = phi;

    float M[4];
    m_FitMath.MakeRotation2D(phi, M);
    const float* v = uv.GetData();
    float lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int i = 0; i < n; ++i) {
        float x = v[2 * i], y = v[2 * i + 1];
        m_FitMath.InverseRotate2D(M, x, y);
        if (i == 0 || x < lo[0])
            lo[0] = x;
        if (i == 0 || x > hi[0])
            hi[0] = x;
        if (i == 0 || y < lo[1])
            lo[1] = y;
        if (i == 0 || y > hi[1])
            hi[1] = y;
    }
    width = hi[0] - lo[0];
    height = hi[1] - lo[1];
    float u = (hi[0] + lo[0]) * 0.5f, w = (hi[1] + lo[1]) * 0.5f;
    m_FitMath.Rotate2D(M, u, w);
    for (int k = 0; k < 3; ++k)
        centre[k] += u * R[k] + w * R[3 + k];
    return 0;
}
