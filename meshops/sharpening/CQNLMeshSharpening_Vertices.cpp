// Mesh sharpening: vertices moved to fit the filtered triangle normals, with needles, caps and
// fold-overs of the moving triangles removed before each pass.
#include "meshops/sharpening/CQNLMeshSharpening.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <parallel/algorithm>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/halfedge/CQNLHalfEdgeStructure.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

// Needle: an edge shorter than this ratio times another edge of its triangle.
constexpr float kNeedleRatio = 0.1f;
// Caps and fold-overs: 150 degrees.
constexpr float kCapAngle = 2.6179938f;
// A vertex move may not open a pair of neighbouring triangles beyond 140 degrees (the cosine),
// which keeps a margin to the fold-overs.
constexpr float kCosFoldGuard = -0.76604444f;

float* FaceNormal(CQNLHalfEdgeStructure& s, const CHalfEdge* h)
{
    return &s.m_FaceNormals[3 * static_cast<size_t>(s.Triangle(h))];
}

void CopyNormal(const float* from, float* to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

int CQNLMeshSharpening::RemoveNeedles(CQNLHalfEdgeStructure& structure, const std::vector<CHalfEdge*>& list,
                                      float ratio)
{
    return structure.RemoveNeedles(list, ratio);
}

namespace {

// The listed half-edges whose test holds on the structure as it stands, tested by threads (the
// passes below then test again only where a flip has changed a triangle).
template <class Test>
std::vector<unsigned char> Screen(const std::vector<CHalfEdge*>& list, Test test)
{
    std::vector<unsigned char> hits(list.size(), 0);
    const int n = static_cast<int>(list.size());
#pragma omp parallel for num_threads(CObjTriMesh::ThreadCount(list.size())) schedule(static)
    for (int i = 0; i < n; ++i)
        hits[static_cast<size_t>(i)] = test(list[static_cast<size_t>(i)]) ? 1 : 0;
    return hits;
}

} // namespace

int CQNLMeshSharpening::FoldsAroundEdge(CQNLHalfEdgeStructure& structure, CHalfEdge* h, bool swapped) const
{
    const float cosFold = std::cos(kCapAngle);
    CHalfEdge* g = h->m_pTwin;
    CHalfEdgeVertex *A, *B;
    GetHalfEdgeEnds(structure, h, A, B);
    CHalfEdgeVertex* C = structure.Next(h)->m_pTarget;
    CHalfEdgeVertex* D = structure.Next(g)->m_pTarget;
    // The four outer neighbours, by the edges B-C, C-A, A-D and D-B.
    CHalfEdge* outer[4] = {structure.Next(h)->m_pTwin, structure.Prev(h)->m_pTwin, structure.Next(g)->m_pTwin,
                           structure.Prev(g)->m_pTwin};
    float n[4][3] = {};
    for (int k = 0; k < 4; ++k) {
        CHalfEdge* o = outer[k];
        if (!o || !o->m_pTarget) {
            outer[k] = nullptr;
            continue;
        }
        CHalfEdgeVertex *s, *e;
        GetHalfEdgeEnds(structure, o, s, e);
        m_pMath->TriangleNormal(&s->x, &e->x, &structure.Next(o)->m_pTarget->x, n[k]);
    }
    // (A, B, C) and (B, A, D), or after the swap (C, D, B) and (D, C, A); each with the outer
    // neighbours along its edges.
    float first[3], second[3];
    int firstOuter[2], secondOuter[2];
    if (swapped) {
        m_pMath->TriangleNormal(&C->x, &D->x, &B->x, first);
        m_pMath->TriangleNormal(&D->x, &C->x, &A->x, second);
        firstOuter[0] = 3, firstOuter[1] = 0, secondOuter[0] = 1, secondOuter[1] = 2;
    } else {
        m_pMath->TriangleNormal(&A->x, &B->x, &C->x, first);
        m_pMath->TriangleNormal(&B->x, &A->x, &D->x, second);
        firstOuter[0] = 0, firstOuter[1] = 1, secondOuter[0] = 2, secondOuter[1] = 3;
    }
    int folds = Dot(first, second) <= cosFold;
    for (int k = 0; k < 2; ++k) {
        folds += outer[firstOuter[k]] && Dot(first, n[firstOuter[k]]) <= cosFold;
        folds += outer[secondOuter[k]] && Dot(second, n[secondOuter[k]]) <= cosFold;
    }
    return folds;
}

int CQNLMeshSharpening::RemoveCaps(CQNLHalfEdgeStructure& structure, const std::vector<CHalfEdge*>& list,
                                   float maxAngle)
{
    // A cap: a half-edge with a twin whose opposite angle is at least maxAngle. A flip changes
    // only the two triangles at its edge; their half-edges are tested again when their turn comes.
    const auto isCap = [&](CHalfEdge* h) {
        if (!h->m_pTarget || !h->m_pTwin)
            return false;
        CHalfEdgeVertex *start, *end;
        GetHalfEdgeEnds(structure, h, start, end);
        const CHalfEdgeVertex* third = structure.Next(h)->m_pTarget;
        return start && third && m_pMath->AngleAtVertex(&end->x, &third->x, &start->x) >= maxAngle;
    };
    const std::vector<unsigned char> screened = Screen(list, isCap);
    std::vector<unsigned char> changed(structure.m_FaceNormals.size() / 3, 0);
    int flips = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        CHalfEdge* h = list[i];
        if (!(changed[static_cast<size_t>(structure.Triangle(h))] ? isCap(h) : screened[i] && isCap(h)))
            continue;
        CHalfEdge* twin = h->m_pTwin;
        // A flip that would fold the surface is not made.
        if (FoldsAroundEdge(structure, h, true) <= FoldsAroundEdge(structure, h, false))
            flips += structure.SwapEdge(h) == 0;
        changed[static_cast<size_t>(structure.Triangle(h))] = 1;
        changed[static_cast<size_t>(structure.Triangle(twin))] = 1;
        // The triangle takes its neighbour's filtered normal whether or not the flip went
        // through.
        CopyNormal(FaceNormal(structure, twin), FaceNormal(structure, h));
    }
    return flips;
}

