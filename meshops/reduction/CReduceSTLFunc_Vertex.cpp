// One vertex of the tolerance reduction: the classification walk around its fan, the tests of
// its class and the change of the cloud once the hole's triangulation is accepted.
#include <algorithm>
#include <cmath>

#include "core/math/QnlSvd3.h"
#include "meshops/reduction/CReduceSTLFunc.h"

namespace {

using Pt = CReduceSTLFunc::CReducePoint;
using Tri = CReduceSTLFunc::CReduceTriangle;

bool Has(const Tri* t, const Pt* p)
{
    return t->corners[0] == p || t->corners[1] == p || t->corners[2] == p;
}

// The result is 2 for a point that is not a corner as well, so callers must know that t uses p.
int CornerOf(const Tri* t, const Pt* p)
{
    return t->corners[0] == p ? 0 : t->corners[1] == p ? 1 : 2;
}

// The corner of t that is neither a nor b.
Pt* ThirdCorner(const Tri* t, const Pt* a, const Pt* b)
{
    for (Pt* c : t->corners)
        if (c != a && c != b)
            return c;
    return nullptr;
}

// Takes t out of the point's list (its first occurrence; the order of the rest is kept).
void Unlink(Tri* t, Pt* p)
{
    auto it = std::find(p->triangles.begin(), p->triangles.end(), t);
    if (it != p->triangles.end())
        p->triangles.erase(it);
}

float Dot(const Tri* a, const Tri* b)
{
    return a->nx * b->nx + a->ny * b->ny + a->nz * b->nz;
}

float PlaneDistance(const Pt* q, const float* O, const float* N)
{
    return std::fabs((q->x - O[0]) * N[0] + (q->y - O[1]) * N[1] + (q->z - O[2]) * N[2]);
}

// The triangles of p other than t that also use a; count receives how many there are, the
// last one found is returned.
Tri* AcrossEdge(const Pt* p, const Tri* t, const Pt* a, int& count)
{
    // A count of 0 marks a border edge, 1 a regular edge and 2 or more a non-manifold one; the
    // returned triangle is unique only for 1.
    Tri* found = nullptr;
    count = 0;
    for (Tri* u : p->triangles)
        if (u != t && Has(u, a)) {
            found = u;
            ++count;
        }
    return found;
}

float SmallestQuality(const std::vector<Tri*>& triangles)
{
    // 2 exceeds every possible quality, so for an empty list no new triangle can count as an
    // improvement and only the minimal quality can admit it.
    float q = 2.0f;
    for (const Tri* t : triangles)
        q = std::min(q, CReduceSTLFunc::TriangleQuality(t->corners[0], t->corners[1], t->corners[2]));
    return q;
}

} // namespace

int CReduceSTLFunc::ReducePoint(CReducePoint* p, float tolerance, float featureCos, int& cls)
{
    Points ring;
    CReducePoint* f1 = nullptr;
    CReducePoint* f2 = nullptr;
    cls = ClassifyVertex(p, featureCos, ring, f1, f2);
    if (ring.empty())
        return 0;
    bool removed = false;
    if (cls == 0)
        removed = TryRemoveSimpleVertex(p, tolerance, ring);
    else if (cls == 1)
        removed = TryRemoveEdgeVertex(p, tolerance, ring, f1, f2);
    else if (cls == 4 && m_nFixedBoundary != 1)
        removed = TryRemoveBorderVertex(p, tolerance, ring);
    return removed ? 1 : 0;
}

