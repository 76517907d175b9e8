// Closing the holes of a mesh with the front: the mesh's vertices become the work cloud, each
// border's open edges the front, and a closing triangle may not overlap the mesh around it. A
// patch stays only when it closes its whole border.

#include <cmath>
#include <map>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshing.h"

namespace {
// Closes mesh borders in steps that share m_Edges, m_pCloud and the points' state fields. The mesh
// is copied into the work cloud and the edge records; then, border by border, the open edges get
// candidates and return to the front, Advance runs, and the new triangles are counted and kept or
// cut off. A work point's state holds its mesh index; a mesh point's state holds first its work
// index, later its open-edge count, so the order of steps matters.
constexpr float kPi = 3.14159265f;
// Triangles turned more than 30 degrees from a candidate triangle cannot overlap it.
constexpr float kParallelCosine = 0.8660254f;

// Whether the 2-D segments p0-p1 and q0-q1 cross inside both (parameters 0.01 .. 0.99).
bool SegmentsCross(const double* p0, const double* p1, const double* q0, const double* q1)
{
    // Solves p0 + s * (p1 - p0) = q0 + t * (q1 - q0) by Cramer's rule. For p (0,0)-(2,0) and q
    // (1,-1)-(1,1), det is 4 and s = t = 0.5, a crossing; with q starting at (1,0), t is 0 and the
    // touch does not count.
    const double dx = p1[0] - p0[0], dy = p1[1] - p0[1], ex = q1[0] - q0[0], ey = q1[1] - q0[1];
    const double det = dx * ey - dy * ex;
    if (std::fabs(det) < 1e-6)
        return false;
    const double fx = q0[0] - p0[0], fy = q0[1] - p0[1];
    const double s = (fx * ey - fy * ex) / det, t = (fx * dy - fy * dx) / det;
    return s >= 0.01 && s <= 0.99 && t >= 0.01 && t <= 0.99;
}
} // namespace

// Rebuilds the work cloud and edge records from the mesh. Only vertices used by a triangle are
// copied, in order of first use; an unused one keeps state -1. Afterwards m_pCloud is m_OwnCloud,
// so point indices in m_Edges are work indices.
void CQNLMeshing::LoadMeshIntoFront(CObjTriMesh* mesh, float radius, float maxAngle)
{
    m_fSearchRadius = radius;
    m_fMaxAngle = maxAngle;
    m_pMesh = mesh;
    m_OwnCloud.Clear();
    m_pCloud = &m_OwnCloud;
    m_bUseNormals = 0;
    m_OwnCloud.m_Points.reserve(mesh->m_Points.size());
    for (CQNLPt& p : mesh->m_Points)
        p.state = -1;
    m_Edges.Init(&m_OwnCloud, mesh);
    std::vector<int> workOf(mesh->m_Points.size(), -1);
    for (int j = 0; j < mesh->GetNumTriangles(); ++j) {
        const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(j)];
        int w[3];
        for (int m = 0; m < 3; ++m) {
            int& work = workOf[static_cast<size_t>(tri.v[m])];
            if (work < 0) {
                CQNLPt copy = mesh->m_Points[static_cast<size_t>(tri.v[m])];
                copy.state = tri.v[m];
                work = m_OwnCloud.GetNumPoints();
                m_OwnCloud.AddPoint(copy);
            }
            w[m] = work;
        }
        const float n[3] = {tri.nx, tri.ny, tri.nz};
        for (int m = 0; m < 3; ++m) {
            // With candidate -1 the open reverse edge enters the front at 180 degrees, and the
            // candidate searches turn it down until FillBorder resets it.
            m_Edges.AddHalfEdge(w[m], w[(m + 1) % 3], n, -1, j);
            // The claim counted open edges on the vertex states; they hold work indices here.
            mesh->m_Points[static_cast<size_t>(tri.v[m])].state = w[m];
            mesh->m_Points[static_cast<size_t>(tri.v[(m + 1) % 3])].state = w[(m + 1) % 3];
        }
    }
    m_OwnCloud.CalcBoundingBox();
}