int CQNLMeshSharpening::RemoveFoldOvers(CQNLHalfEdgeStructure& structure, const std::vector<CHalfEdge*>& list,
                                        float maxAngle)
{
    const float cosA = std::cos(maxAngle);
    // A fold: an inner edge, taken from its lower vertex, whose two triangles' normals lie more
    // than maxAngle apart. Only a flip changes the triangles; theirs are tested again.
    const auto isFold = [&](CHalfEdge* h) {
        CHalfEdge* g = h->m_pTwin;
        if (!h->m_pTarget || !g || !g->m_pTarget)
            return false;
        int a = -1, b = -1;
        structure.GetHalfEdgeVertexIndices(h, a, b);
        if (a < 0 || a > b)
            return false;
        CHalfEdgeVertex *start, *end;
        GetHalfEdgeEnds(structure, h, start, end);
        float n1[3], n2[3];
        m_pMath->TriangleNormal(&start->x, &end->x, &structure.Next(h)->m_pTarget->x, n1);
        m_pMath->TriangleNormal(&end->x, &start->x, &structure.Next(g)->m_pTarget->x, n2);
        return Dot(n1, n2) <= cosA;
    };
    const std::vector<unsigned char> screened = Screen(list, isFold);
    std::vector<unsigned char> changed(structure.m_FaceNormals.size() / 3, 0);
    // The new triangle of e gets the face normal of its neighbour across the edge after e, or
    // across the edge before e when that is closer to its geometric normal G (or the only one);
    // G when it has neither.
    const auto inherit = [&](CHalfEdge* e, const float* G) {
        float* own = FaceNormal(structure, e);
        CopyNormal(G, own);
        const CHalfEdge* after = structure.Next(e)->m_pTwin;
        const CHalfEdge* before = structure.Prev(e)->m_pTwin;
        if (after)
            CopyNormal(FaceNormal(structure, after), own);
        if (before) {
            const float* n = FaceNormal(structure, before);
            if (!after || Dot(n, G) > Dot(FaceNormal(structure, after), G))
                CopyNormal(n, own);
        }
    };
    int flips = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        CHalfEdge* h = list[i];
        CHalfEdge* g = h->m_pTwin;
        const bool retest = g && (changed[static_cast<size_t>(structure.Triangle(h))] ||
                                  changed[static_cast<size_t>(structure.Triangle(g))]);
        if (!(retest ? isFold(h) : screened[i] && isFold(h)))
            continue;
        CHalfEdgeVertex *start, *end;
        GetHalfEdgeEnds(structure, h, start, end);
        CHalfEdgeVertex* c = structure.Next(h)->m_pTarget;
        CHalfEdgeVertex* d = structure.Next(g)->m_pTarget;
        // Only a flip that leaves fewer folds around the edge is made; without one, a moving
        // corner of the two triangles may go to the mean of its neighbours instead.
        if (FoldsAroundEdge(structure, h, true) >= FoldsAroundEdge(structure, h, false) || structure.SwapEdge(h) != 0) {
            if (UnfoldByCorner(structure, h)) {
                ++flips;
                changed[static_cast<size_t>(structure.Triangle(h))] = 1;
                changed[static_cast<size_t>(structure.Triangle(g))] = 1;
            }
            continue;
        }
        ++flips;
        changed[static_cast<size_t>(structure.Triangle(h))] = 1;
        changed[static_cast<size_t>(structure.Triangle(g))] = 1;
        // (A, B, C) and (B, A, D) are now (C, D, B) at h and (D, C, A) at g.
        float G[3];
        m_pMath->TriangleNormal(&c->x, &d->x, &end->x, G);
        inherit(h, G);
        m_pMath->TriangleNormal(&d->x, &c->x, &start->x, G);
        inherit(g, G);
    }
    return flips;
}