int CReduceSTLFunc::ClassifyVertex(CReducePoint* p, float featureCos, Points& ring, CReducePoint*& f1,
                                   CReducePoint*& f2)
{
    ring.clear();
    f1 = f2 = nullptr;
    std::vector<CReduceTriangle*>& list = p->triangles;
    // Triangles with a repeated corner leave the cloud; the scan starts again after each.
    for (size_t i = 0; i < list.size();) {
        CReduceTriangle* t = list[i];
        CReducePoint** c = t->corners;
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) {
            // The triangle object stays and is only marked as deleted. One Unlink per corner also
            // removes the second entry of a point that fills two corners and is listed twice.
            t->mark = -1;
            CReducePoint* corners[3] = {c[0], c[1], c[2]};
            for (CReducePoint* q : corners)
                Unlink(t, q);
            i = 0;
            continue;
        }
        ++i;
    }
    if (list.empty())
        return -1;

    // The walk leaves t0 across the edge from p to a0. In a closed fan of 4 triangles with
    // neighbours a0, x, y, b0 the ring becomes x, y, b0, a0: the last step comes back to t0, which
    // gets its mark of 0 only then.
    CReduceTriangle* t0 = list.front();
    const int k0 = CornerOf(t0, p);
    CReducePoint* a0 = t0->corners[(k0 + 1) % 3];
    CReducePoint* b0 = t0->corners[(k0 + 2) % 3];
    std::vector<CReduceTriangle*> walked;
    // Returns that would leave marks behind go through this, since a triangle still at 0 would
    // look visited to the next walk that meets it.
    auto restore = [&walked](int cls) {
        for (CReduceTriangle* t : walked)
            t->mark = 5;
        return cls;
    };
    int features = 0;
    CReduceTriangle* t = t0;
    CReducePoint* a = a0;
    bool open = false;
    for (size_t steps = 0; steps < list.size(); ++steps) {
        int count;
        CReduceTriangle* next = AcrossEdge(p, t, a, count);
        if (count > 1)
            return restore(3);
        if (count == 0) {
            open = true;
            break;
        }
        next->mark = 0;
        walked.push_back(next);
        if (Dot(t, next) < featureCos) {
            if (features == 0)
                f1 = a;
            else if (features == 1)
                f2 = a;
            ++features;
        }
        a = ThirdCorner(next, p, a);
        ring.push_back(a);
        t = next;
    }
    if (open) {
        if (features == 0)
            CollectBorderRing(p, featureCos, ring, a0, b0);
        else
            ring.clear();
        return restore(4);
    }
    // A triangle the walk never reached belongs to another fan around p, so taking p out would
    // leave more than one hole and one ring could not describe it.
    for (const CReduceTriangle* u : list)
        if (u->mark == 5)
            return restore(3);
    for (CReduceTriangle* u : list)
        u->mark = 5;
    if (features > 2)
        return 2;
    if (features < 2)
        return 0;
    const int n = static_cast<int>(ring.size());
    const int i = static_cast<int>(std::find(ring.begin(), ring.end(), f1) - ring.begin());
    const int j = static_cast<int>(std::find(ring.begin(), ring.end(), f2) - ring.begin());
    // Neighbours on the ring differ by 1, or by n - 1 across its end: with n = 6, positions 0 and
    // 5 are adjacent. One side would then have only two points and nothing to triangulate, so the
    // class is complex.
    const int gap = std::abs(i - j);
    return gap == 1 || gap == n - 1 ? 3 : 1;
}

void CReduceSTLFunc::CollectBorderRing(CReducePoint* p, float featureCos, Points& ring, CReducePoint* a0,
                                       CReducePoint* b0)
{
    const size_t total = p->triangles.size();
    const size_t first = ring.size();
    // The first walk went from a0 to one border end, so reversing it and adding a0 and b0 gives a
    // chain that the second walk extends to the other end. With 5 triangles, 2 of them walked
    // beyond the first, the chain grows from 2 to 4 points and after 2 more steps to 6.
    std::reverse(ring.begin(), ring.end());
    ring.push_back(a0);
    ring.push_back(b0);
    const CReduceTriangle* t = p->triangles.front();
    CReducePoint* b = b0;
    // The starting triangle and those of the first walk are done, so exactly the rest must follow.
    // If the border comes sooner, p has another fan, and the empty ring makes ReducePoint keep it.
    for (size_t steps = first; steps + 1 < total; ++steps) {
        int count;
        const CReduceTriangle* next = AcrossEdge(p, t, b, count);
        if (count != 1 || Dot(t, next) < featureCos) {
            ring.clear();
            return;
        }
        b = ThirdCorner(next, p, b);
        ring.push_back(b);
        t = next;
    }
}

