// Clean-up after the hole checker: dropping the queued triangles and smoothing the border that
// the kept ones of them form.

#include <cmath>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"

namespace {

// The states of triangles that take part in the border step.
bool OnBorderPath(const CTesk_Triangle* t)
{
    return t->state == 2 || t->state == 3 || t->state == 5;
}

}  // namespace

// The queue is drained before Compact deletes the state 1 triangles it points to. Queued triangles
// no longer in state 1 survive as state 2, which lets CollectBorder recognise them.
void CTesk_Triangulation::DeleteSingleTriangles(CTesk_TriangCloud& result, CTesk_TriQueue& queue)
{
    while (CTesk_Triangle* t = queue.Pop())
        if (t->state != 1)
            t->state = 2;
    result.Compact();
}

// Point states serve as marks for the walk: 0 is unvisited, 1 the far end of the starting edge, 2
// visited. Only one path is collected, even if the mesh has several borders.
int CTesk_Triangulation::CollectBorder(CTesk_TriangCloud& result, CTesk_PointCloud& border)
{
    for (CTesk_Triangle* t : result.GetTriangles())
        if (OnBorderPath(t))
            for (int k = 0; k < 3; ++k)
                t->GetVertex(k)->state = 0;

    // The start: the first open edge (0-1, 1-2, 0-2) of the first taking part.
    CTesk_Point *from = nullptr, *to = nullptr;
    static constexpr int kEdges[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (CTesk_Triangle* t : result.GetTriangles()) {
        if (!OnBorderPath(t))
            continue;
        for (const auto& e : kEdges)
            if (!Neighbour(t, e[0], e[1])) {
                from = t->GetVertex(e[0]);
                to = t->GetVertex(e[1]);
                break;
            }
        if (from)
            break;
    }
    if (!from)
        return -1;

    // Storing this end first and marking it sends the walk the other way round. On a square border
    // a, b, c, d with starting edge a-b, the order becomes b, a, d, c, and the walk stops at c
    // because b is not in state 0.
    to->state = 1;
    border.PushPoint(to);
    for (CTesk_Point* current = from; current;) {
        current->state = 2;
        border.PushPoint(current);
        CTesk_Point* next = nullptr;
        for (CTesk_Triangle* t : current->GetTriangles()) {
            if (!OnBorderPath(t))
                continue;
            const int s = t->SlotOf(current);
            for (int other : {(s + 1) % 3, (s + 2) % 3}) {
                CTesk_Point* o = t->GetVertex(other);
                // Both tests matter: the state keeps the walk from turning back, and the missing
                // neighbour keeps it off interior edges.
                if (o->state == 0 && !Neighbour(t, s, other)) {
                    next = o;
                    break;
                }
            }
            if (next)
                break;
        }
        current = next;
    }
    return 0;
}

bool CTesk_Triangulation::CheckVertexTriangles(const CTesk_Point* p, float& minSide) const
{
    // The -1 means no side measured yet. minSide is lowered only after all triangles pass, so a
    // rejected position cannot affect it.
    float smallest = -1.0f;
    for (const CTesk_Triangle* t : p->GetTriangles()) {
        const float side = t->GetMinSide();
        if (side < 1e-6f)
            return false;
        const CTesk_Point *a = t->GetVertex(0), *b = t->GetVertex(1), *c = t->GetVertex(2);
        float u[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
        float v[3] = {c->x - a->x, c->y - a->y, c->z - a->z};
        m_TeskMath.Normalize(u);
        m_TeskMath.Normalize(v);
        // Rejects slivers by the angle at vertex 0: a cosine beyond 0.99 either way means less
        // than about 8 degrees or more than about 172. The side test above has already ruled out
        // zero-length vectors.
        if (std::fabs(m_TeskMath.DotProduct(u, v)) > 0.99f)
            return false;
        if (smallest < 0.0f || side < smallest)
            smallest = side;
    }
    if (smallest >= 0.0f && smallest < minSide)
        minSide = smallest;
    return true;
}

void CTesk_Triangulation::SmoothBorder(CTesk_TriangCloud& result, CTesk_PointCloud& border)
{
    const int n = border.GetNumPoints();
    float minSide = result.GetResolution();
    if (n > 0) {
        // The positions before the pass as a closed sequence: last, all n, first.
        std::vector<float> copies(static_cast<size_t>(3 * (n + 2)));
        // For n = 4 the copied points are 3, 0, 1, 2, 3, 0, so point i sits in slot i + 1 and both
        // ends have a neighbour.
        for (int i = 0; i < n + 2; ++i) {
            const CTesk_Point* p = border.GetPoint((i + n - 1) % n);
            copies[static_cast<size_t>(3 * i)] = p->x;
            copies[static_cast<size_t>(3 * i + 1)] = p->y;
            copies[static_cast<size_t>(3 * i + 2)] = p->z;
        }
        for (int i = 0; i < n; ++i) {
            CTesk_Point* p = border.GetPoint(i);
            const float* c = &copies[static_cast<size_t>(3 * i)];  // predecessor, itself, successor
            const float old[3] = {p->x, p->y, p->z};
            // Averages the copies, not the live points, so a neighbour moved earlier in this loop
            // does not shift the mean. Predecessor, own and successor x of 0, 3, 0 give 1.
            p->SetCoords((c[0] + c[3] + c[6]) / 3.0f, (c[1] + c[4] + c[7]) / 3.0f, (c[2] + c[5] + c[8]) / 3.0f);
            // The check runs on the live mesh, where earlier border points may already have moved,
            // so the outcome depends on the border order.
            if (!CheckVertexTriangles(p, minSide))
                p->SetCoords(old[0], old[1], old[2]);
        }
    }
    result.SetResolution(minSide);
}
