// Ring finder: records, the half-edge form of the mesh, sharp edges and double edges.
#include "meshops/rings/CHalvex_Main.h"

#include <algorithm>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// Two triangles meeting at this angle (radians) or more make a sharp edge.
constexpr float kSharpAngle = 0.5235988f;

} // namespace

// Written as (F0, F1, S1, S0), the cell (1, 2, 3, 4) becomes (3, 4, 1, 2): the old end rung,
// vertices 2 and 3, is now the start rung with its sides exchanged.
void CHalvex_Main::CDoubleEdge::TurnRound()
{
    std::swap(F0, S1);
    std::swap(F1, S0);
}

bool CHalvex_Main::CDoubleCurve::IsClosed() const
{
    if (m_Edges.empty())
        return false;
    const CDoubleEdge& l = Edge(Size() - 1);
    const CDoubleEdge& f = Edge(0);
    // The sides must match as well: a curve that comes back to its start rung with the sides
    // crossed counts as open.
    return l.F1 == f.F0 && l.S1 == f.S0;
}

void CHalvex_Main::CDoubleCurve::TurnRound()
{
    // The cells live in the owner's list, so this turns them for whoever else uses the same index.
    // Turning and reversing belong together; either alone would break the rule that consecutive
    // cells share a rung.
    for (int k : m_Edges)
        (*m_pOwner)[k].TurnRound();
    std::reverse(m_Edges.begin(), m_Edges.end());
}

int CHalvex_Main::CDoubleCurve::CountProper() const
{
    int n = 0;
    for (int k : m_Edges)
        n += (*m_pOwner)[k].IsProper() ? 1 : 0;
    return n;
}

// Cells (1, 2, 3, 4) and (2, 5, 6, 3), written as (F0, F1, S1, S0), give 1, 2, 4, 3, 5, 6. Just
// the previous cell is compared, so a closed curve lists its first rung again at the end.
int CHalvex_Main::CDoubleCurve::CollectVertices(std::vector<int>& out) const
{
    const size_t before = out.size();
    for (int i = 0; i < Size(); ++i) {
        const CDoubleEdge& d = Edge(i);
        const CDoubleEdge* prev = i > 0 ? &Edge(i - 1) : nullptr;
        if (!prev || d.F0 != prev->F1)
            out.push_back(d.F0);
        if (d.F1 != d.F0)
            out.push_back(d.F1);
        if (!prev || d.S0 != prev->S1)
            out.push_back(d.S0);
        if (d.S1 != d.S0)
            out.push_back(d.S1);
    }
    return static_cast<int>(out.size() - before);
}

int CHalvex_Main::BuildStructure(CObjTriMesh* mesh)
{
    mesh->UpdateEdges();
    // The numbering must precede the build, which carries it into the vertex records for
    // MeshVertex. It overwrites the caller's states.
    for (int i = 0; i < mesh->GetNumPoints(); ++i)
        mesh->m_Points[i].state = i;
    const int result = m_Structure.BuildFromMesh(mesh);
    if (result != CQNLHalfEdgeStructure::kBuildOk)
        return result;
    // The sharpness test needs face normals of the positions, whatever the mesh stored.
    for (int t = 0; t < m_Structure.m_nTriangles; ++t)
        m_Structure.UpdateFaceNormal(&m_Structure.m_HalfEdges[3 * static_cast<size_t>(t)]);
    return result;
}

int CHalvex_Main::FindRings(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& rings)
{
    const int timer = m_pMonitor->StartTimer();
    // Kept for the failure path alone; after a successful build the states stay changed.
    std::vector<int> states(mesh->GetNumPoints());
    for (int i = 0; i < mesh->GetNumPoints(); ++i)
        states[i] = mesh->m_Points[i].state;
    if (BuildStructure(mesh) != CQNLHalfEdgeStructure::kBuildOk) {
        for (int i = 0; i < mesh->GetNumPoints(); ++i)
            mesh->m_Points[i].state = states[i];
        m_pMonitor->Log("Ring finder: the mesh is not a two-manifold\n");
        return -1;
    }
    std::vector<CHalfEdge*> sharp;
    FindSharpEdges(sharp);
    CreateDoubleEdges(sharp);
    CurveList curves;
    BuildCurves(curves);
    CompleteCurves(curves);
    const size_t before = rings.size();
    BuildRingClouds(curves, mesh, sharp, rings);
    m_pMonitor->LogElapsed(timer, StrFormat("Found %d rings", static_cast<int>(rings.size() - before)));
    return 0;
}

