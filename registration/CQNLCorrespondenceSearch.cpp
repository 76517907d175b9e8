#include "registration/CQNLCorrespondenceSearch.h"

#include <algorithm>
#include <cmath>

#include <omp.h>

#include "core/model/CQNLMeshTri.h"
#include "core/model/QnlRawVector.h"
#include "core/services/QnlThreads.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/CQNLTrackedClosest.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Queries a thread should get at least before one more joins (grid queries are costly).
constexpr size_t kQueriesPerThread = 256;
// Samples fetched ahead of their query.
constexpr int kSampleLookAhead = 8;
// Queries per block when the accepted pairs are gathered.
constexpr int kQueriesPerBlock = 4096;
// Cloud partners found with normals must lie within 60 degrees of the query's normal.
constexpr float kMinNormalDot = 0.5f;

// R^T v for R row by row.
void RotateBack(const float* R, const float* v, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = R[i] * v[0] + R[3 + i] * v[1] + R[6 + i] * v[2];
}

// The sample point p in the target's own frame: R^T (p - t), or p without R.
void QueryPosition(const CQNLPt& p, const float* R, const float* t, float* q)
{
    if (R) {
        const float d[3] = {p.x - t[0], p.y - t[1], p.z - t[2]};
        RotateBack(R, d, q);
    } else {
        q[0] = p.x;
        q[1] = p.y;
        q[2] = p.z;
    }
}

} // namespace

