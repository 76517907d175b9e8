// Removing one vertex: classify its fan, test colours and the tolerance, re-triangulate the ring
// by the best fan and hand the carried points on to the new triangles.
#include <algorithm>
#include <cmath>

#include "fitting/CCalcFitPlane.h"
#include "meshops/decimation/CQNLMeshDecimation.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

// Two triangles meet at a feature edge when their normals are more than 60 degrees apart.
bool IsFeature(const CQNLMeshTri* a, const CQNLMeshTri* b)
{
    return a->nx * b->nx + a->ny * b->ny + a->nz * b->nz < 0.5f;
}

// The last corner is returned without a test, so a vertex that t does not have also gives 2; pass
// only a real corner of t.
int PositionIn(const CQNLMeshTri* t, int vertex)
{
    return t->v[0] == vertex ? 0 : t->v[1] == vertex ? 1 : 2;
}

// Fills the gap with the last entry, so the list changes its order, and a loop that removes while
// it walks must not simply step on. One entry goes per call; a missing triangle changes nothing.
void RemoveFrom(std::vector<CQNLMeshTri*>& list, const CQNLMeshTri* t)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == t) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
}

// The weights of red and blue shift with the mean red, but the three weights always add up to
// about 9, so a grey step of d gives close to 3d. A step of 85 gives about 254.9 and passes a
// limit of 255; a step of 86 gives about 257.9 and does not.
float ColourDistance(int a, int b)
{
    const int ra = (a >> 16) & 255, ga = (a >> 8) & 255, ba = a & 255;
    const int rb = (b >> 16) & 255, gb = (b >> 8) & 255, bb = b & 255;
    const int mean = (ra + rb) / 2;
    const float dr = static_cast<float>(ra - rb), dg = static_cast<float>(ga - gb), db = static_cast<float>(ba - bb);
    return std::sqrt((mean / 256.0f + 2.0f) * dr * dr + 4.0f * dg * dg + ((255 - mean) / 256.0f + 2.0f) * db * db);
}

} // namespace

// The three removal routes all end in ReplaceVertex, which finishes its tests before it changes
// anything. A refused vertex therefore keeps its triangles and carried points, apart from
// triangles with a repeated corner, which ClassifyVertex drops in any case. kind is set for kept
// vertices too.
int CQNLMeshDecimation::TryRemoveVertex(CQNLPt* P, int& kind)
{
    kind = -1;
    std::vector<CQNLPt*> ring;
    CQNLPt* f1 = nullptr;
    CQNLPt* f2 = nullptr;
    kind = ClassifyVertex(P, ring, f1, f2);
    // Empty for an isolated vertex and for a walk that met the same ring point twice.
    if (ring.empty())
        return 0;
    for (const CQNLPt* Q : ring)
        if (ColourDistance(Q->colour, P->colour) > m_nColourLimit)
            return 0;
    bool done = false;
    switch (kind) {
    case 0:
        done = RemoveSimpleVertex(P, ring);
        break;
    case 1:
        done = RemoveEdgeVertex(P, ring, f1, f2);
        break;
    case 4:
        done = m_bKeepBorder != 1 && RemoveBorderVertex(P, ring);
        break;
    // Corners and complex fans stay, whatever the tolerance.
    default:
        break;
    }
    if (!done)
        return 0;
    // The triangles around these points have just changed, so state 3 goes back to 0; after a
    // refusal it is kept.
    for (CQNLPt* Q : ring)
        if (Q->state == 3)
            Q->state = 0;
    return 1;
}