bool CReduceSTLFunc::FitLoopPlane(const Points& points, float* centre, float* normal) const
{
    if (points.size() < 3)
        return false;
    float sum[3] = {0, 0, 0};
    for (const CReducePoint* q : points) {
        sum[0] += q->x;
        sum[1] += q->y;
        sum[2] += q->z;
    }
    const float count = static_cast<float>(points.size());
    for (int a = 0; a < 3; ++a)
        centre[a] = sum[a] / count;
    float cov[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const CReducePoint* q : points) {
        const float d[3] = {q->x - centre[0], q->y - centre[1], q->z - centre[2]};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                cov[3 * c + r] += d[r] * d[c];
    }
    float s[3], u[9];
    if (QnlSvd3::LeftSingularVectors(cov, s, u) != 0)
        return false;
    // The third column is the direction of least spread. Its sign is arbitrary; the new triangles
    // take their orientation from their neighbours, not from this normal.
    for (int a = 0; a < 3; ++a)
        normal[a] = u[6 + a];
    return true;
}

bool CReduceSTLFunc::AttachedNearPlanes(const CReducePoint* p, float tolerance, const float* O1, const float* N1,
                                        const float* O2, const float* N2) const
{
    for (const CReduceTriangle* t : p->triangles)
        for (const CReducePoint* q : t->attached)
            if (PlaneDistance(q, O1, N1) >= tolerance && (!O2 || PlaneDistance(q, O2, N2) >= tolerance))
                return false;
    return true;
}

bool CReduceSTLFunc::TryRemoveSimpleVertex(CReducePoint* p, float tolerance, const Points& ring)
{
    float O[3], N[3];
    if (!FitLoopPlane(ring, O, N) || PlaneDistance(p, O, N) >= tolerance || !AttachedNearPlanes(p, tolerance, O, N))
        return false;
    return RemoveSimpleVertex(p, ring, O, N);
}

bool CReduceSTLFunc::TryRemoveEdgeVertex(CReducePoint* p, float tolerance, const Points& ring, CReducePoint* f1,
                                         CReducePoint* f2)
{
    float t, foot[3];
    const float d = m_pMath->PointLineDistance(&p->x, &f1->x, &f2->x, &t, foot);
    if (d * d > tolerance * tolerance)
        return false;
    const int i = static_cast<int>(std::find(ring.begin(), ring.end(), f1) - ring.begin());
    const int j = static_cast<int>(std::find(ring.begin(), ring.end(), f2) - ring.begin());
    // Both loops contain f1 and f2, so they meet in the new edge between them. For a ring of 6
    // with the two at 1 and 4, side1 is 1, 2, 3, 4 and side2 is 4, 5, 0, 1; each gives 2
    // triangles.
    const int h = std::min(i, j), g = std::max(i, j);
    const Points side1(ring.begin() + h, ring.begin() + g + 1);
    Points side2(ring.begin() + g, ring.end());
    side2.insert(side2.end(), ring.begin(), ring.begin() + h + 1);
    float O1[3], N1[3], O2[3], N2[3];
    if (!FitLoopPlane(side1, O1, N1) || !FitLoopPlane(side2, O2, N2) || !AttachedNearPlanes(p, tolerance, O1, N1, O2, N2))
        return false;
    return RemoveEdgeVertex(p, side1, O1, N1, side2, O2, N2);
}

