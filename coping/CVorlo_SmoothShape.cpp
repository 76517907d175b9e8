/*
 * Smooths a triangle mesh by moving its free vertices, sweep by sweep, to the mean of their direct
 * neighbours, optionally held outside a reference mesh. SmoothShapeMesh first marks the vertices
 * that must stay, then reads the last positions from A, writes the new ones to B and swaps the two
 * after a sweep. The mean reads A alone, while the two move checks see a mixture: vertices already
 * handled in this sweep from B, the rest from A. The sweeps leave the input's own points alone,
 * because the length limit is measured from them. Both checks use m_Around as scratch, so one
 * object cannot run them on two threads at once.
 */
#include "coping/CVorlo_SmoothShape.h"

#include <algorithm>
#include <cmath>

#include "coping/CVorlo_Shaping.h"
#include "core/model/CQNLMeshTri.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/QnlVec3.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/smoothing/CQNLSmoothingCycle.h"
#include "objects/CObjTriMesh.h"

namespace {

// Position of vertex v while vertex j is being moved: j at the candidate, lower indices from
// the current buffer, the others from the previous one.
const float* PositionOf(int v, int j, const float* candidate, const std::vector<float>& previous,
                        const std::vector<float>& current)
{
    if (v == j)
        return candidate;
    // Index order stands for time here, since a sweep runs upwards: for j = 5, vertex 3 already
    // has its new position in current, while the slot of vertex 8 there is still stale.
    return v < j ? &current[3 * static_cast<size_t>(v)] : &previous[3 * static_cast<size_t>(v)];
}

// The direction follows the corner order a, b, c by the right-hand rule. A triangle without area
// has a zero cross product and keeps it as n, which avoids a division by zero.
void UnitNormal(const float* a, const float* b, const float* c, float* n)
{
    float u[3], v[3];
    Vec3Sub(b, a, u);
    Vec3Sub(c, a, v);
    Vec3Cross(u, v, n);
    const float len = std::sqrt(Vec3Dot(n, n));
    if (len > 0.0f)
        for (int k = 0; k < 3; ++k)
            n[k] /= len;
}

// The nearest reference point within the distance: true with the foot and the triangle.
bool NearestOnReference(const CObjTriMesh* reference, const float* p, float maxDist, float* foot,
                        const CQNLMeshTri** triangle)
{
    float s = 0, t = 0, dist = 0;
    int code = 0;
    // The signed distance and the code are not used; s and t locate the foot on the triangle. When
    // nothing is found, foot and triangle stay unwritten, so callers must test the result first.
    const CQNLMeshTri* tri = reference->GetMeshGrid()->FindClosestTriangle(p, maxDist, s, t, dist, code, 0);
    if (!tri)
        return false;
    const CQNLPt at = reference->PointAt(*tri, s, t);
    foot[0] = at.x, foot[1] = at.y, foot[2] = at.z;
    *triangle = tri;
    return true;
}

// Whether p lies behind the reference triangle's stored normal, seen from the foot X.
bool Behind(const CQNLMeshTri* tri, const float* X, const float* p)
{
    float d[3];
    Vec3Sub(p, X, d);
    const float n[3] = {tri->nx, tri->ny, tri->nz};
    return Vec3Dot(n, d) < 0.0f;
}

// Compared with squared thresholds, which saves the root: 0.0001 stands for a distance of 0.01.
float SquaredDistance(const float* a, const float* b)
{
    float d[3];
    Vec3Sub(a, b, d);
    return Vec3Dot(d, d);
}

} // namespace