// Walks from triangle to triangle around P through the edges they share at P, collecting the outer
// points in fan order. A walk that returns to its first point is a closed fan; one that runs out
// of triangles goes back to the start and continues the other way, which gives an open fan whose
// ring begins and ends on the border. The state of the points serves as a visited mark meanwhile
// and is restored before the kind is decided.
int CQNLMeshDecimation::ClassifyVertex(CQNLPt* P, std::vector<CQNLPt*>& ring, CQNLPt*& feature1,
                                       CQNLPt*& feature2)
{
    ring.clear();
    feature1 = feature2 = nullptr;
    const int p = Index(P);
    std::vector<CQNLMeshTri*>& list = m_VertexTriangles[p];
    std::vector<CQNLPt>& points = m_pMesh->m_Points;

    // Triangles with a repeated corner leave the mesh for good.
    for (size_t i = 0; i < list.size();) {
        CQNLMeshTri* t = list[i];
        if (t->v[0] == t->v[1] || t->v[1] == t->v[2] || t->v[0] == t->v[2]) {
            const int v[3] = {t->v[0], t->v[1], t->v[2]};
            // Unlinked once per corner, just as SetTriangle links it, so a corner that occurs
            // twice loses both of its entries.
            for (int c : v)
                RemoveFrom(m_VertexTriangles[c], t);
            t->flag = -1;
            // RemoveFrom moves entries from the end of this list into the gaps, possibly to places
            // already passed, so the scan starts again.
            i = 0;
            continue;
        }
        ++i;
    }
    const size_t n = list.size();
    if (n == 0)
        return -1;

    std::vector<int> saved;
    saved.reserve(3 * n);
    for (const CQNLMeshTri* t : list)
        for (int v : t->v)
            saved.push_back(points[v].state);
    // This needs a pass of its own: a point shared by several triangles is saved several times,
    // and clearing while saving would store 0 in its later copies, which the restore would then
    // write back.
    for (const CQNLMeshTri* t : list)
        for (int v : t->v)
            points[v].state = 0;

    std::vector<char> visited(n, 0);
    auto after = [p](const CQNLMeshTri* t) { return t->v[(PositionIn(t, p) + 1) % 3]; };
    auto before = [p](const CQNLMeshTri* t) { return t->v[(PositionIn(t, p) + 2) % 3]; };
    auto find = [&](int vertex, bool useAfter) -> int {
        for (size_t i = 0; i < n; ++i)
            if (!visited[i] && (useAfter ? after(list[i]) : before(list[i])) == vertex)
                return static_cast<int>(i);
        return -1;
    };
    int features = 0;
    // The first feature edge goes to feature1, and later ones overwrite feature2. The pair is
    // therefore meaningful only when exactly two were counted, which is the only case that uses
    // it.
    auto record = [&](int vertex) {
        (feature1 ? feature2 : feature1) = &points[vertex];
        ++features;
    };

    const CQNLMeshTri* t0 = list[0];
    visited[0] = 1;
    const int A = after(t0);
    int v = A, h = before(t0);
    const CQNLMeshTri* previous = t0;
    size_t steps = 0;
    bool forward = true;
    // One step backward: the triangle whose vertex before P is v; none ends the walk with the
    // ring turned back into fan order.
    auto stepBack = [&]() {
        const int j = find(v, false);
        if (j < 0) {
            std::reverse(ring.begin(), ring.end());
            return false;
        }
        visited[j] = 1;
        if (features < 3 && IsFeature(list[j], previous))
            record(v);
        previous = list[j];
        v = after(list[j]);
        return true;
    };
    for (;;) {
        // A ring point met twice means that the triangles around P do not form a simple fan; the
        // emptied ring then fails both size tests below and gives kind 3.
        if (points[v].state != 0) {
            ring.clear();
            break;
        }
        ring.push_back(&points[v]);
        points[v].state = 1;
        if (forward) {
            if (h == A) {
                // The edge between the last and the first triangle is tested only when another
                // feature was found, since a single feature counts as simple anyway.
                if (features > 0 && IsFeature(previous, t0))
                    record(A);
                break;
            }
            const int i = find(h, true);
            if (i >= 0) {
                visited[i] = 1;
                if (features < 3 && IsFeature(list[i], previous))
                    record(h);
                previous = list[i];
                v = h;
                h = before(list[i]);
            } else {
                if (points[h].state != 0) {
                    ring.clear();
                    break;
                }
                ring.push_back(&points[h]);
                points[h].state = 1;
                // Turned round so that the points found on the way back, which lie before A, can
                // also be appended at the end.
                std::reverse(ring.begin(), ring.end());
                forward = false;
                v = A; // backward from the start triangle; A is in the ring already
                if (!stepBack())
                    break;
            }
        } else if (!stepBack()) {
            break;
        }
        if (++steps >= n) {
            if (!forward)
                std::reverse(ring.begin(), ring.end());
            break;
        }
    }

    size_t k = 0;
    for (const CQNLMeshTri* t : list)
        for (int c : t->v)
            points[c].state = saved[k++];

    // A closed fan has as many ring points as triangles. Fewer mean that P also has triangles
    // outside this fan, for example where two fans touch only in P.
    if (forward) {
        if (ring.size() != n)
            return 3;
        // A single feature edge that ends at P does not protect it: 0 or 1 features give kind 0, 2
        // give kind 1 and more give kind 2.
        return features > 2 ? 2 : features == 2 ? 1 : 0;
    }
    // An open fan has one point more than triangles: 3 triangles give 4 ring points.
    return ring.size() == n + 1 ? 4 : 3;
}