namespace {

// The geometric normals of the structure's triangles, three floats each (zero for a removed or
// degenerate triangle), computed by threads.
void GeometricNormals(CQNLHalfEdgeStructure& s, const CQNLMathCore& math, std::vector<float>& normals)
{
    const int T = static_cast<int>(s.m_HalfEdges.size() / 3);
    normals.assign(3 * static_cast<size_t>(T), 0.0f);
#pragma omp parallel for num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(T))) schedule(static)
    for (int t = 0; t < T; ++t) {
        const CHalfEdge* h = &s.m_HalfEdges[3 * static_cast<size_t>(t)];
        if (h[0].m_pTarget && h[1].m_pTarget && h[2].m_pTarget)
            math.TriangleNormal(&h[2].m_pTarget->x, &h[0].m_pTarget->x, &h[1].m_pTarget->x,
                                &normals[3 * static_cast<size_t>(t)]);
    }
}

} // namespace

namespace {

// The fan of a vertex (its outgoing half-edges) with the vertex at the position: the normals of
// its triangles go to normals (three floats per half-edge); then pair(n, m, e, o) is called for
// each fan triangle e with each edge neighbour o, the next fan triangle or the triangle across
// the far edge (n, m their normals; the far one's from outer(o)). Ends with false as soon as a
// call returns false.
template <class Outer, class Pair>
bool ForEachFanPair(CQNLHalfEdgeStructure& s, const CQNLMathCore& math, const float* position,
                    const std::vector<CHalfEdge*>& outgoing, std::vector<float>& normals, Outer outer, Pair pair)
{
    normals.resize(3 * outgoing.size());
    for (size_t i = 0; i < outgoing.size(); ++i)
        math.TriangleNormal(position, &outgoing[i]->m_pTarget->x, &s.Next(outgoing[i])->m_pTarget->x, &normals[3 * i]);
    for (size_t i = 0; i < outgoing.size(); ++i) {
        CHalfEdge* e = outgoing[i];
        const float* n = &normals[3 * i];
        // A far triangle that holds the vertex itself moves too: its pair is left out.
        CHalfEdge* far = s.Next(e)->m_pTwin;
        if (far && far->m_pTarget && s.Next(far)->m_pTarget != s.Prev(e)->m_pTarget && !pair(n, outer(far), e, far))
            return false;
        // The next fan triangle is mostly the next in the walk.
        CHalfEdge* side = e->m_pTwin ? s.Next(e->m_pTwin) : nullptr;
        const auto next = outgoing.begin() + static_cast<std::ptrdiff_t>(i + 1 < outgoing.size() ? i + 1 : 0);
        const auto j = *next == side ? next : std::find(outgoing.begin(), outgoing.end(), side);
        if (j != outgoing.end() && !pair(n, &normals[3 * static_cast<size_t>(j - outgoing.begin())], e, side))
            return false;
    }
    return true;
}

} // namespace