int CVorlo_SmoothShape::CheckNormalFlip(CObjTriMesh* shape, int j, const float* candidate,
                                        const std::vector<float>& previous, const std::vector<float>& current)
{
    const CQNLMeshEdges* edges = shape->GetEdges();
    m_Around.clear();
    edges->GetVertexTriangles(j, m_Around);
    for (const CQNLMeshTri* t : m_Around) {
        // Corner c of t is j, and edge c runs from there to the next corner. With consistently
        // oriented triangles, an inner edge at j starts at j in just one of its two triangles, so
        // going round the fan tests it once.
        const int c = t->v[0] == j ? 0 : t->v[1] == j ? 1 : t->v[2] == j ? 2 : -1;
        if (c < 0)
            return -1;
        // The index comes from pointer arithmetic, so the triangles in m_Around must point into
        // this shape's m_Triangles.
        const int index = static_cast<int>(t - shape->m_Triangles.data());
        const CQNLMeshTri* across = edges->GetNeighbour(index, c);
        if (!across)
            continue;
        float n1[3], n2[3];
        UnitNormal(PositionOf(t->v[0], j, candidate, previous, current), PositionOf(t->v[1], j, candidate, previous, current),
                   PositionOf(t->v[2], j, candidate, previous, current), n1);
        UnitNormal(PositionOf(across->v[0], j, candidate, previous, current),
                   PositionOf(across->v[1], j, candidate, previous, current),
                   PositionOf(across->v[2], j, candidate, previous, current), n2);
        // Two coplanar neighbours give 0 and a full fold about 3.14; the bound of 2 radians is
        // near 115 degrees, so sharp ridges still pass.
        if (m_pMath->AngleBetween(n1, n2) > 2.0f)
            return -1;
    }
    return 0;
}

int CVorlo_SmoothShape::CheckAngleCollapse(CObjTriMesh* shape, int j, const float* candidate,
                                           const std::vector<float>& previous, const std::vector<float>& current)
{
    m_Around.clear();
    shape->GetEdges()->GetVertexTriangles(j, m_Around);
    // Both angles use the same neighbour positions and differ in j alone, so the comparison
    // measures the effect of this one move.
    const float* before = &previous[3 * static_cast<size_t>(j)];
    for (const CQNLMeshTri* t : m_Around) {
        const float oldAngle = m_pMath->AngleAtVertex(PositionOf(t->v[0], j, before, previous, current),
                                                      PositionOf(t->v[1], j, before, previous, current),
                                                      PositionOf(t->v[2], j, before, previous, current));
        const float newAngle = m_pMath->AngleAtVertex(PositionOf(t->v[0], j, candidate, previous, current),
                                                      PositionOf(t->v[1], j, candidate, previous, current),
                                                      PositionOf(t->v[2], j, candidate, previous, current));
        // A thin triangle may still improve: 0.05 to 0.07 passes, 0.05 to 0.04 is rejected, and so
        // is an unchanged 0.05. A drop from 0.3 to 0.2 passes because it stays above the bound.
        if (newAngle <= oldAngle && newAngle < 0.1f)
            return -1;
    }
    return 0;
}

