// The mesh toolbox: generated half spheres and capsules (a cylinder with a half sphere at each
// end), the markers and cylindrical connectors of the construction tools.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {

// Subdivision levels of the half spheres at the ends of a capsule.
constexpr int kCapsuleCapLevels = 4;

bool IsFinite3(const float* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

int CQNLMeshFunc::MakeHemisphere(const float* centre, float radius, int levels, CObjTriMesh* out)
{
    if (!(radius > 0.0f) || !std::isfinite(radius) || !IsFinite3(centre))
        return -1;
    const float origin[3] = {0, 0, 0};
    MakeIcosphere(origin, 1.0f, std::max(levels, 2), out);

    // Turn icosahedron vertex 8, (0, f, 1), onto +z; vertex 0, (f, 1, 0), fixes the turn
    // about it.
    const float f = (1.0f + std::sqrt(5.0f)) / 2.0f;
    float a[3] = {0.0f, f, 1.0f};
    m_pMath->Normalize(a[0], a[1], a[2]);
    const float v0[3] = {f, 1.0f, 0.0f};
    float b[3] = {a[1] * v0[2] - a[2] * v0[1], a[2] * v0[0] - a[0] * v0[2], a[0] * v0[1] - a[1] * v0[0]};
    m_pMath->Normalize(b[0], b[1], b[2]);
    const float e[3] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0]};
    const float X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    float R[9], t[3];
    m_pMath->TransformFromFrames(origin, origin, e, X, b, Y, a, Z, R, t);
    TransformMesh(out, out, R, origin);

    // Keep the triangles whose corners all lie on or above the equator.
    for (CQNLMeshTri& tri : out->m_Triangles) {
        const bool below = out->m_Points[tri.v[0]].z < -0.001f || out->m_Points[tri.v[1]].z < -0.001f ||
                           out->m_Points[tri.v[2]].z < -0.001f;
        tri.flag = below ? -1 : 0;
    }
    out->DeleteMarkedTriangles();
    ScaleFromOrigin(out, centre, radius);
    return 0;
}

int CQNLMeshFunc::MakeTubeMesh(const float* start, const float* end, float radius, CObjTriMesh* out)
{
    if (!(radius > 0.0f) || !std::isfinite(radius) || !IsFinite3(start) || !IsFinite3(end))
        return -1;
    float axis[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    const float d = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (!(d > 0.0f) || m_pMath->Normalize(axis[0], axis[1], axis[2]) != 0)
        return -1;

    // The top cap H (rim at z = 0) and the bottom cap, H mirrored and moved down by d.
    const float origin[3] = {0, 0, 0};
    CObjTriMesh top;
    MakeHemisphere(origin, radius, kCapsuleCapLevels, &top);
    CQNLEditFunc edit;
    edit.FlipTriMesh(&top, out, false, false, true);
    for (CQNLPt& p : out->m_Points)
        p.z -= d;
    out->DropDerivedData();
    out->BuildEdges();

    // The bottom rim as vertex indices, turned to run counter-clockwise seen from +z so that
    // the layers' triangles face outwards.
    std::vector<CObjPtCloud*> borders;
    GetBorders(out, borders);
    std::vector<int> rim;
    float rimLength = 0.0f;
    if (!borders.empty()) {
        CObjPtCloud* loop = borders.front();
        loop->ReverseOrder();
        for (const CQNLPt& p : loop->m_Points)
            rim.push_back(out->m_Triangles[p.state / 3].v[p.state % 3]);
        const int K = loop->GetNumPoints();
        for (int i = 0; i < K; ++i) {
            const CQNLPt &p = loop->m_Points[i], &q = loop->m_Points[(i + 1) % K];
            rimLength += std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
        }
    }
    for (CObjPtCloud* loop : borders)
        delete loop;
    const int K = static_cast<int>(rim.size());

    const int J = out->GetNumPoints();
    out->Append(&top);
    const int layers = K > 0 ? std::max(1L, std::lround(d / (rimLength / static_cast<float>(K)))) : 1;
    std::vector<int> lower = rim, upper(K);
    for (int n = 0; n < layers; ++n) {
        if (n < layers - 1) {
            const float z = static_cast<float>(n + 1) * d / static_cast<float>(layers);
            for (int i = 0; i < K; ++i) {
                CQNLPt p = out->m_Points[rim[i]];
                p.z += z;
                p.state = 0;
                out->AddPoint(p);
                upper[i] = out->GetNumPoints() - 1;
            }
        } else {
            for (int i = 0; i < K; ++i)
                upper[i] = rim[i] + J;
        }
        for (int i = 0; i < K; ++i) {
            const int i2 = (i + 1) % K;
            const int corners[2][3] = {{lower[i], lower[i2], upper[i2]}, {lower[i], upper[i2], upper[i]}};
            for (const auto& c : corners) {
                CQNLMeshTri tri{};
                std::copy(c, c + 3, tri.v);
                out->AddTriangle(tri);
            }
        }
        lower = upper;
    }
    out->DropDerivedData();
    out->CalcNormals();

    // z onto the axis, (0, 0, -d) onto the start point.
    const float Z[3] = {0, 0, 1}, bottom[3] = {0, 0, -d};
    float R[9], t[3];
    m_pMath->TransformFromDirections(bottom, start, Z, axis, R, t, false);
    TransformMesh(out, out, R, t);
    out->CalcBoundingBox();
    return 0;
}
