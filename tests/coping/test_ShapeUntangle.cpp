// The untangling of a crossed shape grid, on surfaces of revolution built in code with a grid
// laid on them and folded where the fault shows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_Tools.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

// A profile of (radius, height) points from the axis outwards and down.
using Profile = std::vector<std::array<float, 2>>;

// The profile's point at arc length s from its first point (clamped to its ends).
std::array<float, 2> AlongProfile(const Profile& profile, float s)
{
    for (size_t k = 1; k < profile.size(); ++k) {
        const float dr = profile[k][0] - profile[k - 1][0], dz = profile[k][1] - profile[k - 1][1];
        const float length = std::hypot(dr, dz);
        if (s <= length || k + 1 == profile.size()) {
            const float f = std::min(1.0f, std::max(0.0f, s / length));
            return {profile[k - 1][0] + f * dr, profile[k - 1][1] + f * dz};
        }
        s -= length;
    }
    return profile.front();
}

// The profile turned round the z axis, sampled every step along it and `around` times round,
// open at its last point, normals outwards (away from the axis and up).
CObjTriMesh Revolve(const Profile& profile, float length, float step, int around)
{
    CObjTriMesh mesh;
    CQNLPt top;
    top.x = 0, top.y = 0, top.z = profile.front()[1];
    mesh.AddPoint(top);
    const int rows = static_cast<int>(std::lround(length / step));
    for (int i = 1; i <= rows; ++i) {
        const std::array<float, 2> rz = AlongProfile(profile, length * static_cast<float>(i) / static_cast<float>(rows));
        for (int j = 0; j < around; ++j) {
            const float a = kTwoPi * static_cast<float>(j) / static_cast<float>(around);
            CQNLPt p;
            p.x = rz[0] * std::cos(a), p.y = rz[0] * std::sin(a), p.z = rz[1];
            mesh.AddPoint(p);
        }
    }
    const auto at = [around](int i, int j) { return i == 0 ? 0 : 1 + (i - 1) * around + (j % around); };
    for (int j = 0; j < around; ++j) {
        CQNLMeshTri t;
        t.v[0] = 0, t.v[1] = at(1, j), t.v[2] = at(1, j + 1);
        mesh.AddTriangle(t);
    }
    for (int i = 1; i < rows; ++i)
        for (int j = 0; j < around; ++j) {
            CQNLMeshTri t;
            t.v[0] = at(i, j), t.v[1] = at(i + 1, j), t.v[2] = at(i + 1, j + 1);
            mesh.AddTriangle(t);
            t.v[0] = at(i, j), t.v[1] = at(i + 1, j + 1), t.v[2] = at(i, j + 1);
            mesh.AddTriangle(t);
        }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    mesh.CalcAvgEdgeLength();
    mesh.UpdateMeshGrid(0.7f * mesh.GetAverageEdgeLength());
    mesh.UpdateEdges();
    return mesh;
}

// An open shape grid of M meridians and R rings on the surface: ring r at arc length r x
// spacing along the profile, moved along it by shift(r, m).
template <class Shift>
CObjPtCloud GridOn(const Profile& profile, int M, int R, float spacing, Shift shift)
{
    CObjPtCloud grid;
    for (int r = 0; r < R; ++r)
        for (int m = 0; m < M; ++m) {
            const std::array<float, 2> rz = AlongProfile(profile, spacing * static_cast<float>(r) + (r > 0 ? shift(r, m) : 0.0f));
            const float a = kTwoPi * static_cast<float>(m) / static_cast<float>(M);
            CQNLPt p;
            p.x = rz[0] * std::cos(a), p.y = rz[0] * std::sin(a), p.z = rz[1];
            grid.AddPoint(p);
        }
    vorlo::SetGridSize(&grid, M, R);
    grid.CalcBoundingBox();
    return grid;
}

int Crossings(const CObjPtCloud& shape)
{
    CObjPtCloud grid(shape);
    CObjTriMesh meshed;
    CObjPtCloud border;
    if (CVorlo_Tools().MeshStump(&grid, &meshed, &border) < 0)
        return -1;
    CObjPtCloud crossings;
    return CQNLMeshFunc().FindSelfIntersections(&meshed, &crossings);
}

// A flat top of radius 3 at z = 5 whose edge turns in under itself (to radius 2.3, 0.2 below)
// before the wall runs out and down: a lip over a notch, as a reduced coping has above its
// shoulder. The grid's rings lie 0.15 apart along it, the edge at ring 20, the margin (ring 23)
// under the lip.
const Profile kLip = {{0.0f, 5.0f}, {3.0f, 5.0f}, {2.3f, 4.8f}, {2.8f, 2.8f}};
constexpr int kMeridians = 200, kRings = 24, kEdgeRing = 20;
constexpr float kSpacing = 0.15f;

// The signed distance from p to the mesh (negative below it), 0 where no triangle is near.
float ToMesh(const CObjTriMesh& mesh, const CQNLPt& p)
{
    float s = 0, t = 0, d = 0;
    int code = 0;
    return mesh.GetMeshGrid()->FindClosestTriangle(&p.x, 3.0f, s, t, d, code, 1) ? d : 0.0f;
}

} // namespace

// Round the lip, on a quarter of the meridians, the three rings either side of the edge are
// shifted along the surface by 0.3 (two ring spacings) one way and the other in a checkerboard:
// the meshed grid folds over the notch. Smoothing on the mesh cannot open it (over the grid 35
// crossings stay, along the meridians 4); off the mesh the fold opens but one crossing stays,
// which smoothing along the meridians from there clears.
TEST(ShapeUntangle, AFoldOverANotchIsClearedOffTheMeshAndAlongTheMeridiansAgain)
{
    CObjTriMesh mesh = Revolve(kLip, 7.0f, 0.1f, 240);
    const CObjPtCloud built = GridOn(kLip, kMeridians, kRings, kSpacing, [](int r, int m) {
        const bool folded = r < kRings - 1 && std::abs(r - kEdgeRing) <= 3 && m < kMeridians / 4;
        return folded ? ((r + m) % 2 ? 0.3f : -0.3f) : 0.0f;
    });
    ASSERT_GT(Crossings(built), 0) << "the fixture folds the grid";
    CObjPtCloud grid(built);
    EXPECT_EQ(CVorlo_Shaping().UntangleShape(&mesh, &grid, kMeridians, kRings), 0);
    EXPECT_EQ(Crossings(grid), 0);
    float below = 0, above = 0;
    for (int i = 0; i < kMeridians * kRings; ++i) {
        const CQNLPt& p = grid.m_Points[static_cast<size_t>(i)];
        const CQNLPt& q = built.m_Points[static_cast<size_t>(i)];
        if (i < kMeridians) {
            EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "the pole held";
            continue;
        }
        const float d = ToMesh(mesh, p);
        below = std::min(below, d);
        above = std::max(above, d);
    }
    EXPECT_GT(below, -0.01f) << "the grid lies on the mesh again";
    EXPECT_LT(above, 0.01f) << "the grid lies on the mesh again";
}
