// The umbrella record, its consensus, the triangles each point owns and the removal of
// repeated directed edges.

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/services/CQNLViewMarkers.h"
#include "meshing/CQNLMeshingDelaunay.h"

using CUmbrellas = CQNLMeshingDelaunay::CUmbrellas;

void CUmbrellas::Reset(int points)
{
    m_Flat.clear();
    m_Offsets.assign(points, 0);
    m_Counts.assign(points, 0);
}

// Swapping with an empty vector gives the memory back, where clear would keep the capacity.
void CUmbrellas::Release()
{
    std::vector<int>().swap(m_Flat);
    std::vector<int>().swap(m_Offsets);
    std::vector<int>().swap(m_Counts);
}

// Appends to shared arrays, so parallel callers must take turns, and the umbrella must not be
// empty because its first entry is read. {4, 7, 9} is stored as 4, 7, 9, 4 with count 3.
// Rejections are marked only in the first count entries, so readers wrap with % count instead of
// reading the copy.
void CUmbrellas::Add(int point, const std::vector<int>& umbrella)
{
    m_Offsets[point] = static_cast<int>(m_Flat.size());
    m_Counts[point] = static_cast<int>(umbrella.size());
    m_Flat.insert(m_Flat.end(), umbrella.begin(), umbrella.end());
    m_Flat.push_back(umbrella.front());
}

int CUmbrellas::Find(int point, int value) const
{
    const int* e = Entries(point);
    for (int k = 0; k < m_Counts[point]; ++k)
        if (e[k] == value)
            return k;
    return -1;
}

void CUmbrellas::FindConsensus(CQNLMonitor* monitor)
{
    const int n = static_cast<int>(m_Counts.size());
    int nonMutual = 0, nonManifold = 0;
    int timer = monitor->StartTimer();
    {
        CQNLMonitorSilence silence(monitor);
        for (int j = 0; j < n; ++j) {
            int* e = Entries(j);
            for (int k = 0; k < m_Counts[j]; ++k) {
                const int i = e[k];
                // A neighbour without an umbrella cannot object, so the edge to it is kept.
                // Marking in place does not sway later checks here: j loses i only when i does not
                // list j, so i never asks about j.
                if (i >= 0 && m_Counts[i] > 0 && Find(i, j) < 0) {
                    e[k] = -1;
                    ++nonMutual;
                }
            }
        }
    }
    monitor->LogElapsed(timer, "Finding non-mutual edges");

    timer = monitor->StartTimer();
    {
        CQNLMonitorSilence silence(monitor);
        // The entry before (step -1) or after (+1) the value's position in the umbrella, or -1
        // when the value does not occur in it; 'found' tells which.
        auto neighbourOf = [this](int point, int value, int step, bool& found) {
            const int pos = Find(point, value);
            found = pos >= 0;
            if (!found)
                return -1;
            const int c = m_Counts[point];
            // Adding c keeps the index from going negative: position 0 with step -1 in a ring of 5
            // gives 4.
            return Entries(point)[(pos + step + c) % c];
        };
        // The ring step i, i2 at j stands for triangle (j, i, i2), which must appear at i as i2, j
        // and at i2 as j, i. The three checks compare these orders; another valid entry in that
        // place is a conflict, while a missing or rejected one is not. Later points see the marks
        // of earlier ones, so the loop order decides which edges survive and the loop cannot
        // simply be made parallel.
        for (int j = 0; j < n; ++j) {
            int* e = Entries(j);
            const int count = m_Counts[j];
            for (int k = 0; k < count; ++k) {
                const int i = e[k], i2 = e[(k + 1) % count];
                if (i < 0 || i2 < 0)
                    continue;
                bool found = false;
                int v = neighbourOf(i, j, -1, found);
                if (found && v >= 0 && v != i2) {
                    // For example, point 0 has 5 followed by 8, but the umbrella of 5 has 6 before
                    // 0, so 8 is struck from the umbrella of 0.
                    e[(k + 1) % count] = -1;
                    ++nonManifold;
                    continue;
                }
                v = neighbourOf(i, i2, +1, found);
                if (found && v >= 0 && v != j) {
                    e[k] = -1;
                    ++nonManifold;
                    continue;
                }
                v = neighbourOf(i2, i, -1, found);
                if (found && v >= 0 && v != j) {
                    e[k] = -1;
                    ++nonManifold;
                }
            }
        }
    }
    monitor->LogElapsed(timer, "Finding non-manifold edges");
    const int outgoing = Outgoing();
    const int rejected = nonMutual + nonManifold;
    monitor->LogFormat("total outgoing: %d, consensus: %d, non-mutual: %d, non-manifold: %d, non-consensus: %d = %.2f%%\n",
                       outgoing, outgoing - rejected, nonMutual, nonManifold, rejected,
                       outgoing > 0 ? 100.0 * rejected / outgoing : 0.0);
}