int CHalvex_Main::FindSharpEdges(std::vector<CHalfEdge*>& sharp)
{
    for (CHalfEdge& h : m_Structure.m_HalfEdges)
        Mark(&h) = 0;
    const float* normals = m_Structure.m_FaceNormals.data();
    for (CHalfEdge& h : m_Structure.m_HalfEdges) {
        // Already marked through its twin, so each inner edge is judged once.
        if (Mark(&h) != 0)
            continue;
        if (!h.m_pTwin) {
            Mark(&h) = kBorder;
            continue;
        }
        const float angle = m_pMath->AngleBetween(normals + 3 * m_Structure.Triangle(&h),
                                                  normals + 3 * m_Structure.Triangle(h.m_pTwin));
        // An angle of exactly the limit is sharp. Both half-edges are listed, so the returned
        // count is twice the number of sharp edges.
        if (angle < kSharpAngle) {
            Mark(&h) = Mark(h.m_pTwin) = kSmooth;
        } else {
            Mark(&h) = Mark(h.m_pTwin) = kSharp;
            sharp.push_back(&h);
            sharp.push_back(h.m_pTwin);
        }
    }
    return static_cast<int>(sharp.size());
}

void CHalvex_Main::CreateDoubleEdges(const std::vector<CHalfEdge*>& sharp)
{
    m_DoubleEdges.clear();
    m_EdgeMap.assign(m_Structure.m_HalfEdges.size(), -1);
    // The mark is tested again because an earlier half-edge may have taken this one as its
    // partner. The twin keeps its own mark and can form a cell on the other side.
    for (CHalfEdge* h : sharp)
        if (Mark(h) == kSharp)
            CreateDoubleEdge(h, kSharpAngle);
}

// Angle between the directions A to B and C to D after projection onto the plane. The order of the
// points decides between nearly 0 and nearly 180 degrees for parallel edges.
float CHalvex_Main::ProjectedAngle(const float* planePoint, const float* planeNormal, int A, int B, int C, int D)
{
    float a[3], b[3], c[3], d[3];
    m_pMath->ProjectPointOnPlane(Pos(A), planePoint, planeNormal, a);
    m_pMath->ProjectPointOnPlane(Pos(B), planePoint, planeNormal, b);
    m_pMath->ProjectPointOnPlane(Pos(C), planePoint, planeNormal, c);
    m_pMath->ProjectPointOnPlane(Pos(D), planePoint, planeNormal, d);
    float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float v[3] = {d[0] - c[0], d[1] - c[1], d[2] - c[2]};
    m_pMath->Normalize(u[0], u[1], u[2]);
    m_pMath->Normalize(v[0], v[1], v[2]);
    return m_pMath->AngleBetween(u, v);
}

// For a half-edge and its partner, start to start and end to end are the two diagonals of the
// cell, as they run in opposite directions. Squares suffice for comparing.
float CHalvex_Main::MaxEndDistanceSq(CHalfEdge* h, CHalfEdge* g)
{
    const float s = m_pMath->SquaredDistance(Pos(Start(h)), Pos(Start(g)));
    const float e = m_pMath->SquaredDistance(Pos(End(h)), Pos(End(g)));
    return std::max(0.0f, std::max(s, e));
}

// With h from A to B in triangle ABC, b is the edge D to C of the triangle beyond BC, and c the
// edge C to E of the triangle beyond CA. Either choice makes a cell of two triangles. Without a
// usable partner h stays sharp and nothing is recorded.
int CHalvex_Main::CreateDoubleEdge(CHalfEdge* h, float angleLimit)
{
    CHalfEdge* n = m_Structure.Next(h);
    CHalfEdge* p = m_Structure.Prev(h);
    CHalfEdge* b = n->m_pTwin ? m_Structure.Prev(n->m_pTwin) : nullptr;
    CHalfEdge* c = p->m_pTwin ? m_Structure.Next(p->m_pTwin) : nullptr;
    auto usable = [&](CHalfEdge*& g) {
        // Border and already paired half-edges drop out; a smooth one may serve as partner.
        if (g && Mark(g) != kSmooth && Mark(g) != kSharp)
            g = nullptr;
        if (!g || angleLimit <= 0.0f)
            return;
        // The plane of the four ends; g must run nearly parallel to h in it.
        const int ends[4] = {Start(h), End(h), Start(g), End(g)};
        float xyz[12], centre[3], normal[3];
        for (int k = 0; k < 4; ++k)
            std::copy(Pos(ends[k]), Pos(ends[k]) + 3, xyz + 3 * k);
        CCalcFitPlane fit;
        // Without a fitted plane the parallel test cannot be made, and the candidate stays.
        if (fit.FitPlaneArray(xyz, 4, centre, normal) != 0)
            return;
        // The ends of g are passed in reverse because g runs against h across the strip; a
        // parallel partner thus gives an angle near 0.
        if (ProjectedAngle(centre, normal, Start(h), End(h), End(g), Start(g)) > angleLimit)
            g = nullptr;
    };
    usable(b);
    usable(c);
    CHalfEdge* g = c ? c : b;
    // The candidate with the shorter longest diagonal wins; c is kept on a tie.
    if (b && c && MaxEndDistanceSq(h, b) < MaxEndDistanceSq(h, c))
        g = b;
    if (!g)
        return -1;
    Mark(h) = Mark(g) = kPaired;
    const int index = static_cast<int>(m_DoubleEdges.size());
    m_DoubleEdges.emplace_back(Start(h), End(h), Start(g), End(g));
    m_EdgeMap[m_Structure.Index(h)] = m_EdgeMap[m_Structure.Index(g)] = index;
    return index;
}
