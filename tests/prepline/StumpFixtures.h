#pragma once
// A synthetic prepared stump: a revolved profile with a rounded top, a slightly tapered wall, a
// chamfer shoulder whose outer edge (the preparation line) lies at kShoulderHeight and radius
// kShoulderRadius, and a root that narrows a little below it. Open at the bottom, like a scan.
// The same profile without the shoulder gives a stump on which no preparation line lies.

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "coping/CVorlo_MATriangulation.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/offset/CQNLOffset.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace stump_fixtures {

constexpr float kShoulderHeight = 3.0f;
constexpr float kShoulderRadius = 4.0f;
// The sampling step of the minimum wall's hull (OffsetHull), in millimetres.
constexpr float kHullResolution = 0.1f;

using Profile = std::vector<std::pair<float, float>>;

// The corners (radius, height) of the stump's profile from the top centre down.
inline Profile StumpCorners()
{
    return {{0.0f, 8.0f}, {2.0f, 7.8f}, {2.8f, 7.0f}, {3.0f, 6.0f}, {3.2f, 3.2f}, {kShoulderRadius, kShoulderHeight},
            {3.8f, 0.0f}};
}

// A stump without a shoulder or any other crease: a round top of radius 3.2 (in 5 degree
// steps) running smoothly into a straight wall down to the bottom.
inline Profile ShoulderlessCorners()
{
    Profile corners;
    for (int degrees = 0; degrees <= 90; degrees += 5) {
        const double a = degrees * 3.14159265358979 / 180.0;
        corners.emplace_back(static_cast<float>(3.2 * std::sin(a)), static_cast<float>(4.8 + 3.2 * std::cos(a)));
    }
    corners.emplace_back(3.2f, 0.0f);
    return corners;
}

// The profile through the corners, resampled every step millimetres.
inline Profile StumpProfile(float step, const Profile& corners = StumpCorners())
{
    Profile out;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const auto [r0, h0] = corners[i];
        const auto [r1, h1] = corners[i + 1];
        const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(r1 - r0, h1 - h0) / step)));
        for (int k = 0; k < steps; ++k) {
            const float t = static_cast<float>(k) / steps;
            out.emplace_back(r0 + t * (r1 - r0), h0 + t * (h1 - h0));
        }
    }
    out.push_back(corners.back());
    return out;
}

// The stump (of the profile's corners) as a mesh of rings around the z axis centred at (cx, cy),
// normals outwards.
inline void MakeStumpMesh(CObjTriMesh& mesh, int segments = 120, float step = 0.1f, float cx = 0.0f,
                          float cy = 0.0f, const Profile& corners = StumpCorners())
{
    const auto profile = StumpProfile(step, corners);
    CQNLPt apex;
    apex.x = cx;
    apex.y = cy;
    apex.z = profile.front().second;
    mesh.AddPoint(apex);
    for (size_t i = 1; i < profile.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            const double a = 2.0 * 3.14159265358979 * (s + 0.37) / segments; // no vertex on a slicing plane
            CQNLPt p;
            p.x = cx + profile[i].first * static_cast<float>(std::cos(a));
            p.y = cy + profile[i].first * static_cast<float>(std::sin(a));
            p.z = profile[i].second;
            mesh.AddPoint(p);
        }
    }
    auto ring = [segments](size_t i, int s) { return 1 + static_cast<int>(i - 1) * segments + (s % segments); };
    for (int s = 0; s < segments; ++s) {
        CQNLMeshTri t;
        t.v[0] = 0;
        t.v[1] = ring(1, s);
        t.v[2] = ring(1, s + 1);
        mesh.AddTriangle(t);
    }
    for (size_t i = 1; i + 1 < profile.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            CQNLMeshTri a, b;
            a.v[0] = ring(i, s);
            a.v[1] = ring(i + 1, s);
            a.v[2] = ring(i + 1, s + 1);
            b.v[0] = ring(i, s);
            b.v[1] = ring(i + 1, s + 1);
            b.v[2] = ring(i, s + 1);
            mesh.AddTriangle(a);
            mesh.AddTriangle(b);
        }
    }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// Indices joined into sets pair by pair (the loops of a border, the parts of a mesh): each set
// is named by one of its members, its root.
class JoinedSets {
public:
    explicit JoinedSets(size_t n) : m_Parent(n) { std::iota(m_Parent.begin(), m_Parent.end(), 0); }
    int Root(int v)
    {
        while (m_Parent[static_cast<size_t>(v)] != v)
            v = m_Parent[static_cast<size_t>(v)] = m_Parent[static_cast<size_t>(m_Parent[static_cast<size_t>(v)])];
        return v;
    }
    void Join(int a, int b)
    {
        const int rb = Root(b);
        m_Parent[static_cast<size_t>(Root(a))] = rb;
    }

private:
    std::vector<int> m_Parent;
};

