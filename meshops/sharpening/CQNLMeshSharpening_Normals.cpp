// Mesh sharpening: filtering and rectification of triangle normals (positions stay).
#include "meshops/sharpening/CQNLMeshSharpening.h"

#include <algorithm>
#include <cmath>

#include <omp.h>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/reduction/CQNLPriorityQueue.h"
#include "objects/CObjTriMesh.h"

namespace {

float* Normal(CObjTriMesh* mesh, int t) { return &mesh->m_Triangles[static_cast<size_t>(t)].nx; }

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The queue keeps each triangle's heap position in its flag: every flag starts outside (-1),
// so that "still queued" means a positive flag.
void ClearQueueMarks(CObjTriMesh* mesh)
{
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = -1;
}

// What both queue passes share: the triangle queue (heap positions in the flags, every one
// outside at the start), the best neighbour of each triangle, and the feature bytes, which the
// pass clears as it goes and which are given back when it ends.
class CQueuePass {
public:
    CQueuePass(CObjTriMesh* mesh, std::vector<unsigned char>& features)
        : m_pMesh(mesh), m_Features(features), m_Saved(features), m_Best(mesh->m_Triangles.size(), -1)
    {
        mesh->UpdateEdges();
        ClearQueueMarks(mesh);
    }
    ~CQueuePass() { m_Features = m_Saved; }
    CQueuePass(const CQueuePass&) = delete;
    CQueuePass& operator=(const CQueuePass&) = delete;

    bool Empty() const { return m_Queue.IsEmpty(); }
    int Size() const { return m_Queue.Size(); }
    // Takes the cheapest triangle out.
    int Pop() { return static_cast<int>(m_Queue.Pop() - m_pMesh->m_Triangles.data()); }
    // True from a triangle's push to its removal.
    bool Queued(int t) const { return m_pMesh->m_Triangles[static_cast<size_t>(t)].flag > 0; }
    // Queues triangle t (again, when requeue) with its best neighbour b and the key.
    void Push(int t, int b, double key, bool requeue)
    {
        CQNLMeshTri* tri = &m_pMesh->m_Triangles[static_cast<size_t>(t)];
        m_Best[static_cast<size_t>(t)] = b;
        if (requeue)
            m_Queue.Remove(tri);
        m_Queue.Push(tri, key);
    }
    int Best(int t) const { return m_Best[static_cast<size_t>(t)]; }

private:
    CObjTriMesh* m_pMesh;
    std::vector<unsigned char>& m_Features;
    const std::vector<unsigned char> m_Saved;
    std::vector<int> m_Best;
    CQNLPriorityQueue<CQNLMeshTri> m_Queue;
};

// Per-mille of the k-th of count steps, 0 for a single step.
int StepProgress(int k, int count) { return count > 1 ? static_cast<int>(static_cast<double>(k) / (count - 1) * 1000.0) : 0; }

} // namespace

float CQNLMeshSharpening::CalcBestNeighbour(CObjTriMesh* mesh, int i, int& neighbour)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const float* n = Normal(mesh, i);
    float best = -1.0f;
    neighbour = -1;
    for (int k = 0; k < 3; ++k) {
        const int u = edges->GetNeighbourIndex(i, k);
        if (u < 0)
            continue;
        const float w = m_vFeature[static_cast<size_t>(u)] ? 1.0f : (1.0f - Dot(Normal(mesh, u), n)) * 0.5f;
        if (neighbour < 0 || w < best) {
            best = w;
            neighbour = u;
        }
    }
    return best;
}

void CQNLMeshSharpening::FilterTriangleNormal(CObjTriMesh* mesh, float cosAngle, int i, int b)
{
    if (b < 0)
        return;
    const float* ref = Normal(mesh, b);
    float sum[3] = {0.0f, 0.0f, 0.0f};
    bool added = false;
    for (int e = m_vNbStart[static_cast<size_t>(i)]; e < m_vNbEnd[static_cast<size_t>(i)]; ++e) {
        const int p = m_vNeighbours[static_cast<size_t>(e)];
        if (m_vFeature[static_cast<size_t>(p)])
            continue;
        const float* n = Normal(mesh, p);
        const float g = Dot(ref, n) - cosAngle;
        if (g <= 0.0f)
            continue;
        const float w = g * g;
        sum[0] += n[0] * w;
        sum[1] += n[1] * w;
        sum[2] += n[2] * w;
        added = true;
    }
    if (!added)
        return;
    m_pMath->Normalize(sum[0], sum[1], sum[2]);
    float* n = Normal(mesh, i);
    n[0] = sum[0];
    n[1] = sum[1];
    n[2] = sum[2];
}

