// Quads of dual vertices into triangles: the diagonal that does not fold the quad, runs through
// feature vertices or else keeps the smallest angle largest; with subdivision a quad its grid
// edge does not pierce cleanly is split through its reflex vertex, or into four triangles around
// a vertex on the grid edge.

#include "meshops/volume/CQNLExtMCGrid.h"

#include <atomic>

#include "core/services/CQNLMonitor.h"
#include "meshops/volume/VolumeParallel.h"

namespace {

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// ((a - o) x (b - o)) . (c - o)
float TripleAbout(const float* o, const float* a, const float* b, const float* c)
{
    const float u[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]};
    const float v[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
    const float w[3] = {c[0] - o[0], c[1] - o[1], c[2] - o[2]};
    const float x[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return Dot(x, w);
}

CQNLMeshTri Triangle(int a, int b, int c)
{
    CQNLMeshTri t;
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    return t;
}

} // namespace

// Returns 0 if the quad has no reflex corner as seen from the grid edge, k + 1 if P[k] is the
// single one, and -1 for two or more. If just P[2] fails the test, the result is 3.
int CQNLExtMCGrid::FindReflexQuadVertex(const float* p0, const float* p1, const float* p2, const float* p3,
                                        const float* vp, const float* vn)
{
    const float* P[4] = {p0, p1, p2, p3};
    int found = 0;
    for (int k = 0; k < 4; ++k) {
        const float* prev = P[(k + 3) % 4];
        const float* next = P[(k + 1) % 4];
        // Each corner must lie beyond the plane through its two neighbours and an end of the edge.
        // The neighbours are swapped for vn because the quad is seen from the opposite side there.
        // A corner exactly in the plane does not count as reflex.
        if (TripleAbout(vp, prev, next, P[k]) < 0 || TripleAbout(vn, next, prev, P[k]) < 0) {
            if (found)
                return -1;
            found = k + 1;
        }
    }
    return found;
}

// Appends the triangles of all quads to the mesh, and any centre vertices behind its existing
// points. centreVertices receives how many were added; centreCells, if given, gets the three grid
// indices of the outside end for each of them, in the same order.
void CQNLExtMCGrid::CalcTriangles(const std::vector<CQuad>& quads, bool subdivide, CObjTriMesh* mesh,
                                  int& centreVertices, std::vector<int>* centreCells)
{
    const int threads = volume::Threads();
    const long nQuads = static_cast<long>(quads.size());
    const int numVertices = mesh->GetNumPoints();
    const float res = m_fResolution;
    // 2.617994 radians are 150 degrees, so the cosine is about -0.866. Two triangles whose normals
    // are further apart than that count as a folded quad.
    const float c150 = std::cos(2.617994f);
    // Each thread's triangles in quad order (two per quad, four around a centre vertex) and
    // its centre vertices; joined in thread order, so the order does not depend on the team.
    std::vector<std::vector<CQNLMeshTri>> tris(threads);
    std::vector<std::vector<CQNLPt>> centres(threads);
    std::vector<std::vector<int>> cells(threads);
    std::atomic<int> outsideQuads{0}, subdivided{0};
    const bool ok = volume::ForBlocks(nQuads, threads, [&](int t, long begin, long end) {
        tris[t].reserve(2 * (end - begin));
        for (long qi = begin; qi < end; ++qi) {
            const CQuad& q = quads[qi];
            // A corner without a dual vertex leaves no complete quad, so nothing is emitted for
            // it.
            if (q.v[0] < 0 || q.v[1] < 0 || q.v[2] < 0 || q.v[3] < 0)
                continue;
            const CQNLPt* V[4];
            const float* P[4];
            // These pointers lead into the mesh's point array, which must not grow while the quads
            // are processed. That is why centre vertices are gathered per thread and appended
            // after the join.
            for (int s = 0; s < 4; ++s)
                V[s] = &mesh->m_Points[q.v[s]], P[s] = &V[s]->x;
            // Normals 0 and 1 belong to the split along corners 0 and 2, normals 2 and 3 to the
            // split along corners 1 and 3.
            float n[4][3];
            m_pMath->TriangleNormal(P[0], P[1], P[2], n[0]);
            m_pMath->TriangleNormal(P[2], P[3], P[0], n[1]);
            m_pMath->TriangleNormal(P[0], P[1], P[3], n[2]);
            m_pMath->TriangleNormal(P[2], P[3], P[1], n[3]);
            // Compares the worst angle of each split. Smallest angles of 35 and 20 degrees choose
            // diagonal 0-2; a tie goes to 1-3.
            auto byQuality = [&]() {
                const float y = std::min(m_pMath->MinTriangleAngle(P[0], P[1], P[2]),
                                         m_pMath->MinTriangleAngle(P[2], P[3], P[0]));
                const float z = std::min(m_pMath->MinTriangleAngle(P[0], P[1], P[3]),
                                         m_pMath->MinTriangleAngle(P[2], P[3], P[1]));
                return y > z;
            };
            bool diagonal02;
            // This test comes first, so a quad that folds along both diagonals gets 1-3.
            if (Dot(n[0], n[1]) < c150) {
                diagonal02 = false;
            } else if (Dot(n[2], n[3]) < c150) {
                diagonal02 = true;
            } else {
                bool feature[4];
                int f = 0;
                for (int s = 0; s < 4; ++s)
                    f += (feature[s] = (V[s]->state & kFeatureBit) != 0);
                // One feature corner puts the diagonal through it, and two opposite ones are
                // joined. Of three, the diagonal with a feature at both ends is taken: if corner 1
                // is the plain one, that is 0-2. Two adjacent feature corners, four or none say
                // nothing about the diagonal, so the angles decide.
                if (f == 1)
                    diagonal02 = feature[0] || feature[2];
                else if (f == 2 && feature[0] && feature[2])
                    diagonal02 = true;
                else if (f == 2 && feature[1] && feature[3])
                    diagonal02 = false;
                else if (f == 3)
                    diagonal02 = feature[0] && feature[2];
                else
                    diagonal02 = byQuality();
            }
            if (subdivide) {
                bool anyOutside = false;
                for (int s = 0; s < 4; ++s)
                    anyOutside |= (V[s]->state & kOutsideBit) != 0;
                // With a corner outside its cube the reflex test is skipped and the diagonal
                // chosen above stands.
                if (anyOutside) {
                    ++outsideQuads;
                } else {
                    // The grid points of the edge's outside and inside end.
                    int up[3] = {q.p[0], q.p[1], q.p[2]};
                    ++up[q.axis];
                    const int* pos = q.lowerPositive ? q.p : up;
                    const int* neg = q.lowerPositive ? up : q.p;
                    const float Vp[3] = {pos[0] * res, pos[1] * res, pos[2] * res};
                    const float Vn[3] = {neg[0] * res, neg[1] * res, neg[2] * res};
                    const int k = FindReflexQuadVertex(P[0], P[1], P[2], P[3], Vp, Vn);
                    // The diagonal has to start at the reflex corner, and this overrides the
                    // choice by folds, features and angles.
                    if (k == 1 || k == 3)
                        diagonal02 = true;
                    else if (k == 2 || k == 4)
                        diagonal02 = false;
                    else if (k == -1) {
                        // Four triangles around a vertex on the grid edge, at its stored
                        // crossing when there is one.
                        const int m = q.crossing;
                        CQNLPt centre;
                        centre.colour = 0xC0C0C0;
                        centre.state = q.positiveVoxel;
                        cells[t].insert(cells[t].end(), {pos[0], pos[1], pos[2]});
                        if (m >= 0) {
                            const CQNLPt& c = m_Crossings.m_Points[m];
                            centre.x = c.x, centre.y = c.y, centre.z = c.z;
                        } else {
                            // Without a stored crossing the vertex is placed at the point of the
                            // edge nearest to the mean of the four corners. The call writes it
                            // through &centre.x into x, y and z.
                            const float mean[3] = {(P[0][0] + P[1][0] + P[2][0] + P[3][0]) / 4,
                                                   (P[0][1] + P[1][1] + P[2][1] + P[3][1]) / 4,
                                                   (P[0][2] + P[1][2] + P[2][2] + P[3][2]) / 4};
                            float tParam;
                            m_pMath->PointSegmentDistanceSq(mean, Vp, Vn, &tParam, &centre.x);
                        }
                        // The final index depends on how many centres the earlier threads made, so
                        // a provisional one is used: -1 for the thread's first, -2 for its second.
                        // Real vertices are never negative here, so the two cannot be confused.
                        const int c = -1 - static_cast<int>(centres[t].size()); // numbered after the join
                        centres[t].push_back(centre);
                        tris[t].push_back(Triangle(q.v[0], q.v[1], c));
                        tris[t].push_back(Triangle(q.v[1], q.v[2], c));
                        tris[t].push_back(Triangle(q.v[2], q.v[3], c));
                        tris[t].push_back(Triangle(q.v[3], q.v[0], c));
                        ++subdivided;
                        // The four triangles replace the pair emitted below.
                        continue;
                    }
                }
            }
            if (diagonal02) {
                tris[t].push_back(Triangle(q.v[0], q.v[1], q.v[2]));
                tris[t].push_back(Triangle(q.v[2], q.v[3], q.v[0]));
            } else {
                tris[t].push_back(Triangle(q.v[0], q.v[1], q.v[3]));
                tris[t].push_back(Triangle(q.v[2], q.v[3], q.v[1]));
            }
        }
    });
    (void)ok; // triangles collected before a failure are kept
    // Index of the first centre vertex of the thread being joined. It moves on by the number of
    // centres of each thread.
    int base = numVertices;
    size_t totalTris = mesh->m_Triangles.size();
    for (int t = 0; t < threads; ++t)
        totalTris += tris[t].size();
    mesh->m_Triangles.reserve(totalTris);
    for (int t = 0; t < threads; ++t) {
        mesh->m_Points.insert(mesh->m_Points.end(), centres[t].begin(), centres[t].end());
        if (centreCells)
            centreCells->insert(centreCells->end(), cells[t].begin(), cells[t].end());
        for (CQNLMeshTri tri : tris[t]) {
            // Just v[2] can be provisional, since the centre is passed last to Triangle. With base
            // 100, -3 becomes 102.
            if (tri.v[2] < 0)
                tri.v[2] = base + (-1 - tri.v[2]);
            mesh->m_Triangles.push_back(tri);
        }
        base += static_cast<int>(centres[t].size());
    }
    centreVertices = base - numVertices;
    if (subdivide)
        m_pMonitor->LogFormat("  %d quads with vertices outside cube, %d subdivided quads (2->4 tris)\n",
                              outsideQuads.load(), subdivided.load());
    else
        m_pMonitor->LogText("  Subdivision = off\n");
}
