// The band between two closed polylines: two rungs cut it into two closed halves, and each
// half is closed by the best-weight triangulation.

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "meshing/CQNLMWTriangulation.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {
// Appends the points from..to of the line (inclusive, ascending or descending, indices taken
// modulo the count), each marked with offset + its index.
void AppendRun(const CObjPtCloud* line, int from, int to, int offset, CObjPtCloud* out)
{
    const int n = line->GetNumPoints();
    const int step = to >= from ? 1 : -1;
    // The end test compares the unreduced k, so a run may pass the end of the line: with n = 5,
    // from 3 to 5 appends points 3, 4, 0. The remainder gives a valid index only while k is not
    // negative, so callers add the count instead of passing indices below 0.
    for (int k = from;; k += step) {
        CQNLPt p = line->m_Points[static_cast<size_t>(k % n)];
        p.state = offset + k % n;
        out->AddPoint(p);
        if (k == to)
            break;
    }
}
} // namespace

void CQNLMWTriangulation::SplitBetweenPolylines(CObjPtCloud* line1, CObjPtCloud* line2, CObjPtCloud* polygon1,
                                                CObjPtCloud* polygon2)
{
    const int a = line1->GetNumPoints();
    const int b = line2->GetNumPoints();
    int bestI = 0;
    int bestJ = 0;
    // Squared distances are never negative, so -1 marks that no pair has been taken yet; on a tie
    // the first pair found stays.
    float best = -1.0f;
    for (int i = 0; i < a; ++i) {
        const float* P = &line1->m_Points[static_cast<size_t>(i)].x;
        const float* Popp = &line1->m_Points[static_cast<size_t>((i + a / 2) % a)].x;
        for (int j = 0; j < b; ++j) {
            const float d1 = m_pMath->SquaredDistance(P, &line2->m_Points[static_cast<size_t>(j)].x);
            const float d2 = m_pMath->SquaredDistance(Popp, &line2->m_Points[static_cast<size_t>((j + b / 2) % b)].x);
            // A pair is rated by the longer of its two rungs, so one short rung cannot make up for
            // a long one opposite.
            const float value = std::max(d1, d2);
            if (best < 0.0f || value < best) {
                best = value;
                bestI = i;
                bestJ = j;
            }
        }
    }
    m_pMonitor->LogFormat("Nearest points: %d -> %d, %d -> %d\n", bestI, bestJ, bestI + a / 2, bestJ + b / 2);
    AppendRun(line1, bestI, bestI + a / 2, 0, polygon1);
    AppendRun(line2, bestJ + b / 2, bestJ, a, polygon1);
    AppendRun(line1, bestI + a / 2, bestI + a, 0, polygon2);
    AppendRun(line2, bestJ + b, bestJ + b / 2, a, polygon2);
}

void CQNLMWTriangulation::MergeHalves(CObjPtCloud* line1, CObjPtCloud* line2, CObjTriMesh* half1,
                                      CObjTriMesh* half2, CObjTriMesh* mesh)
{
    for (const CQNLPt& p : line1->m_Points)
        mesh->AddPoint(p);
    for (const CQNLPt& p : line2->m_Points)
        mesh->AddPoint(p);
    for (const CObjTriMesh* half : {half1, half2})
        for (CQNLMeshTri tri : half->m_Triangles) {
            for (int& v : tri.v)
                v = half->m_Points[static_cast<size_t>(v)].state;
            mesh->AddTriangle(tri);
        }
}

int CQNLMWTriangulation::MeshBetweenPolylines(CObjPtCloud* line1, CObjPtCloud* line2, CObjTriMesh* mesh)
{
    if (line1->GetNumPoints() < 3 || line2->GetNumPoints() < 3)
        return -1;
    CObjPtCloud polygon1;
    CObjPtCloud polygon2;
    SplitBetweenPolylines(line1, line2, &polygon1, &polygon2);
    CObjTriMesh half1;
    CObjTriMesh half2;
    // Three points per line give each half at least four, enough to triangulate. Mesh is not
    // touched until both halves are done, so a refusal or a cancel leaves it as it was.
    if (Triangulate(&polygon1, &half1, 7) != 0 || Triangulate(&polygon2, &half2, 7) != 0)
        return -1;
    MergeHalves(line1, line2, &half1, &half2, mesh);
    mesh->CalcBoundingBox();
    return 0;
}