int CQNLMeshSharpening::FilterNormals(CObjTriMesh* mesh, float angle)
{
    const float cosA = std::cos(angle);
    const int T = mesh->GetNumTriangles();
    const int timer = m_pMonitor->StartTimer();
    {
        CQueuePass pass(mesh, m_vFeature);
        for (int i = 0; i < T; ++i) {
            if (!m_vFeature[static_cast<size_t>(i)])
                continue;
            int b = -1;
            const float w = CalcBestNeighbour(mesh, i, b);
            if (w >= 0.0f)
                pass.Push(i, b, w, false);
        }
        const int pushed = pass.Size();
        Status("Filtering normals...");
        // The best-matching triangles go first, so new normals spread from the rim of a feature
        // region inwards; the queued triangles of the neighbourhood are keyed again each time.
        for (int k = 0; !pass.Empty(); ++k) {
            const int t = pass.Pop();
            Progress(StepProgress(k, pushed));
            FilterTriangleNormal(mesh, cosA, t, pass.Best(t));
            m_vFeature[static_cast<size_t>(t)] = 0;
            for (int e = m_vNbStart[static_cast<size_t>(t)]; e < m_vNbEnd[static_cast<size_t>(t)]; ++e) {
                const int p = m_vNeighbours[static_cast<size_t>(e)];
                if (p == t || !m_vFeature[static_cast<size_t>(p)] || !pass.Queued(p))
                    continue;
                int b = -1;
                const float w = CalcBestNeighbour(mesh, p, b);
                if (w >= 0.0f)
                    pass.Push(p, b, w, true);
            }
        }
    }
    Progress(0);
    m_pMonitor->LogElapsed(timer, "Filtering normals");
    return 0;
}

int CQNLMeshSharpening::RectifyNormals(CObjTriMesh* mesh, float angle)
{
    const float cosA = std::cos(angle);
    const int T = mesh->GetNumTriangles();
    const int timer = m_pMonitor->StartTimer();
    {
        CQueuePass pass(mesh, m_vFeature);
        const CQNLMeshEdges* edges = mesh->GetEdges();
        // Edge neighbours whose normal lies more than the angle away from triangle i's.
        const auto deviating = [&](int i) {
            int d = 0;
            for (int k = 0; k < 3; ++k) {
                const int u = edges->GetNeighbourIndex(i, k);
                d += u >= 0 && Dot(Normal(mesh, u), Normal(mesh, i)) < cosA;
            }
            return d;
        };
        // Queues (or keys again) triangle i by its best neighbour's normal.
        const auto key = [&](int i, bool requeue) {
            int b = -1;
            if (CalcBestNeighbour(mesh, i, b) < 0.0f)
                return;
            const float k = 1.0f - Dot(Normal(mesh, b), Normal(mesh, i));
            if (k >= 0.0f)
                pass.Push(i, b, k, requeue);
        };
        int featureCount = 0;
        for (int i = 0; i < T; ++i) {
            if (!m_vFeature[static_cast<size_t>(i)])
                continue;
            ++featureCount;
            if (deviating(i) >= 2)
                key(i, false);
        }
        const int queued = pass.Size();
        m_pMonitor->LogFormat("%d tris, %d feature tris, %d tris to be rectified\n", T, featureCount, queued);
        Status("Rectifying normals...");
        for (int k = 0; !pass.Empty(); ++k) {
            const int t = pass.Pop();
            Progress(StepProgress(k, queued));
            // Neighbours rectified before its turn may have made it agree already.
            if (deviating(t) < 2)
                continue;
            const float* n = Normal(mesh, pass.Best(t));
            float* own = Normal(mesh, t);
            own[0] = n[0];
            own[1] = n[1];
            own[2] = n[2];
            m_vFeature[static_cast<size_t>(t)] = 0;
            for (int e = 0; e < 3; ++e) {
                const int u = edges->GetNeighbourIndex(t, e);
                if (u >= 0 && m_vFeature[static_cast<size_t>(u)] && pass.Queued(u))
                    key(u, true);
            }
        }
    }
    Progress(0);
    m_pMonitor->LogElapsed(timer, "Rectifying normals");
    return 0;
}

