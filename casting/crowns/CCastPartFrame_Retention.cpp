// The surface-bound operations of a retention element: it stands on the picked surface point
// along the normal there, cut so that its top lies a depth above the point and its bottom
// 1.5 mm below it inside the model.
#include <algorithm>
#include <cmath>

#include "casting/crowns/CCastPartFrame.h"
#include "core/math/CQNLMathCore.h"
#include "core/math/CQNLQTrafo.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kPi = 3.1415927f;
// How far the cut part reaches below the surface point.
constexpr float kBelowSurface = 1.5f;

void Turn(const float* R, float* v)
{
    // All three results are formed before v is overwritten, since v is both input and output.
    const float x = R[0] * v[0] + R[1] * v[1] + R[2] * v[2];
    const float y = R[3] * v[0] + R[4] * v[1] + R[5] * v[2];
    const float z = R[6] * v[0] + R[7] * v[1] + R[8] * v[2];
    v[0] = x, v[1] = y, v[2] = z;
}

} // namespace

// X and Y get the same rotation that takes the world's z to the normal, so the axes stay
// orthonormal: a normal of (0, 0, 2) gives Z = (0, 0, 1) and leaves X and Y at the world's.
// m_Origin is not set here but by PlaceRetention, through Pose.
void CCastPartFrame::StandOnSurface(const float* point, const float* normal)
{
    std::copy(point, point + 3, m_Pick);
    std::copy(normal, normal + 3, m_Z);
    CQNLMathCore().Normalize(m_Z[0], m_Z[1], m_Z[2]);
    const float up[3] = {0, 0, 1};
    float R[9];
    CQNLMathCore().RotationFromTo(up, m_Z, R);
    m_X[0] = 1, m_X[1] = 0, m_X[2] = 0;
    m_Y[0] = 0, m_Y[1] = 1, m_Y[2] = 0;
    Turn(R, m_X);
    Turn(R, m_Y);
    std::copy(m_Z, m_Z + 3, m_SurfaceNormal);
}

// The output must be a different object from the source, because it is cleared before the source
// is read.
void CCastPartFrame::CutAndCap(const CObjTriMesh& source, float depth, CObjTriMesh& out)
{
    out.Clear();
    if (source.m_Triangles.empty())
        return;
    CObjTriMesh copy(source);
    copy.CalcBoundingBox();
    float b[6];
    copy.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // With the top at z = 10 and a depth of 2 the plane lies at 6.5, so at most 3.5 of height
    // remains.
    const float point[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, b[5] - depth - kBelowSurface};
    const float normal[3] = {0, 0, 1};
    CQNLMeshFunc().CutMeshByPlane(&copy, point, normal, &out);
    // Every opening is closed like a hole in an even surface: a flat patch.
    CQNLFillHole2 filler;
    filler.m_bSmoothingOnly = true;
    const int holes = filler.FindHoles(&out);
    for (int i = 0; i < holes; ++i)
        filler.FillHole(i, 0, 1);
    out.CalcBoundingBox();
    out.m_bCenterValid = false;
}

// Cuts the given source anew on each call, so a greater depth can bring back material that an
// earlier cut left out. When the cut leaves nothing, the frame stays as it was.
void CCastPartFrame::PlaceRetention(const CObjTriMesh& source, float depth, CObjTriMesh& element)
{
    CutAndCap(source, depth, element);
    if (element.m_Triangles.empty())
        return;
    float reference[3], b[6];
    element.GetCenter(reference);
    element.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    reference[2] = b[5];
    // For a depth of 2 the top goes 2 above the pick along Z, and the cut face, 3.5 below the top,
    // ends 1.5 under the surface.
    const float target[3] = {m_Pick[0] + depth * m_Z[0], m_Pick[1] + depth * m_Z[1], m_Pick[2] + depth * m_Z[2]};
    Pose(element, reference, target);
}

void CCastPartFrame::RotateAboutNormal(CObjTriMesh& element, float dx, float dy, const CCastTelCrownView& camera)
{
    const float V = dy * kPi / static_cast<float>(std::max(1, camera.height));
    const float H = -dx * kPi / static_cast<float>(std::max(1, camera.width));
    const float angle = (std::fabs(V) > std::fabs(H) ? V : H) * m_fAlignFactor;
    CQNLQTrafo q;
    q.SetRotationAboutAxis(m_Origin[0], m_Origin[1], m_Origin[2], m_Z[0], m_Z[1], m_Z[2], angle);
    ApplyRigidStep(element, q);
}

bool CCastPartFrame::Tilt(CObjTriMesh& element, float dx, float dy, const CCastTelCrownView& camera)
{
    const CQNLMathCore math;
    const float angle = std::sqrt(dx * dx + dy * dy) * kPi /
                        static_cast<float>(std::max(1, std::min(camera.width, camera.height))) * m_fAlignFactor;
    float screen[3], axis[3];
    for (int k = 0; k < 3; ++k)
        screen[k] = camera.unprojected1[k] - camera.unprojected0[k];
    const float zero[3] = {0, 0, 0};
    // The plane passes through zero because screen is a direction, not a point. A direction along
    // the normal projects to nothing and gives no axis to turn about.
    math.ProjectPointOnPlane(screen, zero, m_SurfaceNormal, axis);
    if (math.Normalize(axis[0], axis[1], axis[2]) != 0 || (axis[0] == 0 && axis[1] == 0 && axis[2] == 0))
        return false;
    CQNLQTrafo q;
    // Turning about the pick keeps the element anchored there while its origin swings, hence
    // ApplyRigidStep below.
    q.SetRotationAboutAxis(m_Pick[0], m_Pick[1], m_Pick[2], axis[0], axis[1], axis[2], angle);
    float z[3] = {m_Z[0], m_Z[1], m_Z[2]};
    q.TransformNormal(z[0], z[1], z[2]);
    // The turned copy of Z is tested before mesh or frame change. Since the lean is measured from
    // the saved normal, small tilts add up: at 40 degrees, another 10 the same way is refused.
    if (math.AngleBetween(z, m_SurfaceNormal) > kPi / 4.0f)
        return false;
    ApplyRigidStep(element, q);
    return true;
}

void CCastPartFrame::SlideTo(const float* point, const float* normal)
{
    float n[3] = {normal[0], normal[1], normal[2]};
    CQNLMathCore().Normalize(n[0], n[1], n[2]);
    float R[9];
    // R must be built from the old m_Z, before the copy below replaces it; otherwise X and Y would
    // not turn with Z.
    CQNLMathCore().RotationFromTo(m_Z, n, R);
    std::copy(point, point + 3, m_Pick);
    std::copy(n, n + 3, m_Z);
    Turn(R, m_X);
    Turn(R, m_Y);
    std::copy(n, n + 3, m_SurfaceNormal);
}

void CCastPartFrame::ScaleSource(CObjTriMesh& source, float factor)
{
    // The centre has to come from the current points, as it is the fixed point of the scaling.
    // Repeated calls compound: twice 1.1 gives 1.21.
    source.m_bCenterValid = false;
    float c[3];
    source.GetCenter(c);
    for (CQNLPt& p : source.m_Points) {
        p.x = c[0] + (p.x - c[0]) * factor;
        p.y = c[1] + (p.y - c[1]) * factor;
        p.z = c[2] + (p.z - c[2]) * factor;
    }
    source.CalcBoundingBox();
    source.m_bCenterValid = false;
}