// The border point lists are owned and deleted here. An angle limit of pi rules out no triangle,
// and the empty extra cloud means that no inner points are added.
void CQNLMeshing::FillBorders()
{
    CObjTriMesh* mesh = m_pMesh;
    mesh->BuildEdges();
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(mesh, borders);
    m_Edges.Clear();
    LoadMeshIntoFront(mesh, m_fSearchRadius, kPi);
    CObjPtCloud extra;
    for (size_t i = 0; i < borders.size(); ++i) {
        const int r = FillBorder(borders[i], &extra);
        m_pMonitor->LogFormat("Border %d: %d points: ", static_cast<int>(i), borders[i]->GetNumPoints());
        m_pMonitor->Log(r == 0 ? "Filled\n" : "Not filled\n");
        delete borders[i];
    }
}

int CQNLMeshing::FillBorder(CObjPtCloud* border, CObjPtCloud* extra)
{
    CObjTriMesh* mesh = m_pMesh;
    const int B = border->GetNumPoints();
    const int E = extra ? extra->GetNumPoints() : 0;
    const int P = mesh->GetNumPoints(), T = mesh->GetNumTriangles();
    for (int e = 0; e < E; ++e) {
        CQNLPt p = extra->m_Points[static_cast<size_t>(e)];
        p.state = -1;
        m_pCloud->AddPoint(p);
    }
    for (int w = 0; w < m_pCloud->GetNumPoints(); ++w) {
        // A previous border's run left open-edge counts in the mesh states; the corner lookup
        // below needs work indices, so they are written back.
        const int s = m_pCloud->m_Points[static_cast<size_t>(w)].state;
        if (s >= 0)
            mesh->m_Points[static_cast<size_t>(s)].state = w;
    }
    if (E == 0) {
        m_pCloud->UpdateGrid(3.0f * m_pCloud->GetAvgPointDistance());
    } else {
        m_pCloud->CalcBoundingBox();
        m_pCloud->CalcAvgPointDistance();
        m_pCloud->BuildGrid(3.0f * m_pCloud->m_fAvgPointDistance);
    }

    auto workOfCorner = [&](int t, int k) {
        return mesh->m_Points[static_cast<size_t>(mesh->m_Triangles[static_cast<size_t>(t)].v[k])].state;
    };
    for (const CQNLPt& b : border->m_Points) {
        // A border point's state is 3 * triangle + corner: 14 means corner 2 of triangle 4. That
        // triangle's edge runs from corner 2 to corner 0, so the open edge beside it runs from 0
        // to 2. The sign needs its own test since -1 / 3 is 0.
        const int t = b.state / 3, k = b.state % 3;
        if (b.state < 0 || t >= T)
            continue;
        const int to = workOfCorner(t, k), from = workOfCorner(t, (k + 1) % 3);
        const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
        const float nb[3] = {tri.nx, tri.ny, tri.nz};
        // A candidate of -1 would make FindCandidateChecked return at once, so it is reset to -2
        // before the search.
        m_Edges.SetCandidate(from, to, -2);
        const int c = FindCandidateChecked(from, to, nb);
        m_Edges.SetCandidate(from, to, c);
        // An earlier border's run emptied the front of every other border's keys; each border
        // puts its own edges back before it is closed.
        m_Edges.RequeueFrontEdge(from, to);
    }
    for (const CQNLPt& b : border->m_Points) {
        if (b.state < 0 || b.state / 3 >= T)
            continue;
        const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(b.state / 3)];
        // Marks the ends of this border's edges; the loop below turns the mark into 2 open edges
        // and the work indices of other vertices into 0, which keeps those from being chosen as
        // candidates.
        mesh->m_Points[static_cast<size_t>(tri.v[b.state % 3])].state = -1;
        mesh->m_Points[static_cast<size_t>(tri.v[(b.state % 3 + 1) % 3])].state = -1;
    }
    for (CQNLPt& p : mesh->m_Points)
        p.state = p.state < 0 ? 2 : 0;

    m_Edges.ClearTriangleList();
    Advance([] {}, true);

    CObjTriMesh patch;
    ExtractNewTriangles(T, &patch);
    int open = 0;
    if (patch.GetNumTriangles() > 0) {
        patch.BuildEdges();
        const CQNLMeshEdges* edges = patch.GetEdges();
        for (int t = 0; t < patch.GetNumTriangles(); ++t)
            for (int k = 0; k < 3; ++k)
                open += edges->GetNeighbourIndex(t, k) < 0 ? 1 : 0;
    }
    // Patch sides without a neighbour must number exactly B. A border of 5 points closed by 3
    // triangles has 9 sides, 4 of them paired along 2 inner edges, which leaves 5. An empty patch
    // does not count as closing anything.
    if (patch.GetNumTriangles() > 0 && open == B) {
        mesh->DropDerivedData();
        return 0;
    }
    TruncateMesh(P, T);
    if (E > 0) {
        m_pCloud->m_Points.resize(m_pCloud->m_Points.size() - static_cast<size_t>(E));
        m_pCloud->DeleteGrid();
    }
    return -1;
}