int CQNLMeshSharpening::FilterNormalsByNeighbours(CObjTriMesh* mesh, float angle, int iterations)
{
    const float cosA = std::cos(angle);
    Status("Calculating neighbors...");
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int T = mesh->GetNumTriangles();
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    m_vFeature.assign(static_cast<size_t>(T), 1);
    m_vNbStart.assign(static_cast<size_t>(T), 0);
    m_vNbEnd.assign(static_cast<size_t>(T), 0);

    // The triangles around the three corners, each at its first occurrence (the triangle
    // itself among them). Each thread lists a block of triangles; the blocks are joined in
    // triangle order, so the lists do not depend on the number of threads.
    BuildNeighbourLists(T, [&](int from, int to, std::vector<int>& list, bool first) {
        for (int f = from; f < to; ++f) {
            if (first)
                Progress(static_cast<int>(static_cast<double>(f - from) / std::max(1, to - from) * 1000.0));
            const size_t begin = list.size();
            m_vNbStart[static_cast<size_t>(f)] = static_cast<int>(begin);
            for (int k = 0; k < 3; ++k) {
                const int* around = nullptr;
                const int n = edges->GetVertexTriangleIndices(mesh->m_Triangles[static_cast<size_t>(f)].v[k], around);
                for (int j = 0; j < n; ++j)
                    if (std::find(list.begin() + static_cast<std::ptrdiff_t>(begin), list.end(), around[j]) == list.end())
                        list.push_back(around[j]);
            }
            m_vNbEnd[static_cast<size_t>(f)] = static_cast<int>(list.size());
        }
    });
    Progress(0);
    Status("Updating normals...");

    // Every iteration reads the normals of the one before (a snapshot), so the triangles can
    // be filtered in any order.
    std::vector<float> snapshot(3 * static_cast<size_t>(T));
    for (int i = 0; i < iterations; ++i) {
        // A typed count may ask for hours of work: ESC is looked for after every iteration.
        if (i > 0 && StopRequested())
            return kQnlStopped;
        Progress(static_cast<int>(static_cast<double>(i) / iterations * 1000.0));
#pragma omp parallel num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(T)))
        {
#pragma omp for schedule(static)
            for (int t = 0; t < T; ++t) {
                const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
                snapshot[3 * static_cast<size_t>(t)] = tri.nx;
                snapshot[3 * static_cast<size_t>(t) + 1] = tri.ny;
                snapshot[3 * static_cast<size_t>(t) + 2] = tri.nz;
            }
#pragma omp for schedule(static)
            for (int j = 0; j < T; ++j) {
                const float* sj = &snapshot[3 * static_cast<size_t>(j)];
                float sum[3] = {0.0f, 0.0f, 0.0f};
                for (int e = m_vNbStart[static_cast<size_t>(j)]; e < m_vNbEnd[static_cast<size_t>(j)]; ++e) {
                    const float* sq = &snapshot[3 * static_cast<size_t>(m_vNeighbours[static_cast<size_t>(e)])];
                    const float t = Dot(sq, sj) - cosA;
                    if (t < 0.0f)
                        continue;
                    const float w = t * t;
                    sum[0] += sq[0] * w;
                    sum[1] += sq[1] * w;
                    sum[2] += sq[2] * w;
                }
                m_pMath->Normalize(sum[0], sum[1], sum[2]);
                float* n = Normal(mesh, j);
                n[0] = sum[0];
                n[1] = sum[1];
                n[2] = sum[2];
            }
        }
    }
    Progress(0);
    return 0;
}