// P comes first, followed by the points removed earlier that its triangles hold. Testing them all
// again at each removal keeps the error from adding up over successive removals. The lists are
// found by the triangle's offset in m_Triangles, so that array must not be reallocated while
// pointers into it are in use.
void CQNLMeshDecimation::CollectCarried(CQNLPt* P, std::vector<CQNLPt*>& carried) const
{
    carried.assign(1, P);
    const CQNLMeshTri* base = m_pMesh->m_Triangles.data();
    for (const CQNLMeshTri* t : m_VertexTriangles[Index(P)]) {
        const std::vector<CQNLPt*>& held = m_TrianglePoints[t - base];
        carried.insert(carried.end(), held.begin(), held.end());
    }
}

// A quick rejection before the fan is built. The plane has no bounds, so passing here is not
// enough; ReplaceVertex measures against the new triangles themselves.
bool CQNLMeshDecimation::CarriedNearPlane(const std::vector<CQNLPt*>& carried, const float* centre,
                                          const float* normal) const
{
    for (const CQNLPt* q : carried)
        if (m_pMath->AbsPlaneDistance(&q->x, centre, normal) > m_fTolerance)
            return false;
    return true;
}

bool CQNLMeshDecimation::RemoveOnRingPlane(CQNLPt* P, const std::vector<CQNLPt*>& ring, int a, int b)
{
    float centre[3], normal[3];
    if (CCalcFitPlane().FitPlanePtrs(ring, centre, normal) != 0)
        return false;
    std::vector<CQNLPt*> carried;
    CollectCarried(P, carried);
    if (!CarriedNearPlane(carried, centre, normal))
        return false;
    return RetriangulateWith(P, ring, a, b, carried);
}

bool CQNLMeshDecimation::RemoveSimpleVertex(CQNLPt* P, const std::vector<CQNLPt*>& ring)
{
    return RemoveOnRingPlane(P, ring, -1, -1);
}

// The ring is split at the two feature points into one chain for each side of the edge, and each
// chain gets its own plane. P must also lie near the line between the two points, because that
// line becomes the new feature edge.
bool CQNLMeshDecimation::RemoveEdgeVertex(CQNLPt* P, const std::vector<CQNLPt*>& ring, CQNLPt* feature1,
                                          CQNLPt* feature2)
{
    if (!feature1 || !feature2)
        return false;
    float t, foot[3];
    if (m_pMath->PointLineDistance(&P->x, &feature1->x, &feature2->x, &t, foot) > m_fTolerance)
        return false;
    int e = static_cast<int>(std::find(ring.begin(), ring.end(), feature1) - ring.begin());
    int d = static_cast<int>(std::find(ring.begin(), ring.end(), feature2) - ring.begin());
    const int c = static_cast<int>(ring.size());
    if (e >= c || d >= c)
        return false;
    if (e > d)
        std::swap(e, d);
    // Both chains contain both feature points. With 6 ring points and features at 1 and 4, chain1
    // is 1, 2, 3, 4 and chain2 is 4, 5, 0, 1.
    std::vector<CQNLPt*> chain1(ring.begin() + e, ring.begin() + d + 1);
    std::vector<CQNLPt*> chain2(ring.begin() + d, ring.end());
    chain2.insert(chain2.end(), ring.begin(), ring.begin() + e + 1);
    float c1[3], n1[3], c2[3], n2[3];
    CCalcFitPlane fit;
    if (fit.FitPlanePtrs(chain1, c1, n1) != 0 || fit.FitPlanePtrs(chain2, c2, n2) != 0)
        return false;
    std::vector<CQNLPt*> carried;
    CollectCarried(P, carried);
    // Being near one of the two planes is enough, as a carried point may belong to either side.
    for (const CQNLPt* q : carried)
        if (m_pMath->AbsPlaneDistance(&q->x, c1, n1) > m_fTolerance
            && m_pMath->AbsPlaneDistance(&q->x, c2, n2) > m_fTolerance)
            return false;
    // A fan from either feature point contains the edge to the other one, so the feature edge
    // survives.
    return RetriangulateWith(P, ring, e, d, carried);
}

