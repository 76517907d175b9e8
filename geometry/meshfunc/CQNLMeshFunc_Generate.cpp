// The mesh toolbox: point insertion into triangles and generated meshes (the subdivided
// icosahedron sphere).
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

namespace {

// More levels than this would ask for more than 20 million triangles.
constexpr int kMaxIcosphereLevels = 10;

} // namespace

// Starts from a unit icosahedron, splits each triangle into four per level and pushes new vertices
// out to the unit sphere, then scales and moves the result. The mesh must come in empty, since the
// face table refers to points 0 to 11. Level L gives 20 * 4^L triangles and 10 * 4^L + 2 points,
// so level 2 has 320 and 162.
void CQNLMeshFunc::MakeIcosphere(const float* centre, float radius, int levels, CObjTriMesh* out)
{
    const float f = (1.0f + std::sqrt(5.0f)) / 2.0f;
    // The corners have length sqrt(f * f + 1), about 1.902; this factor of about 0.526 brings them
    // to length 1.
    const float scale = 1.0f / std::sqrt(f * f + 1.0f);
    const float corners[12][3] = {{f, 1, 0}, {-f, 1, 0}, {f, -1, 0}, {-f, -1, 0}, {1, 0, f}, {1, 0, -f},
                                  {-1, 0, f}, {-1, 0, -f}, {0, f, 1}, {0, -f, 1}, {0, f, -1}, {0, -f, -1}};
    const int faces[20][3] = {{0, 8, 4}, {1, 10, 7}, {2, 9, 11}, {7, 3, 1}, {0, 5, 10}, {3, 9, 6}, {3, 11, 9},
                              {8, 6, 4}, {2, 4, 9}, {3, 7, 11}, {4, 2, 0}, {9, 4, 6}, {2, 11, 5}, {0, 10, 8},
                              {5, 0, 2}, {10, 5, 7}, {1, 6, 8}, {1, 8, 10}, {6, 1, 3}, {11, 7, 5}};
    for (const auto& c : corners) {
        CQNLPt p{};
        p.x = c[0] * scale;
        p.y = c[1] * scale;
        p.z = c[2] * scale;
        out->AddPoint(p);
    }
    for (const auto& v : faces) {
        CQNLMeshTri t{};
        t.v[0] = v[0];
        t.v[1] = v[1];
        t.v[2] = v[2];
        out->AddTriangle(t);
    }
    m_pMonitor->LogFormat("Pts: %d, tris: %d\n", out->GetNumPoints(), out->GetNumTriangles());

    std::map<std::pair<int, int>, int> midpoints;
    // The unit-length midpoint of edge (a, b), created once per edge and level.
    const auto midpoint = [&](int a, int b) {
        const auto key = std::minmax(a, b);
        const auto found = midpoints.find(key);
        if (found != midpoints.end())
            return found->second;
        const CQNLPt &A = out->m_Points[a], &B = out->m_Points[b];
        // The coordinates are read before AddPoint, which can reallocate the point array and leave
        // A and B dangling.
        float m[3] = {(A.x + B.x) * 0.5f, (A.y + B.y) * 0.5f, (A.z + B.z) * 0.5f};
        m_pMath->Normalize(m[0], m[1], m[2]);
        CQNLPt p{};
        p.x = m[0];
        p.y = m[1];
        p.z = m[2];
        out->AddPoint(p);
        midpoints.emplace(key, out->GetNumPoints() - 1);
        return out->GetNumPoints() - 1;
    };
    levels = std::clamp(levels, 0, kMaxIcosphereLevels);
    for (int level = 0; level < levels; ++level) {
        // Every edge of the previous level has been split, so none of the old keys can be asked
        // for again.
        midpoints.clear();
        // Fixed before the loop, because the children appended below must not be split again in
        // this level.
        const int n = out->GetNumTriangles();
        // Midpoints in triangle order, each edge taken where it runs upwards.
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) {
                const int a = out->m_Triangles[i].v[k], b = out->m_Triangles[i].v[(k + 1) % 3];
                // Neighbouring triangles run along a shared edge in opposite directions, so
                // exactly one of them meets it upwards. This pass therefore creates all midpoints,
                // and the next loop only looks them up.
                if (b >= a)
                    midpoint(a, b);
            }
        for (int i = 0; i < n; ++i) {
            const int a = out->m_Triangles[i].v[0], b = out->m_Triangles[i].v[1], c = out->m_Triangles[i].v[2];
            const int ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            // All four children keep the parent's winding. The middle one takes the parent's slot
            // and the three corner ones are appended.
            const int children[4][3] = {{ab, bc, ca}, {a, ab, ca}, {b, bc, ab}, {c, ca, bc}};
            for (int k = 0; k < 4; ++k) {
                CQNLMeshTri t{};
                t.v[0] = children[k][0];
                t.v[1] = children[k][1];
                t.v[2] = children[k][2];
                if (k == 0)
                    out->m_Triangles[i] = t;
                else
                    out->AddTriangle(t);
            }
        }
        m_pMonitor->LogFormat("Pts: %d, tris: %d\n", out->GetNumPoints(), out->GetNumTriangles());
    }
    // Scaling comes last because the midpoints are normalized about the origin, which works only
    // while the sphere is still a centred unit sphere.
    ScaleFromOrigin(out, centre, radius);
    out->BuildEdges();
    out->CalcNormals();
}