bool CReduceSTLFunc::TryRemoveBorderVertex(CReducePoint* p, float tolerance, const Points& ring)
{
    float t, foot[3];
    // The ring runs from one border neighbour to the other, so this line carries the new border
    // edge. Written as a negation, the test below also refuses a NaN distance.
    const float d = m_pMath->PointLineDistance(&p->x, &ring.front()->x, &ring.back()->x, &t, foot);
    if (!(d * d < tolerance * tolerance))
        return false;
    float O[3], N[3];
    if (!FitLoopPlane(ring, O, N) || !AttachedNearPlanes(p, tolerance, O, N))
        return false;
    return RemoveBorderVertex(p, ring, O, N);
}

bool CReduceSTLFunc::RemoveSimpleVertex(CReducePoint* p, const Points& ring, const float* O, const float* N)
{
    // The list holds p and every point charged to its fan. ChangeCloud clears the old attachments,
    // so a point missing here would never be checked again.
    Points check(1, p);
    for (const CReduceTriangle* t : p->triangles)
        check.insert(check.end(), t->attached.begin(), t->attached.end());
    Points triangles;
    if (!TriangulateLoop(p, ring, O, N, SmallestQuality(p->triangles), check, triangles))
        return false;
    ChangeCloud(p, triangles, check);
    return true;
}

bool CReduceSTLFunc::RemoveBorderVertex(CReducePoint* p, const Points& ring, const float* O, const float* N)
{
    // The open ring closes along its new border edge: the same as a simple vertex.
    return RemoveSimpleVertex(p, ring, O, N);
}

bool CReduceSTLFunc::RemoveEdgeVertex(CReducePoint* p, const Points& side1, const float* O1, const float* N1,
                                      const Points& side2, const float* O2, const float* N2)
{
    // A triangle belongs to the side whose loop holds one of its corners as an inner point.
    auto inner = [](const Points& side, const CReduceTriangle* t) {
        // The first and last points are f1 and f2, which both sides share. As they are not
        // neighbours on the ring, each triangle of p has an inner point of exactly one side.
        for (size_t i = 1; i + 1 < side.size(); ++i)
            if (Has(t, side[i]))
                return true;
        return false;
    };
    std::vector<CReduceTriangle*> own1, own2;
    Points check1(1, p), check2(1, p);
    for (CReduceTriangle* t : p->triangles) {
        if (inner(side1, t)) {
            own1.push_back(t);
            check1.insert(check1.end(), t->attached.begin(), t->attached.end());
        }
        if (inner(side2, t)) {
            own2.push_back(t);
            check2.insert(check2.end(), t->attached.begin(), t->attached.end());
        }
    }
    Points triangles;
    // The second call finds the first side's triangles in its output list. The cloud is changed
    // only after both succeed, so a refusal of either side leaves it as it was.
    if (!TriangulateLoop(p, side1, O1, N1, SmallestQuality(own1), check1, triangles)
        || !TriangulateLoop(p, side2, O2, N2, SmallestQuality(own2), check2, triangles))
        return false;
    // Both lists begin with p; skipping it in the second keeps p from being attached twice.
    check1.insert(check1.end(), check2.begin() + 1, check2.end());
    ChangeCloud(p, triangles, check1);
    return true;
}