// The ring's two ends are P's neighbours along the border, and the edge between them becomes the
// new border. As only these ends may be the apex, the fan never pairs the last ring point with the
// first across the gap, where P has no triangle.
bool CQNLMeshDecimation::RemoveBorderVertex(CQNLPt* P, const std::vector<CQNLPt*>& ring)
{
    float t, foot[3];
    if (m_pMath->PointLineDistance(&P->x, &ring.front()->x, &ring.back()->x, &t, foot) > m_fTolerance)
        return false;
    return RemoveOnRingPlane(P, ring, 0, static_cast<int>(ring.size()) - 1);
}

bool CQNLMeshDecimation::RetriangulateWith(CQNLPt* P, const std::vector<CQNLPt*>& ring, int a, int b,
                                           const std::vector<CQNLPt*>& carried)
{
    const std::vector<CQNLPt>& points = m_pMesh->m_Points;
    // Starts above any possible angle, which is at most pi.
    float alpha = 10.0f;
    for (const CQNLMeshTri* t : m_VertexTriangles[Index(P)])
        alpha = std::min(alpha, m_pMath->MinTriangleAngle(&points[t->v[0]].x, &points[t->v[1]].x, &points[t->v[2]].x));
    std::vector<CQNLPt*> fan;
    if (!FanTriangulate(P, ring, a, b, alpha, fan))
        return false;
    return ReplaceVertex(P, fan, carried);
}

bool CQNLMeshDecimation::FanTriangulate(CQNLPt* P, const std::vector<CQNLPt*>& ring, int a, int b, float angle,
                                        std::vector<CQNLPt*>& newTriangles)
{
    newTriangles.clear();
    const int c = static_cast<int>(ring.size());
    if (c <= 2)
        return false;
    // New triangles may be as narrow as the narrowest one already here, so a poor spot can still
    // be reduced.
    const float limit = std::min(angle, m_fMinAngle);
    std::vector<int> candidates;
    if (a >= 0 && b >= 0)
        candidates = {a, b};
    else
        for (int o = 0; o < c; ++o)
            candidates.push_back(o);

    int best = -1;
    float bestScore = 0.0f;
    for (int o : candidates) {
        float score = 10.0f;
        bool ok = true;
        // A ring of c points takes c - 2 triangles. With c = 6 and o = 4, j runs from 6 to 9 and
        // gives (4,5,0), (4,0,1), (4,1,2) and (4,2,3).
        for (int j = o + 2; j <= o + c - 1 && ok; ++j) {
            const CQNLPt* B = ring[(j - 1) % c];
            const CQNLPt* C = ring[j % c];
            float nOld[3], nNew[3];
            m_pMesh->CalcNormal(&P->x, &B->x, &C->x, nOld);
            m_pMesh->CalcNormal(&ring[o]->x, &B->x, &C->x, nNew);
            const float t = m_pMath->MinTriangleAngle(&ring[o]->x, &B->x, &C->x);
            // Rejects an apex when a new triangle turns more than 90 degrees away from the old one
            // on the same outer edge, which would fold the surface.
            if (nOld[0] * nNew[0] + nOld[1] * nNew[1] + nOld[2] * nNew[2] < 0.0f || t < limit)
                ok = false;
            score = std::min(score, t);
        }
        // The apex whose smallest angle is largest wins; on a tie the later candidate does.
        if (ok && score >= bestScore) {
            best = o;
            bestScore = score;
        }
    }
    if (best < 0)
        return false;

    // A diagonal of the fan that is an edge already would give an edge of three triangles.
    // Ring neighbours of the apex are joined to it by the old fan; across a border gap the
    // two ends are not, so that pair is tested too.
    const bool closed = m_VertexTriangles[Index(P)].size() == ring.size();
    const std::vector<CQNLMeshTri*>& apexTriangles = m_VertexTriangles[Index(ring[best])];
    for (int q = 0; q < c; ++q) {
        if (q == best)
            continue;
        const int gap = (q - best + c) % c;
        if (gap == 1 || gap == c - 1) {
            const bool borderPair = !closed && ((best == 0 && q == c - 1) || (best == c - 1 && q == 0));
            if (!borderPair)
                continue;
        }
        const int vertex = Index(ring[q]);
        // One such edge refuses the whole removal; the next best apex is not tried.
        for (const CQNLMeshTri* t : apexTriangles)
            if (t->v[0] == vertex || t->v[1] == vertex || t->v[2] == vertex)
                return false;
    }
    for (int j = best + 2; j <= best + c - 1; ++j) {
        newTriangles.push_back(ring[best]);
        newTriangles.push_back(ring[(j - 1) % c]);
        newTriangles.push_back(ring[j % c]);
    }
    return true;
}