bool CQNLMeshSharpening::MoveKeepsFan(CQNLHalfEdgeStructure& structure, const float* position,
                                      const std::vector<CHalfEdge*>& outgoing, const std::vector<float>& geometric,
                                      std::vector<float>& moved) const
{
    const auto before = [&](const CHalfEdge* h) { return &geometric[3 * static_cast<size_t>(structure.Triangle(h))]; };
    // A pair folds when it ends beyond the guard angle and further apart than it was.
    const auto keeps = [&](const float* n, const float* m, const CHalfEdge* e, const CHalfEdge* o) {
        const float d = Dot(n, m);
        return d > kCosFoldGuard || d >= Dot(before(e), before(o));
    };
    if (!ForEachFanPair(structure, *m_pMath, position, outgoing, moved, before, keeps))
        return false;
    // A triangle turned over, unless that turns it towards its filtered normal (it was the
    // wrong way round).
    for (size_t i = 0; i < outgoing.size(); ++i) {
        const float* n = &moved[3 * i];
        const float* b = before(outgoing[i]);
        const float* f = FaceNormal(structure, outgoing[i]);
        if (Dot(n, b) < 0.0f && Dot(n, f) <= Dot(b, f))
            return false;
    }
    return true;
}

int CQNLMeshSharpening::FanFolds(CQNLHalfEdgeStructure& structure, const float* position,
                                 const std::vector<CHalfEdge*>& outgoing, std::vector<float>& normals) const
{
    const float cosFold = std::cos(kCapAngle);
    float m[3];
    const auto outer = [&](CHalfEdge* o) {
        CHalfEdgeVertex *a, *b;
        GetHalfEdgeEnds(structure, o, a, b);
        m_pMath->TriangleNormal(&a->x, &b->x, &structure.Next(o)->m_pTarget->x, m);
        return m;
    };
    int folds = 0;
    ForEachFanPair(structure, *m_pMath, position, outgoing, normals, outer,
                   [&](const float* n, const float* o, const CHalfEdge*, const CHalfEdge*) {
                       folds += Dot(n, o) <= cosFold;
                       return true;
                   });
    for (size_t i = 0; i < outgoing.size(); ++i)
        if (Dot(&normals[3 * i], &normals[3 * i]) == 0.0f)
            return -1;
    return folds;
}

bool CQNLMeshSharpening::UnfoldByCorner(CQNLHalfEdgeStructure& structure, CHalfEdge* h)
{
    CHalfEdgeVertex *A, *B;
    GetHalfEdgeEnds(structure, h, A, B);
    std::vector<CHalfEdge*> outgoing;
    std::vector<CHalfEdgeVertex*> star;
    std::vector<float> normals;
    for (CHalfEdgeVertex* v : {A, B, structure.Next(h)->m_pTarget, structure.Next(h->m_pTwin)->m_pTarget}) {
        outgoing.clear();
        star.clear();
        if (v->m_nFlag == 0 || structure.GetLiveOutgoingHalfEdges(v, outgoing) != 0 || outgoing.empty() ||
            structure.GetVertexStar(v, star) != 0 || star.empty())
            continue;
        float mean[3] = {0.0f, 0.0f, 0.0f};
        for (const CHalfEdgeVertex* w : star) {
            mean[0] += w->x;
            mean[1] += w->y;
            mean[2] += w->z;
        }
        for (float& c : mean)
            c /= static_cast<float>(star.size());
        const int after = FanFolds(structure, mean, outgoing, normals);
        if (after < 0 || after >= FanFolds(structure, &v->x, outgoing, normals))
            continue;
        v->x = mean[0];
        v->y = mean[1];
        v->z = mean[2];
        return true;
    }
    return false;
}