namespace {

// The largest angle of the triangle, not above the limit (with a float's rounding allowed, so
// that a triangle of exactly the limit is kept).
bool LargestAngleWithin(const CQNLPt& a, const CQNLPt& b, const CQNLPt& c, double limit)
{
    const CQNLPt* p[3] = {&a, &b, &c};
    // The cosine falls as the angle grows, so a corner is too wide when its cosine lies below this
    // bound, and no acos is needed. A limit of 170 degrees gives about -0.98481.
    const double minCos = std::cos(limit) - 1e-6;
    for (int k = 0; k < 3; ++k) {
        const CQNLPt& o = *p[k];
        const CQNLPt& u = *p[(k + 1) % 3];
        const CQNLPt& w = *p[(k + 2) % 3];
        const double ux = u.x - o.x, uy = u.y - o.y, uz = u.z - o.z;
        const double wx = w.x - o.x, wy = w.y - o.y, wz = w.z - o.z;
        const double lu = std::sqrt(ux * ux + uy * uy + uz * uz), lw = std::sqrt(wx * wx + wy * wy + wz * wz);
        if (lu == 0.0 || lw == 0.0)
            return false;
        if ((ux * wx + uy * wy + uz * wz) / (lu * lw) < minCos)
            return false;
    }
    return true;
}

} // namespace

// A triangle on which its points agree is made by the lowest of them that has an umbrella. For (3,
// 7, 9) point 3 makes it; point 7 sees i2 = 3 and point 9 sees i = 3, and both leave it. If 3 had
// no umbrella, 7 would make it and 9 would leave it to 7.
void CQNLMeshingDelaunay::BuildTriangles(const CUmbrellas& umbrellas, const std::vector<CQNLPt>& points, int b,
                                         std::vector<CQNLMeshTri>& out)
{
    const int count = umbrellas.Count(b);
    if (count == 0)
        return;
    const std::vector<int> e(umbrellas.Entries(b), umbrellas.Entries(b) + count);
    for (int k = 0; k < count; ++k) {
        const int i = e[k], i2 = e[(k + 1) % count];
        if (i < 0 || i2 < 0)
            continue;
        const bool iHas = umbrellas.Count(i) > 0;
        if (iHas && umbrellas.Find(i, i2) < 0)
            continue;
        if (i < b && iHas)
            continue; // the triangle belongs to i
        if (i2 < b && umbrellas.Count(i2) > 0 && umbrellas.Find(i2, b) >= 0)
            continue; // the triangle belongs to i2
        if (!LargestAngleWithin(points[b], points[i], points[i2], kMaxAngle))
            continue;
        CQNLMeshTri t;
        t.v[0] = b;
        t.v[1] = i;
        t.v[2] = i2;
        t.flag = b;
        out.push_back(t);
    }
}

// Properly joined triangles use their common edge in opposite directions, so the same direction
// twice is a collision. Each directed edge is tested at its start vertex, where the triangles come
// in ascending order, so the lower index keeps the edge.
int CQNLMeshingDelaunay::DeleteMultiEdges(std::vector<CQNLMeshTri>& triangles, int vertices,
                                          const std::vector<CQNLPt>& points)
{
    const int count = static_cast<int>(triangles.size());
    // -1 is the deletion mark below, so flags set by the builder are cleared first.
    for (CQNLMeshTri& t : triangles)
        t.flag = 0;
    // Triangles of every vertex in ascending order (counting sort).
    std::vector<int> start(static_cast<size_t>(vertices) + 1, 0);
    // Counting one slot up means that after the running sum the triangles of v fill list from
    // start[v] up to, but not including, start[v + 1]. Triangles (0, 1, 2) and (0, 2, 3) over 4
    // vertices give start = 0, 2, 3, 5, 6.
    for (const CQNLMeshTri& t : triangles)
        for (int v : t.v)
            ++start[v + 1];
    for (int v = 0; v < vertices; ++v)
        start[v + 1] += start[v];
    std::vector<int> list(start.back());
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int t = 0; t < count; ++t)
        for (int v : triangles[t].v)
            list[fill[v]++] = t;

    std::vector<int> user(vertices, -1);
    int deleted = 0;
    for (int v = 0; v < vertices; ++v) {
        for (int s = start[v]; s < start[v + 1]; ++s) {
            const int t = list[s];
            CQNLMeshTri& tri = triangles[t];
            if (tri.flag == -1)
                continue;
            int w = -1;
            for (int k = 0; k < 3; ++k)
                if (tri.v[k] == v)
                    w = tri.v[(k + 1) % 3];
            if (user[w] >= 0) {
                tri.flag = -1;
                ++deleted;
                m_pMonitor->LogFormat("collision: tri %d with tri %d at edge (%d,%d)\n", t, user[w], v, w);
                const float pv[3] = {points[v].x, points[v].y, points[v].z};
                const float pw[3] = {points[w].x, points[w].y, points[w].z};
                QnlViewMarkers().AddMarkerPoint(pv, 5, 0);
                QnlViewMarkers().AddMarkerPoint(pw, 5, 2);
                QnlViewMarkers().AddMarkerLine(pv, pw, 2, 0);
            } else {
                user[w] = t;
            }
        }
        // user is valid for the current v only. Clearing just the entries its triangles could have
        // touched avoids a pass over all vertices each time.
        for (int s = start[v]; s < start[v + 1]; ++s)
            for (int k = 0; k < 3; ++k)
                user[triangles[list[s]].v[k]] = -1;
    }
    m_pMonitor->LogFormat("Multi-Edges: deleted %d/%d triangles\n", deleted, count);
    if (deleted > 0)
        triangles.erase(std::remove_if(triangles.begin(), triangles.end(), [](const CQNLMeshTri& t) { return t.flag == -1; }),
                        triangles.end());
    return deleted;
}