bool CQNLMeshDecimation::CheckEdgeLengths(const std::vector<CQNLPt*>& newTriangles, float limitSq) const
{
    return CReduceSTLFunc::CheckMaxEdgeLength(newTriangles, limitSq);
}

// Returns the triangle's index, not its offset in the point list. For an empty list it gives -1
// with distance 0, so test the index before the distance.
int CQNLMeshDecimation::FindNearestTriangle(const CQNLPt* point, const std::vector<CQNLPt*>& newTriangles,
                                            float& distanceSq) const
{
    int best = -1;
    distanceSq = 0.0f;
    for (size_t i = 0; i + 2 < newTriangles.size(); i += 3) {
        float s, t;
        int code;
        const float d = m_pMath->PointTriangleDistanceSq(&point->x, &newTriangles[i]->x, &newTriangles[i + 1]->x,
                                                         &newTriangles[i + 2]->x, &s, &t, &code);
        if (best < 0 || d < distanceSq) {
            best = static_cast<int>(i / 3);
            distanceSq = d;
        }
    }
    return best;
}

// Only adds links: a reused triangle must be taken out of its old corners' lists first, or they
// would keep pointing to it.
void CQNLMeshDecimation::SetTriangle(CQNLMeshTri* triangle, CQNLPt* A, CQNLPt* B, CQNLPt* C)
{
    triangle->v[0] = Index(A);
    triangle->v[1] = Index(B);
    triangle->v[2] = Index(C);
    float n[3];
    m_pMesh->CalcNormal(&A->x, &B->x, &C->x, n);
    triangle->nx = n[0];
    triangle->ny = n[1];
    triangle->nz = n[2];
    for (int v : triangle->v)
        m_VertexTriangles[v].push_back(triangle);
}

// All refusals come before the first change to the mesh. After that the old triangle records are
// reused, so m_Triangles does not grow and pointers to its elements stay valid.
bool CQNLMeshDecimation::ReplaceVertex(CQNLPt* P, const std::vector<CQNLPt*>& newTriangles,
                                       const std::vector<CQNLPt*>& carried)
{
    if (m_fLengthLimit > 0.0f && !CheckEdgeLengths(newTriangles, m_fLengthLimit))
        return false;
    const float tolSq = m_fTolerance * m_fTolerance;
    std::vector<int> nearest(carried.size());
    for (size_t i = 0; i < carried.size(); ++i) {
        float d;
        nearest[i] = FindNearestTriangle(carried[i], newTriangles, d);
        if (nearest[i] < 0 || d > tolSq)
            return false;
    }
    const int p = Index(P);
    std::vector<CQNLMeshTri*> old = m_VertexTriangles[p];
    const CQNLMeshTri* base = m_pMesh->m_Triangles.data();
    for (CQNLMeshTri* t : old) {
        for (int v : t->v)
            if (v != p)
                RemoveFrom(m_VertexTriangles[v], t);
        m_TrianglePoints[t - base].clear();
    }
    const size_t k = newTriangles.size() / 3;
    // There are always enough records: a closed fan of 6 triangles needs 4 new ones, an open fan
    // of 3 needs 2.
    for (size_t i = 0; i < k; ++i)
        SetTriangle(old[i], newTriangles[3 * i], newTriangles[3 * i + 1], newTriangles[3 * i + 2]);
    // Fan triangle i was written to old[i], so the nearest index also picks the record. The first
    // carried point is P itself, which is tested from now on like the points removed before it.
    for (size_t i = 0; i < carried.size(); ++i)
        m_TrianglePoints[old[nearest[i]] - base].push_back(carried[i]);
    // These were unlinked above and only need the mark that they are gone.
    for (size_t i = k; i < old.size(); ++i)
        old[i]->flag = -1;
    m_VertexTriangles[p].clear();
    P->state = -1;
    return true;
}