// Copies the triangles from index first on, with vertices renumbered by first use: (40,7,12)
// becomes (0,1,2) and a following (7,40,55) becomes (1,0,3). With nothing new, output ends empty.
void CQNLMeshing::ExtractNewTriangles(int first, CObjTriMesh* output)
{
    output->Clear();
    const int count = m_pMesh->GetNumTriangles() - first;
    if (count > 0) {
        output->m_Triangles.reserve(static_cast<size_t>(count));
        output->m_Points.reserve(2 * static_cast<size_t>(count));
        std::map<int, int> newIndex;
        for (int t = first; t < m_pMesh->GetNumTriangles(); ++t) {
            CQNLMeshTri tri = m_pMesh->m_Triangles[static_cast<size_t>(t)];
            for (int& v : tri.v) {
                auto [it, fresh] = newIndex.emplace(v, output->GetNumPoints());
                if (fresh)
                    output->AddPoint(m_pMesh->m_Points[static_cast<size_t>(v)]);
                v = it->second;
            }
            output->AddTriangle(tri);
        }
    }
    output->m_Points.shrink_to_fit();
    output->m_Triangles.shrink_to_fit();
    output->CalcBoundingBox();
}

// Picks the point x that sees the edge under the widest angle and whose triangle does not overlap
// the mesh. Returns a work index or -1; nb is the normal of the triangle behind the edge.
int CQNLMeshing::FindCandidateChecked(int from, int to, const float* nb)
{
    if (const CEdges::EdgeRecord* r = m_Edges.FindRecord(from, to); r && r->candidate == -1)
        return -1;
    std::vector<CQNLPt>& pts = m_pCloud->m_Points;
    const float* A = &pts[static_cast<size_t>(from)].x;
    const float* B = &pts[static_cast<size_t>(to)].x;
    float m[3], h = 0.0f;
    EdgeFrame(from, to, nb, m_fSearchRadius, m, h);
    const float slab = 0.5f * m_pCloud->GetAvgPointDistance();
    auto meshIndex = [&](int w) { return pts[static_cast<size_t>(w)].state; };

    int result = -1;
    float best = -2.0f * kPi;
    std::set<const CQNLMeshTri*> near;
    for (const CQNLPt* p : m_NbList) {
        const int x = static_cast<int>(p - pts.data());
        if (p->state == -2 || x == from || x == to || m[0] * p->x + m[1] * p->y + m[2] * p->z < h)
            continue;
        if (p->state >= 0 && OpenEdges(x) < 1)
            continue;
        const float* X = &p->x;
        float u = m_pMath->AngleAtVertex(A, X, B);
        float nx[3];
        m_pMath->TriangleNormal(A, B, X, nx);
        // A triangle folded back over its neighbour loses pi and so ranks below the upright ones:
        // an upright 60 degrees scores 1.05, a folded 150 degrees 2.62 - 3.14 = -0.52.
        if (nx[0] * nb[0] + nx[1] * nb[1] + nx[2] * nb[2] < 0.0f)
            u -= kPi;
        // These tests come first so that the costly overlap test runs only for a point that would
        // replace the best one. On equal angles the later point wins.
        if (best > u || m_pMath->AngleAtVertex(B, A, X) > m_fMaxAngle || m_pMath->AngleAtVertex(A, B, X) > m_fMaxAngle ||
            !m_Edges.IsEdgeFree(to, x) || !m_Edges.IsEdgeFree(x, from))
            continue;

        // Overlap: the mesh triangles around the three vertices and around the points inside
        // the circumsphere, tested in the plane of the candidate triangle.
        float centre[3], nc[3], R = 0.0f;
        if (m_pMath->Circumcircle(A, B, X, centre, nc, &R) != 0)
            continue;
        near.clear();
        m_Edges.CollectTriangles(from, near);
        m_Edges.CollectTriangles(to, near);
        m_Edges.CollectTriangles(x, near);
        for (const CQNLPt* q : m_NbList)
            if (m_pMath->SquaredDistance(centre, &q->x) < R * R)
                m_Edges.CollectTriangles(static_cast<int>(q - pts.data()), near);
        const float up[3] = {0.0f, 0.0f, 1.0f};
        float Rm[9], tm[3];
        // Turns the candidate's normal to z, so the triangle lies flat at height c2[0][2] and the
        // crossing test needs only x and y.
        m_pMath->TransformFromDirections(A, A, nx, up, Rm, tm, false);
        auto map = [&](const float* in, double* out) {
            float o[3];
            m_pMath->TransformPoint(in, o, Rm, tm);
            out[0] = o[0];
            out[1] = o[1];
            out[2] = o[2];
        };
        double c2[3][3];
        map(A, c2[0]);
        map(B, c2[1]);
        map(X, c2[2]);
        const int own[3] = {meshIndex(from), meshIndex(to), meshIndex(x)};
        bool overlaps = false;
        for (const CQNLMeshTri* tri : near) {
            int shared = 0;
            for (int v : tri->v)
                shared += (v == own[0] || v == own[1] || v == own[2]) ? 1 : 0;
            if (shared > 1 || tri->nx * nx[0] + tri->ny * nx[1] + tri->nz * nx[2] < kParallelCosine)
                continue;
            double t2[3][3];
            int above = 0, below = 0;
            for (int k = 0; k < 3; ++k) {
                map(&m_pMesh->m_Points[static_cast<size_t>(tri->v[k])].x, t2[k]);
                const double height = t2[k][2] - c2[0][2];
                above += height > slab ? 1 : 0;
                below += height < -slab ? 1 : 0;
            }
            // Three corners beyond the slab on one side mean another layer of the surface. With an
            // average distance of 2 the slab is 1: heights 1.2, 1.5 and 3 are passed over, while
            // 0.5, 1.5 and 3 are tested.
            if (above == 3 || below == 3)
                continue;
            for (int i = 0; i < 3 && !overlaps; ++i)
                for (int j = 0; j < 3 && !overlaps; ++j)
                    overlaps = SegmentsCross(c2[i], c2[(i + 1) % 3], t2[j], t2[(j + 1) % 3]);
            if (overlaps)
                break;
        }
        if (overlaps)
            continue;
        result = x;
        best = u;
    }
    return result;
}