// Each cloud point names its triangle in its state and splits it into three. Further points in the
// same triangle split the child that holds them, found through the split history, so the result
// depends on the order of the points. Every inserted point adds two triangles net.
void CQNLMeshFunc::SubdivideWithPoints(CObjTriMesh* mesh, const CObjPtCloud* cloud)
{
    const int T0 = mesh->GetNumTriangles(), P0 = mesh->GetNumPoints();
    // Three child indices per triangle, -1 while it is unsplit. The table grows along with the
    // triangle array.
    std::vector<int> children(3 * static_cast<size_t>(T0), -1);
    int inserted = 0;
    for (const CQNLPt& X : cloud->m_Points) {
        const int t0 = X.state;
        if (t0 < 0 || t0 >= T0)
            continue; // names no triangle of the mesh: nothing to split
        // Copied by value, since adding triangles can reallocate the array. All descendants use
        // this one normal for the side tests and as their own.
        const float N[3] = {mesh->m_Triangles[t0].nx, mesh->m_Triangles[t0].ny, mesh->m_Triangles[t0].nz};
        const float x[3] = {X.x, X.y, X.z};
        // Descend the split history to the child that holds X.
        int t = t0;
        while (children[3 * static_cast<size_t>(t)] >= 0) {
            const int* v = mesh->m_Triangles[t].v;
            // Every child stores the inserted point as its third corner, so the first child is
            // enough to recover where the parent was split.
            const CQNLPt& P = mesh->m_Points[mesh->m_Triangles[children[3 * static_cast<size_t>(t)]].v[2]];
            const float p[3] = {P.x, P.y, P.z};
            float side[3];
            for (int k = 0; k < 3; ++k) {
                const CQNLPt& C = mesh->m_Points[v[k]];
                const float c[3] = {C.x, C.y, C.z};
                const float a[3] = {x[0] - c[0], x[1] - c[1], x[2] - c[2]};
                const float b[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
                const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                side[k] = n[0] * N[0] + n[1] * N[1] + n[2] * N[2];
            }
            // A positive side[k] puts X clockwise, seen against N, of the ray from corner k to P.
            // With corners (0,0), (4,0), (0,4), P (1,1) and X (2,0.5), side[0] is 1.5 and side[1]
            // is -0.5, which selects child 0. Ties fall through to some child, so the descent
            // always continues.
            const int child = side[0] > 0 && side[1] <= 0 ? 0 : side[1] > 0 && side[2] <= 0 ? 1 : 2;
            t = children[3 * static_cast<size_t>(t) + child];
        }
        CQNLPt added{};
        added.x = X.x;
        added.y = X.y;
        added.z = X.z;
        added.nx = N[0];
        added.ny = N[1];
        added.nz = N[2];
        mesh->AddPoint(added);
        ++inserted;
        const int xi = mesh->GetNumPoints() - 1;
        const int a = mesh->m_Triangles[t].v[0], b = mesh->m_Triangles[t].v[1], c = mesh->m_Triangles[t].v[2];
        mesh->m_Triangles[t].flag = -1;
        const int first = mesh->GetNumTriangles();
        const int corners[3][3] = {{a, b, xi}, {b, c, xi}, {c, a, xi}};
        for (int k = 0; k < 3; ++k) {
            children[3 * static_cast<size_t>(t) + k] = first + k;
            CQNLMeshTri child{};
            std::copy(corners[k], corners[k] + 3, child.v);
            child.nx = N[0];
            child.ny = N[1];
            child.nz = N[2];
            // The entry triangle's index travels down all generations, so compaction knows which
            // slot a survivor belongs to; being non-negative, it cannot be mistaken for the split
            // mark.
            child.flag = t0;
            mesh->AddTriangle(child);
        }
        children.resize(children.size() + 9, -1);
    }
    // Compaction: split children go; the first survivor of an entry triangle takes its slot,
    // the others follow the entry triangles in creation order.
    std::vector<CQNLMeshTri>& tris = mesh->m_Triangles;
    size_t write = T0;
    for (size_t read = T0; read < tris.size(); ++read) {
        if (tris[read].flag == -1)
            continue;
        const int entry = tris[read].flag;
        // The first survivor overwrites the -1 flag, which sends the later ones to the tail. With
        // 10 triangles and one point in triangle 4, children 10, 11 and 12 land in slots 4, 10 and
        // 11. The write position never passes the read position.
        if (tris[entry].flag == -1)
            tris[entry] = tris[read];
        else
            tris[write++] = tris[read];
    }
    tris.resize(write);
    m_pMonitor->LogFormat("Subdivision with %d points: %d->%d pts, %d->%d tris\n", inserted, P0,
                          mesh->GetNumPoints(), T0, mesh->GetNumTriangles());
    // Clear() drops the edges, grid, cached lengths and centre; the data is put back after it.
    std::vector<CQNLPt> points = std::move(mesh->m_Points);
    std::vector<CQNLMeshTri> triangles = std::move(mesh->m_Triangles);
    mesh->Clear();
    mesh->m_Points = std::move(points);
    mesh->m_Triangles = std::move(triangles);
    mesh->InvalidateDisplayList();
}

// Scales about the origin first and then shifts: (0,0,1) with radius 5 and centre (10,0,0) becomes
// (10,0,5). Edges and normals are left to the caller.
void CQNLMeshFunc::ScaleFromOrigin(CObjTriMesh* mesh, const float* centre, float radius)
{
    for (CQNLPt& p : mesh->m_Points) {
        p.x = centre[0] + radius * p.x;
        p.y = centre[1] + radius * p.y;
        p.z = centre[2] + radius * p.z;
    }
    mesh->DropDerivedData();
    mesh->CalcBoundingBox();
}