void CQNLMeshSharpening::MoveVertex(CQNLHalfEdgeStructure& structure, CHalfEdgeVertex* v,
                                    const std::vector<CHalfEdge*>& outgoing, std::vector<float>& geometric,
                                    std::vector<float>& moved) const
{
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (CHalfEdge* e : outgoing) {
        const CHalfEdgeVertex* b = e->m_pTarget;
        const CHalfEdgeVertex* c = structure.Next(e)->m_pTarget;
        const float* n = FaceNormal(structure, e);
        const float centroid[3] = {(v->x + b->x + c->x) / 3.0f, (v->y + b->y + c->y) / 3.0f,
                                   (v->z + b->z + c->z) / 3.0f};
        const float t = n[0] * (centroid[0] - v->x) + n[1] * (centroid[1] - v->y) + n[2] * (centroid[2] - v->z);
        sum[0] += n[0] * t;
        sum[1] += n[1] * t;
        sum[2] += n[2] * t;
    }
    const float count = static_cast<float>(outgoing.size());
    const float position[3] = {v->x + sum[0] / count, v->y + sum[1] / count, v->z + sum[2] / count};
    if (!MoveKeepsFan(structure, position, outgoing, geometric, moved))
        return;
    v->x = position[0];
    v->y = position[1];
    v->z = position[2];
    for (size_t i = 0; i < outgoing.size(); ++i)
        CopyNormal(&moved[3 * i], &geometric[3 * static_cast<size_t>(structure.Triangle(outgoing[i]))]);
}

void CQNLMeshSharpening::MoveVertices(CQNLHalfEdgeStructure& structure, const std::vector<CHalfEdgeVertex*>& vertices,
                                      std::vector<float>& geometric)
{
    // A vertex that has lost its triangles, or whose fan cannot be walked, stays.
    std::vector<CHalfEdge*> outgoing;
    std::vector<float> moved;
    for (CHalfEdgeVertex* v : vertices) {
        if (!v->m_pLink)
            continue;
        outgoing.clear();
        if (structure.GetLiveOutgoingHalfEdges(v, outgoing) == 0 && !outgoing.empty())
            MoveVertex(structure, v, outgoing, geometric, moved);
    }
}