// Chooses by the widest angle too, but without the overlap test and the fold penalty; here the
// first of equal angles wins.
int CQNLMeshing::FindCandidateFast(int from, int to, const float* n)
{
    if (const CEdges::EdgeRecord* r = m_Edges.FindRecord(from, to); r && r->candidate == -1)
        return -1;
    std::vector<CQNLPt>& pts = m_pCloud->m_Points;
    const float* A = &pts[static_cast<size_t>(from)].x;
    const float* B = &pts[static_cast<size_t>(to)].x;
    float m[3], h = 0.0f;
    EdgeFrame(from, to, n, m_fSearchRadius, m, h);
    int result = -1;
    float best = -1.0f;
    for (const CQNLPt* p : m_NbList) {
        const int x = static_cast<int>(p - pts.data());
        if (x == from || x == to || p->state == -2 || (p->state >= 0 && OpenEdges(x) < 1))
            continue;
        if (m_bUseNormals && p->nx * n[0] + p->ny * n[1] + p->nz * n[2] < m_fNormalThreshold)
            continue;
        if (m[0] * p->x + m[1] * p->y + m[2] * p->z < h)
            continue;
        if (m_pMath->AngleAtVertex(B, A, &p->x) > m_fMaxAngle || m_pMath->AngleAtVertex(A, B, &p->x) > m_fMaxAngle ||
            !m_Edges.IsEdgeFree(to, x) || !m_Edges.IsEdgeFree(x, from))
            continue;
        const float angle = m_pMath->AngleAtVertex(A, &p->x, B);
        if (angle > best) {
            best = angle;
            result = x;
        }
    }
    return result;
}