// The cut border of an open mesh (a scan cut along a line or a label): the longest loop of its
// open edges, or with holes every loop (the scan's holes as well). Holds tells whether the point
// of a triangle of the mesh at the parameters s, t (a closest point as the search grid gives it)
// lies on that border.
class CutBorder {
public:
    explicit CutBorder(CObjTriMesh& mesh, bool holes = false)
    {
        mesh.UpdateEdges();
        const CQNLMeshEdges* edges = mesh.GetEdges();
        const size_t n = mesh.m_Points.size();
        JoinedSets loops(n);
        std::vector<char> onBorder(n, 0);
        for (size_t t = 0; t < mesh.m_Triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                if (edges->GetNeighbourIndex(static_cast<int>(t), k) < 0) {
                    const int a = mesh.m_Triangles[t].v[k], b = mesh.m_Triangles[t].v[(k + 1) % 3];
                    onBorder[static_cast<size_t>(a)] = onBorder[static_cast<size_t>(b)] = 1;
                    loops.Join(a, b);
                }
        std::vector<int> size(n, 0);
        int longest = -1;
        for (size_t v = 0; v < n; ++v) {
            const int r = loops.Root(static_cast<int>(v));
            if (onBorder[v] && ++size[static_cast<size_t>(r)] > (longest < 0 ? 0 : size[static_cast<size_t>(longest)]))
                longest = r;
        }
        m_OnCut.assign(n, 0);
        for (size_t v = 0; v < n; ++v)
            m_OnCut[v] = onBorder[v] && (holes || loops.Root(static_cast<int>(v)) == longest);
    }
    // Whether the point at s, t of the mesh's triangle tri lies on the cut (the mesh's edges
    // built, as the constructor leaves them).
    bool Holds(const CObjTriMesh& mesh, const CQNLMeshTri& tri, float s, float t) const
    {
        return CQNLMeshBoundaries::OnMarkedBorder(mesh, tri, s, t, m_OnCut);
    }
    // The mesh's vertices on the cut.
    const std::vector<char>& Marks() const { return m_OnCut; }

private:
    std::vector<char> m_OnCut;
};

// The hull of a minimum wall around the mesh (a stump, a tooth): its offset surface at the
// distance on the side its normals face, clipped at the mesh's cut border as an offset coping of
// the minimum wall is. The mesh moved along its vertex normals is
// no such surface: wherever the normals turn sharply it comes far nearer the mesh than the
// distance (and crosses itself). The offset is sampled every resolution millimetres; an empty
// mesh where it fails.
// The offset is taken of the mesh made two-manifold and closed but at its cut first: a scan's
// sliver folded back on an edge of three triangles turns the offset's side there, and the
// offset then has a hole over it, through which the rays of a wall check meet nothing.
inline CObjTriMesh OffsetHull(const CObjTriMesh& mesh, float distance, float resolution = kHullResolution)
{
    CObjTriMesh source(mesh), offset;
    CQNLMeshFunc cleanup;
    source.CalcBoundingBox();
    source.BuildEdges();
    cleanup.RemoveMultiEdges(&source, &source);
    cleanup.ClearSingleVertexConnections(&source, &source, 0);
    source.CalcBoundingBox();
    source.BuildEdges();
    source.CalcNormals();
    CObjTriMesh closed;
    if (CVorlo_MATriangulation().FillBorders(&source, &closed, -1, 1) == 0)
        source = closed;
    source.CalcNormals();
    source.CalcBoundingBox();
    source.CalcAvgEdgeLength();
    const std::vector<float> offsets(source.m_Points.size(), distance);
    CQNLOffsetParallel parallel;
    parallel.m_bSilent = 1;
    if (parallel.Offset(&source, &offset, resolution, &offsets, -1.0f, 1.0f, 1, 0) != 0)
        return CObjTriMesh();
    const CutBorder cut(source);
    // An offset triangle whose middle is nearest to a point of the cut border (the offset's
    // roll round the border) goes: the hull ends over the border.
    source.UpdateMeshGrid(3.0f * source.GetAverageEdgeLength());
    CObjTriMesh hull;
    if (CQNLOffset::CutOffNearestToBorder(source, offset, cut.Marks(), 2.0f * distance + resolution, &hull) != 0)
        return CObjTriMesh();
    hull.CalcNormals();
    hull.CalcBoundingBox();
    hull.CalcAvgEdgeLength();
    return hull;
}

// The stump's surface as a cloud with outward normals and uniform noise of the given size.
inline void MakeStumpCloud(CObjPtCloud& cloud, float noise, unsigned seed = 7)
{
    CObjTriMesh mesh;
    MakeStumpMesh(mesh, 360, 0.05f);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-noise, noise);
    for (const CQNLPt& p : mesh.m_Points) {
        CQNLPt q = p;
        q.x += jitter(random);
        q.y += jitter(random);
        q.z += jitter(random);
        q.state = 0;
        cloud.AddPoint(q);
    }
    cloud.CalcBoundingBox();
}

} // namespace stump_fixtures