int CQNLCorrespondenceSearch::Find(CQNLObject* target, const CObjPtCloud& sample, const float* R, const float* t,
                                   float radius, float normalRadius, float limit2, bool useNormals,
                                   std::vector<float>& samples, std::vector<float>& targets,
                                   CQNLTrackedClosest* tracked)
{
    const int n = sample.GetNumPoints();
    const int type = target->GetType();
    CObjPtCloud* cloud = type == 1 ? static_cast<CObjPtCloud*>(target) : nullptr;
    CObjTriMesh* mesh = type == 2 ? static_cast<CObjTriMesh*>(target) : nullptr;
    if (n == 0 || (cloud && !cloud->GetGrid()) || (mesh && !mesh->GetMeshGrid()) || (!cloud && !mesh))
        return 0;

    // Query positions (and normals) in the target's own frame: kept for the cloud's search and
    // projection; a mesh's search computes each where it needs it.
    std::vector<float> query(cloud ? 3 * static_cast<size_t>(n) : 0);
    std::vector<float> queryNormal(useNormals && cloud ? 3 * static_cast<size_t>(n) : 0);
    const int nKept = cloud ? n : 0;
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(nKept)))
    for (int i = 0; i < nKept; ++i) {
        const CQNLPt& p = sample.m_Points[i];
        QueryPosition(p, R, t, &query[3 * static_cast<size_t>(i)]);
        if (!queryNormal.empty()) {
            if (R)
                RotateBack(R, &p.nx, &queryNormal[3 * static_cast<size_t>(i)]);
            else
                for (int k = 0; k < 3; ++k)
                    queryNormal[3 * static_cast<size_t>(i) + k] = (&p.nx)[k];
        }
    }

    const int threads = QnlThreads::For(static_cast<size_t>(n), kQueriesPerThread);
    // Written and read only where accepted: not filled first.
    QnlRawVector<float> foot(3 * static_cast<size_t>(n));
    std::vector<char> accepted(static_cast<size_t>(n), 0);
    if (mesh) {
        const CQNLMeshGrid* grid = mesh->GetMeshGrid();
        const uint32_t* order = nullptr;
        if (tracked) {
            tracked->Prepare(grid, mesh, n);
            order = tracked->VisitOrder(sample.m_Points).data();
        }
#pragma omp parallel for schedule(dynamic, 256) num_threads(threads)
        for (int k = 0; k < n; ++k) {
            const int i = order ? static_cast<int>(order[k]) : k;
            // The samples are read in the visit order, scattered over the cloud: fetched ahead.
            if (order && k + kSampleLookAhead < n)
                __builtin_prefetch(&sample.m_Points[order[k + kSampleLookAhead]]);
            float q[3];
            QueryPosition(sample.m_Points[i], R, t, q);
            float s = 0, u = 0, dist = 0;
            int code = -1;
            const CQNLMeshTri* T = tracked ? tracked->FindInOrder(k, q, radius, s, u, dist, code)
                                           : grid->FindClosestTriangle(q, radius, s, u, dist, code, 0);
            if (!T || code != 0)
                continue;
            // The tracked search's copy of the corners was read just now (the mesh's are not).
            float* f = &foot[3 * static_cast<size_t>(i)];
            if (tracked) {
                tracked->GetCorners(static_cast<int>(T - mesh->m_Triangles.data())).PointAt(s, u, f);
            } else {
                const CQNLPt at = mesh->PointAt(*T, s, u);
                f[0] = at.x;
                f[1] = at.y;
                f[2] = at.z;
            }
            accepted[i] = 1;
        }
    } else {
        const CQNLCloudGrid* grid = cloud->GetGrid();
        std::vector<CQNLPt*> partner(static_cast<size_t>(n), nullptr);
#pragma omp parallel for schedule(dynamic, 256) num_threads(threads)
        for (int i = 0; i < n; ++i) {
            const float* q = &query[3 * static_cast<size_t>(i)];
            if (useNormals) {
                const float* qn = &queryNormal[3 * static_cast<size_t>(i)];
                partner[i] = grid->FindNearestPointWithNormal(q[0], q[1], q[2], qn[0], qn[1], qn[2], radius,
                                                              kMinNormalDot);
            } else {
                partner[i] = grid->FindNearestPoint(q[0], q[1], q[2], radius);
            }
        }
        // Normals still to be computed, once per point, in query order.
        if (!useNormals) {
            for (int i = 0; i < n; ++i) {
                CQNLPt* p = partner[i];
                if (!p || p->state != CObjPtCloud::kStateNormalPending)
                    continue;
                float normal[3];
                const int index = static_cast<int>(p - cloud->m_Points.data());
                if (cloud->CalcNormalAtPoint(index, normalRadius, normal) != 0) {
                    partner[i] = nullptr;
                    continue;
                }
                p->nx = normal[0];
                p->ny = normal[1];
                p->nz = normal[2];
                p->state = CObjPtCloud::kStateNormalDone;
            }
        }
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int i = 0; i < n; ++i) {
            const CQNLPt* p = partner[i];
            // A point whose normal could not be computed for an earlier query stays pending.
            if (!p || (!useNormals && p->state == CObjPtCloud::kStateNormalPending))
                continue;
            float* f = &foot[3 * static_cast<size_t>(i)];
            m_pMath->ProjectPointOnPlane(&query[3 * static_cast<size_t>(i)], &p->x, &p->nx, f);
            if (m_pMath->SquaredDistance(f, &p->x) > limit2)
                continue;
            accepted[i] = 1;
        }
    }

    // The accepted pairs in sample order: blocks of queries count theirs, and each block then
    // writes from its offset.
    const int nBlocks = (n + kQueriesPerBlock - 1) / kQueriesPerBlock;
    std::vector<size_t> offset(static_cast<size_t>(nBlocks) + 1, 0);
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(n)))
    for (int b = 0; b < nBlocks; ++b) {
        const int end = std::min(n, (b + 1) * kQueriesPerBlock);
        offset[b + 1] = static_cast<size_t>(std::count(accepted.begin() + b * kQueriesPerBlock, accepted.begin() + end, 1));
    }
    for (int b = 0; b < nBlocks; ++b)
        offset[b + 1] += offset[b];
    const size_t pairs = offset[nBlocks];
    const size_t samplesAt = samples.size(), targetsAt = targets.size();
    samples.resize(samplesAt + 3 * pairs);
    targets.resize(targetsAt + 3 * pairs);
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(n)))
    for (int b = 0; b < nBlocks; ++b) {
        float* S = samples.data() + samplesAt + 3 * offset[b];
        float* T = targets.data() + targetsAt + 3 * offset[b];
        const int end = std::min(n, (b + 1) * kQueriesPerBlock);
        for (int i = b * kQueriesPerBlock; i < end; ++i) {
            if (!accepted[i])
                continue;
            const CQNLPt& p = sample.m_Points[i];
            const float* f = &foot[3 * static_cast<size_t>(i)];
            if (R)
                m_pMath->TransformPoint(f, T, R, t);
            else
                std::copy(f, f + 3, T);
            S[0] = p.x;
            S[1] = p.y;
            S[2] = p.z;
            S += 3;
            T += 3;
        }
    }
    return static_cast<int>(pairs);
}