int CQNLMeshSharpening::DropNonManifoldTriangles(CObjTriMesh* mesh)
{
    // Every triangle side by its vertex pair, with its direction: a pair of more than two sides,
    // or of two running the same way, is not two-manifold.
    std::vector<std::pair<uint64_t, int>> sides;
    sides.reserve(3 * mesh->m_Triangles.size());
    for (size_t t = 0; t < mesh->m_Triangles.size(); ++t) {
        CQNLMeshTri& tri = mesh->m_Triangles[t];
        if (tri.v[0] == tri.v[1] || tri.v[1] == tri.v[2] || tri.v[2] == tri.v[0])
            tri.flag = -1;
        for (int k = 0; k < 3; ++k) {
            const int a = tri.v[k], b = tri.v[(k + 1) % 3];
            const uint64_t key = (static_cast<uint64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
            sides.emplace_back(key, static_cast<int>(2 * t + (a < b)));
        }
    }
    // The sides are all different, so the sorted order is the same on any number of threads.
    __gnu_parallel::sort(sides.begin(), sides.end());
    for (size_t i = 0; i < sides.size();) {
        size_t j = i;
        int forward = 0;
        for (; j < sides.size() && sides[j].first == sides[i].first; ++j)
            forward += sides[j].second & 1;
        const size_t count = j - i;
        if (count > 2 || (count == 2 && forward != 1))
            for (size_t k = i; k < j; ++k)
                mesh->m_Triangles[static_cast<size_t>(sides[k].second / 2)].flag = -1;
        i = j;
    }
    const int before = mesh->GetNumTriangles();
    mesh->DeleteMarkedTriangles();
    // Dropping triangles may leave fans that meet in one vertex: each gets a vertex of its own.
    CQNLMeshFunc().ClearSingleVertexConnections(mesh, mesh, 0);
    return before - mesh->GetNumTriangles();
}

int CQNLMeshSharpening::UpdateVertices(CObjTriMesh* mesh, int iterations)
{
    const int timer = m_pMonitor->StartTimer();
    Status("Updating vertices...");
    CQNLHalfEdgeStructure structure;
    if (structure.BuildFromMesh(mesh) != CQNLHalfEdgeStructure::kBuildOk) {
        // The feature bytes follow their triangles through the flags.
        const bool features = m_vFeature.size() == mesh->m_Triangles.size();
        for (size_t t = 0; t < mesh->m_Triangles.size(); ++t)
            mesh->m_Triangles[t].flag = features ? m_vFeature[t] : 0;
        const int dropped = DropNonManifoldTriangles(mesh);
        if (features) {
            m_vFeature.resize(mesh->m_Triangles.size());
            for (size_t t = 0; t < mesh->m_Triangles.size(); ++t)
                m_vFeature[t] = mesh->m_Triangles[t].flag == 1;
        }
        m_pMonitor->LogFormat("Vertex update: dropped %d triangles at edges that are not two-manifold\n", dropped);
        if (structure.BuildFromMesh(mesh) != CQNLHalfEdgeStructure::kBuildOk) {
            m_pMonitor->Log("Vertex update: the mesh is not two-manifold\n");
            return -1;
        }
    }
    // The half-edges of the moving triangles and the vertices that move, fixed for the call.
    std::vector<CHalfEdge*> halfEdges;
    const int T = mesh->GetNumTriangles();
    for (int t = 0; t < T; ++t)
        if (m_vFeature.size() == static_cast<size_t>(T) && m_vFeature[static_cast<size_t>(t)])
            for (int k = 0; k < 3; ++k)
                halfEdges.push_back(&structure.m_HalfEdges[3 * static_cast<size_t>(t) + k]);
    std::vector<CHalfEdgeVertex*> vertices;
    for (CHalfEdgeVertex& v : structure.m_Vertices)
        if (v.m_nFlag != 0)
            vertices.push_back(&v);
    // The fold-over pass also mends the folds the mesh brought along outside the moving
    // triangles (too small to count as a feature part): their half-edges join its list.
    std::vector<float> geometric;
    std::vector<CHalfEdge*> foldList = halfEdges;
    if (halfEdges.size() < 3 * static_cast<size_t>(T)) {
        GeometricNormals(structure, *m_pMath, geometric);
        const float cosFold = std::cos(kCapAngle);
        std::vector<unsigned char> folded(static_cast<size_t>(T), 0);
#pragma omp parallel for num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(T))) schedule(static)
        for (int t = 0; t < T; ++t) {
            if (m_vFeature.size() == static_cast<size_t>(T) && m_vFeature[static_cast<size_t>(t)])
                continue;
            for (int k = 0; k < 3; ++k) {
                const CHalfEdge* twin = structure.m_HalfEdges[3 * static_cast<size_t>(t) + k].m_pTwin;
                if (twin && Dot(&geometric[3 * static_cast<size_t>(t)],
                                &geometric[3 * static_cast<size_t>(structure.Triangle(twin))]) <= cosFold)
                    folded[static_cast<size_t>(t)] = 1;
            }
        }
        for (int t = 0; t < T; ++t)
            if (folded[static_cast<size_t>(t)])
                for (int k = 0; k < 3; ++k)
                    foldList.push_back(&structure.m_HalfEdges[3 * static_cast<size_t>(t) + k]);
    }

    for (int i = 0; i < iterations; ++i) {
        // A typed count may ask for hours of work: ESC is looked for after every iteration.
        if (i > 0 && StopRequested())
            return kQnlStopped;
        Progress(iterations > 1 ? static_cast<int>(static_cast<double>(i) / (iterations - 1) * 1000.0) : 0);
        m_pMonitor->LogFormat("iter = %d\n", i);
        m_pMonitor->LogFormat("  removed %d needles\n", RemoveNeedles(structure, halfEdges, kNeedleRatio));
        m_pMonitor->LogFormat("  removed %d caps\n", RemoveCaps(structure, halfEdges, kCapAngle));
        m_pMonitor->LogFormat("  removed %d fold-overs\n", RemoveFoldOvers(structure, foldList, kCapAngle));
        GeometricNormals(structure, *m_pMath, geometric);
        MoveVertices(structure, vertices, geometric);
    }
    mesh->Clear();
    structure.WriteToMesh(mesh);
    Progress(0);
    m_pMonitor->LogElapsed(timer, "Vertex update");
    return 0;
}