void CReduceSTLFunc::ChangeCloud(CReducePoint* p, const Points& triangles, const Points& check)
{
    std::vector<CReduceTriangle*>& list = p->triangles;
    // k is smaller than m, so old triangles are reused and none has to be created: a simple vertex
    // with 6 triangles has 6 ring points and gets 4 new triangles, a border vertex with 5
    // triangles also has 6 ring points and gets 4.
    const size_t m = list.size(), k = triangles.size() / 3;
    for (CReduceTriangle* t : list)
        t->attached.clear();
    p->state = -1;
    // p keeps its list until the end, since the loops here still read it. Mark 6 stops a triangle
    // that is not yet oriented from passing its orientation on.
    for (CReduceTriangle* t : list) {
        t->mark = 6;
        for (CReducePoint* c : t->corners)
            if (c != p)
                Unlink(t, c);
    }
    std::vector<CReduceTriangle*> reformed(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(k));
    std::vector<CReduceTriangle*> pending;
    for (size_t i = 0; i < k; ++i) {
        ReformTriangle(reformed[i], triangles[3 * i], triangles[3 * i + 1], triangles[3 * i + 2]);
        if (OrientFromNeighbour(reformed[i]))
            reformed[i]->mark = 5;
        else
            pending.push_back(reformed[i]);
    }
    // A triangle without a settled neighbour takes its orientation from one settled after it.
    for (size_t pass = 0; pass < pending.size(); ++pass) {
        bool all = true;
        for (CReduceTriangle* t : pending)
            if (t->mark != 5) {
                if (OrientFromNeighbour(t))
                    t->mark = 5;
                else
                    all = false;
            }
        if (all)
            break;
    }
    // Normals come after the orientation step, because swapping two corners turns the normal
    // round.
    for (CReduceTriangle* t : reformed) {
        const CReducePoint* A = t->corners[0];
        const CReducePoint* B = t->corners[1];
        const CReducePoint* C = t->corners[2];
        const float u[3] = {B->x - A->x, B->y - A->y, B->z - A->z};
        const float v[3] = {C->x - A->x, C->y - A->y, C->z - A->z};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0.0f)
            for (float& x : n)
                x /= len;
        t->nx = n[0];
        t->ny = n[1];
        t->nz = n[2];
    }
    // This includes p, which is charged to a triangle like the points removed before it, so later
    // removals around that triangle test it too.
    for (CReducePoint* q : check)
        FindNearestTriangle(q, reformed)->attached.push_back(q);
    for (size_t i = k; i < m; ++i)
        list[i]->mark = -1;
    list.clear();
}

void CReduceSTLFunc::ReformTriangle(CReduceTriangle* t, CReducePoint* a, CReducePoint* b, CReducePoint* c)
{
    t->corners[0] = a;
    t->corners[1] = b;
    t->corners[2] = c;
    a->triangles.push_back(t);
    b->triangles.push_back(t);
    c->triangles.push_back(t);
}

// The first edge shared with exactly one other triangle, and that one settled, decides. With t =
// (1, 2, 3) beside (1, 2, 9) both run from 1 to 2, so t becomes (2, 1, 3). Border and non-manifold
// edges are skipped.
bool CReduceSTLFunc::OrientFromNeighbour(CReduceTriangle* t)
{
    for (int e = 0; e < 3; ++e) {
        const CReducePoint* u = t->corners[e];
        const CReducePoint* w = t->corners[(e + 1) % 3];
        const CReduceTriangle* neighbour = nullptr;
        int count = 0;
        for (const CReduceTriangle* o : u->triangles)
            if (o != t && Has(o, w)) {
                neighbour = o;
                ++count;
            }
        if (count != 1 || neighbour->mark != 5)
            continue;
        // The same direction along the shared edge means the opposite orientation.
        const int i = CornerOf(neighbour, u);
        if (neighbour->corners[(i + 1) % 3] == w)
            std::swap(t->corners[0], t->corners[1]);
        return true;
    }
    return false;
}

CReduceSTLFunc::CReduceTriangle* CReduceSTLFunc::FindNearestTriangle(
    const CReducePoint* point, const std::vector<CReduceTriangle*>& triangles) const
{
    CReduceTriangle* best = nullptr;
    float bestDistance = 0.0f;
    for (CReduceTriangle* t : triangles) {
        float s, r;
        int code;
        const float d = m_pMath->PointTriangleDistanceSq(&point->x, &t->corners[0]->x, &t->corners[1]->x,
                                                         &t->corners[2]->x, &s, &r, &code);
        // The strict comparison leaves a tie with the earlier triangle of the list. The result is
        // null only for an empty list, which ChangeCloud never passes because an accepted loop
        // yields at least one triangle.
        if (!best || d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}