int CVorlo_SmoothShape::SmoothShapeMesh(CObjTriMesh* shape, CObjTriMesh* reference, float limit, int iterations,
                                        CObjTriMesh* result)
{
    m_pMonitor->Log("Smoothing using 1-ring neighbors\n");
    shape->UpdateEdges();
    const CQNLMeshEdges* edges = shape->GetEdges();
    const int V = shape->GetNumPoints();
    float searchDist = 0.0f;
    if (reference) {
        reference->UpdateMeshGrid(3.0f * reference->GetAverageEdgeLength());
        searchDist = CVorlo_Shaping::UnionBoxDiagonal(shape, reference);
    }
    // An edge without a neighbour is a border edge, and both its ends are fixed so that the
    // outline keeps its shape.
    std::vector<char> fixed(V, 0);
    for (int t = 0; t < shape->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                fixed[shape->m_Triangles[t].v[k]] = 1;
                fixed[shape->m_Triangles[t].v[(k + 1) % 3]] = 1;
            }
    // One extra pass over the vertices is counted for the reference test before the sweeps. The
    // 64-bit type keeps 1000 * done from overflowing.
    const long long total = static_cast<long long>(V) * (iterations + 1);
    long long done = 0;
    bool esc = false;
    auto progress = [&] {
        // The bar counts in thousandths: with 5000 vertices and 4 iterations, total is 25000 and
        // the first update shows 4. SetProgress stands before the "or", so it still runs once esc
        // is set, and esc stays set.
        if (++done % 100 == 0 && total > 0)
            esc = QnlProgress().SetProgress(static_cast<int>(1000 * done / total)) || esc;
    };
    if (reference) {
        for (int j = 0; j < V; ++j) {
            progress();
            if (fixed[j])
                continue;
            float X[3];
            const CQNLMeshTri* tri = nullptr;
            const float* p = &shape->m_Points[j].x;
            // The order matters: X and tri are filled only when the search succeeds, and the later
            // tests read them.
            if (!NearestOnReference(reference, p, searchDist, X, &tri) || SquaredDistance(p, X) < 0.0001f ||
                Behind(tri, X, p))
                fixed[j] = 1;
        }
    }
    // B starts without valid positions. That is harmless as long as each path through the vertex
    // loop writes out before moving on, since the checks read B below j only.
    std::vector<float> A(3 * static_cast<size_t>(V)), B(3 * static_cast<size_t>(V));
    for (int j = 0; j < V; ++j)
        std::copy_n(&shape->m_Points[j].x, 3, &A[3 * static_cast<size_t>(j)]);
    std::vector<CQNLPt*> ring;
    CQNLSmoothingCycle cycle;
    for (int it = 0; it < iterations; ++it) {
        // A typed count may ask for hours of work: ESC is looked for after every iteration.
        if (it > 0 && (esc || QnlProgress().CheckEsc())) {
            QnlProgress().Empty();
            return kQnlStopped;
        }
        cycle.Before(it, A);
        for (int j = 0; j < V; ++j) {
            progress();
            float* out = &B[3 * static_cast<size_t>(j)];
            const float* keep = &A[3 * static_cast<size_t>(j)];
            ring.clear();
            // The test for 0 neighbours also protects the division by ring.size() below.
            if (fixed[j] || edges->GetVertexNeighboursKeepState(j, ring) == 0) {
                std::copy_n(keep, 3, out);
                continue;
            }
            float mean[3] = {0, 0, 0};
            for (const CQNLPt* q : ring) {
                // The ring points into the unsmoothed shape, so it serves just to find the index;
                // the position itself comes from A.
                const size_t v = static_cast<size_t>(q - shape->m_Points.data());
                for (int k = 0; k < 3; ++k)
                    mean[k] += A[3 * v + k];
            }
            for (float& m : mean)
                m /= static_cast<float>(ring.size());
            // The move from the original position is at most limit long.
            const float* P = &shape->m_Points[j].x;
            float d[3];
            // Measuring from the original point rather than the last one keeps the steps from
            // adding up over the iterations. With limit 0.5 and a mean 2 away, the candidate lies
            // a quarter of the way along d.
            Vec3Sub(mean, P, d);
            const float len = std::sqrt(Vec3Dot(d, d));
            float candidate[3];
            for (int k = 0; k < 3; ++k)
                candidate[k] = len <= limit ? mean[k] : P[k] + limit * d[k] / len;
            if (reference) {
                float X[3];
                const CQNLMeshTri* tri = nullptr;
                if (!NearestOnReference(reference, candidate, searchDist, X, &tri)) {
                    std::copy_n(keep, 3, out);
                    continue;
                }
                // A candidate within 0.01 of the surface is left as it is, which keeps rounding
                // noise from deciding the side.
                if (SquaredDistance(candidate, X) >= 0.0001f && Behind(tri, X, candidate))
                    std::copy_n(X, 3, candidate);
            }
            const bool accepted = CheckNormalFlip(shape, j, candidate, A, B) == 0 &&
                                  CheckAngleCollapse(shape, j, candidate, A, B) == 0;
            // A rejected vertex falls back to its position from the last sweep, not to the
            // original one, and may move again in the next sweep.
            std::copy_n(accepted ? candidate : keep, 3, out);
        }
        // After the swap A holds the newest positions, which the repeat test, the next sweep and
        // the final copy all rely on.
        std::swap(A, B);
        if (cycle.Repeats(it, iterations, A))
            break;
    }
    *result = *shape;
    for (int j = 0; j < V; ++j)
        std::copy_n(&A[3 * static_cast<size_t>(j)], 3, &result->m_Points[j].x);
    // What was copied along with the shape belongs to the old positions, so it is dropped once the
    // new ones are in, and box, edges and normals are made afresh.
    result->DropDerivedData();
    result->CalcBoundingBox();
    result->BuildEdges();
    result->CalcNormals();
    QnlProgress().SetProgress(0);
    return 0;
}
