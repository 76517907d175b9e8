/*
 * Spans a triangle strip between two polylines, or two strips joined along the middle one of
 * three. Points are first paired by a cheapest-path search over a cost matrix, directly for open
 * lines and over several trial rotations for closed ones. The pairs travel as one flat list i, j,
 * i, j of point indices, and each step along it becomes one triangle of the strip. In diagnostic
 * mode the lines are copied and densified first, so that each pair gets its own rung. The strip
 * builders number vertices from 0, so the mesh must come in empty.
 */
#include "meshing/CQNLMeshingStructured.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <omp.h>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {
const float* Pos(const CObjPtCloud* line, int i) { return &line->m_Points[static_cast<size_t>(i)].x; }

// The line's points from the shift on, cyclically, and a copy of the first of them again.
void RotateWithClosingPoint(const CObjPtCloud* line, int shift, CObjPtCloud* out)
{
    // Needs at least one point. With 4 points and shift 2 the output is 2, 3, 0, 1, 2, so a path
    // from first to last point covers the whole loop.
    const int n = line->GetNumPoints();
    out->m_Points.clear();
    out->m_Points.reserve(static_cast<size_t>(n) + 1);
    for (int k = 0; k < n; ++k)
        out->m_Points.push_back(line->m_Points[static_cast<size_t>((shift + k) % n)]);
    out->m_Points.push_back(out->m_Points.front());
}

// A strip triangle: zero normal, flag 0.
void AddStripTriangle(CObjTriMesh* mesh, int a, int b, int c)
{
    CQNLMeshTri tri;
    tri.v[0] = a;
    tri.v[1] = b;
    tri.v[2] = c;
    mesh->AddTriangle(tri);
}
} // namespace

void CQNLMeshingStructured::CostMatrix::Resize(int w, int h)
{
    width = w;
    height = h;
    // Widening before the multiplication keeps large sizes such as 50000 x 50000 from overflowing
    // int.
    cells.assign(static_cast<size_t>(w) * static_cast<size_t>(h), CostCell{});
}

// Takes the direction from the previous to the next point, wrapping round on a closed line and
// using the end point itself at the ends of an open one. The result overwrites nx, ny and nz in
// the caller's line. Only the low byte of closed counts.
void CQNLMeshingStructured::CalcTangents(CObjPtCloud* line, int closed)
{
    const int n = line->GetNumPoints();
    const bool isClosed = (closed & 0xFF) != 0;
    std::vector<CQNLPt>& P = line->m_Points;
    std::vector<float> tangents(3 * static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int a = isClosed ? (k - 1 + n) % n : std::max(k - 1, 0);
        const int b = isClosed ? (k + 1) % n : std::min(k + 1, n - 1);
        float* t = &tangents[3 * static_cast<size_t>(k)];
        t[0] = P[b].x - P[a].x;
        t[1] = P[b].y - P[a].y;
        t[2] = P[b].z - P[a].z;
        m_pMath->Normalize(t[0], t[1], t[2]);
    }
    for (int k = 0; k < n; ++k) {
        P[k].nx = tangents[3 * static_cast<size_t>(k)];
        P[k].ny = tangents[3 * static_cast<size_t>(k) + 1];
        P[k].nz = tangents[3 * static_cast<size_t>(k) + 2];
    }
}

// Finds the cheapest walk from the first pair to the last, where each step advances exactly one
// line and adds the squared distance of the pair reached. Both lines must be non-empty and the
// matrix already large enough; each cell used is rewritten, so it can be reused. With d(1,0) = 1,
// d(0,1) = 4 and d(1,1) = 1 the walk is (0,0), (1,0), (1,1) at cost 2.
float CQNLMeshingStructured::MatchByCostMatrix(CObjPtCloud* line1, CObjPtCloud* line2, CostMatrix& matrix,
                                               std::vector<int>& pairs)
{
    const int N = line1->GetNumPoints();
    const int M = line2->GetNumPoints();
    const auto d = [&](int i, int j) { return std::max(m_pMath->SquaredDistance(Pos(line1, i), Pos(line2, j)), 0.0f); };
    // The first pair costs nothing; with rotated closed lines it returns as the last pair and is
    // counted there. Its predecessors of -1 end the backtracking.
    matrix.At(0, 0) = CostCell{0.0f, -1, -1};
    for (int i = 1; i < N; ++i)
        matrix.At(i, 0) = CostCell{matrix.At(i - 1, 0).cost + d(i, 0), i - 1, 0};
    for (int j = 1; j < M; ++j)
        matrix.At(0, j) = CostCell{matrix.At(0, j - 1).cost + d(0, j), 0, j - 1};
    for (int i = 1; i < N; ++i)
        for (int j = 1; j < M; ++j) {
            const float dij = d(i, j);
            const float a = matrix.At(i - 1, j).cost + dij;
            const float b = matrix.At(i, j - 1).cost + dij;
            matrix.At(i, j) = a < b ? CostCell{a, i - 1, j} : CostCell{b, i, j - 1};
        }
    const size_t start = pairs.size();
    for (int i = N - 1, j = M - 1; i >= 0;) {
        pairs.push_back(i);
        pairs.push_back(j);
        const CostCell& cell = matrix.At(i, j);
        i = cell.prev1;
        j = cell.prev2;
    }
    // The backtracked pairs run from the end; turn them round pair by pair.
    for (size_t lo = start, hi = pairs.size() - 2; lo < hi; lo += 2, hi -= 2) {
        std::swap(pairs[lo], pairs[hi]);
        std::swap(pairs[lo + 1], pairs[hi + 1]);
    }
    const float total = matrix.At(N - 1, M - 1).cost;
    m_pMonitor->LogFormat("Sum cost = %f\n", total);
    return total;
}

// A closed line has no natural start, so up to 20 start points spread over line1 are each tried
// with the nearest point of line2, and the cheapest match wins. The resulting pairs index the
// unrotated lines and begin and end with the same pair. One failed candidate makes the whole call
// return -1.
float CQNLMeshingStructured::MatchWithShifts(CObjPtCloud* line1, CObjPtCloud* line2, std::vector<int>& pairs)
{
    const int N = line1->GetNumPoints();
    const int M = line2->GetNumPoints();
    const long long entries = static_cast<long long>(N + 1) * (M + 1);
    m_pMonitor->LogFormat("Matrix entries = %d x %d = %lld, size = %.3f MB\n", N + 1, M + 1, entries,
                          static_cast<double>(entries) * sizeof(CostCell) / 1048576.0);
    const int S = std::min(N, 20);
    if (S <= 0 || M <= 0)
        return -1.0f;
    std::vector<int> shift1(static_cast<size_t>(S));
    std::vector<int> shift2(static_cast<size_t>(S));
    for (int c = 0; c < S; ++c) {
        const float s = static_cast<float>(c) * (static_cast<float>(N) / static_cast<float>(S));
        // With N = 50 the spacing is 2.5, so the first shifts are 0, 3, 5 and 8; up to 20 points,
        // each point is a candidate.
        shift1[c] = std::min(static_cast<int>(std::round(s)), N - 1);
        int nearest = 0;
        float nearestD = -1.0f;
        for (int j = 0; j < M; ++j) {
            const float dj = m_pMath->SquaredDistance(Pos(line1, shift1[c]), Pos(line2, j));
            if (nearestD < 0.0f || dj < nearestD) {
                nearestD = dj;
                nearest = j;
            }
        }
        shift2[c] = nearest;
    }

    std::vector<std::string> texts(static_cast<size_t>(S));
    float bestCost = -1.0f;
    int bestCandidate = -1;
    std::vector<int> bestPairs;
    int failed = 0;
    m_pMonitor->m_bEchoToWindow = false;
#pragma omp parallel num_threads(omp_get_max_threads())
    {
        CObjPtCloud rotated1;
        CObjPtCloud rotated2;
        CostMatrix matrix;
        std::vector<int> candidatePairs;
#pragma omp for schedule(static)
        for (int c = 0; c < S; ++c) {
            int stop;
#pragma omp atomic read
            stop = failed;
            if (stop)
                continue;
            try {
                RotateWithClosingPoint(line1, shift1[c], &rotated1);
                RotateWithClosingPoint(line2, shift2[c], &rotated2);
                // All candidates have the same size, so each thread allocates its matrix once.
                // Memory use therefore grows with the number of threads that get work.
                if (matrix.cells.empty())
                    matrix.Resize(N + 1, M + 1);
                candidatePairs.clear();
                const float cost = MatchByCostMatrix(&rotated1, &rotated2, matrix, candidatePairs);
                texts[c] = StrFormat("Pair %d, shift = %d,%d, cost = %f\n", c, shift1[c], shift2[c], cost);
#pragma omp critical(QnlMeshingStructuredBest)
                {
                    // Equal costs keep the lowest candidate, whatever the thread timing.
                    if (bestCost < 0.0f || cost < bestCost || (cost == bestCost && c < bestCandidate)) {
                        bestCost = cost;
                        bestCandidate = c;
                        bestPairs = candidatePairs;
                    }
                }
            } catch (...) {
#pragma omp atomic write
                failed = 1;
            }
        }
    }
    m_pMonitor->m_bEchoToWindow = true;
    for (const std::string& text : texts)
        m_pMonitor->Log(text);
    if (failed || bestCandidate < 0)
        return -1.0f;
    const int s1 = shift1[bestCandidate];
    const int s2 = shift2[bestCandidate];
    m_pMonitor->LogFormat("Shift = %d,%d, cost = %f\n", s1, s2, bestCost);
    pairs.clear();
    for (size_t k = 0; k + 1 < bestPairs.size(); k += 2) {
        // Undoes the rotation: the closing copy is point 0 again, then the shift is added. With N
        // = 10 and s1 = 8, entry 3 becomes 1 and entry 10 becomes 8.
        const int i = bestPairs[k] == N ? 0 : bestPairs[k];
        const int j = bestPairs[k + 1] == M ? 0 : bestPairs[k + 1];
        pairs.push_back((i + s1) % N);
        pairs.push_back((j + s2) % M);
    }
    return bestCost;
}

// Gives each pair its own point on the chosen side, 0 for line1 and 1 for line2, so that
// afterwards pair m refers to point m. It replaces the line's points and rewrites that side of
// pairs, so callers pass copies of lines they want to keep.
void CQNLMeshingStructured::DensifyLine(CObjPtCloud* line, int side, int closed, std::vector<int>& pairs)
{
    const int n = line->GetNumPoints();
    const bool isClosed = (closed & 0xFF) == 1;
    const int segments = isClosed ? n : n - 1;
    CQNLPtCloudFunc func;
    const float step = segments > 0 ? 0.1f * func.PolylineLength(line, isClosed ? 1 : 0) / segments : 0.0f;
    const size_t p = pairs.size() / 2;
    CObjPtCloud fresh;
    for (size_t runStart = 0; runStart < p;) {
        const int index = pairs[2 * runStart + side];
        // A run is a stretch of pairs repeating one index. Its first pair keeps the original
        // position, and each further one moves a tenth of the mean segment length towards the next
        // index.
        size_t runEnd = runStart;
        while (runEnd + 1 < p && pairs[2 * (runEnd + 1) + side] == index)
            ++runEnd;
        const int target = pairs[2 * std::min(runEnd + 1, p - 1) + side];
        const float* start = Pos(line, index);
        float dir[3] = {Pos(line, target)[0] - start[0], Pos(line, target)[1] - start[1],
                        Pos(line, target)[2] - start[2]};
        m_pMath->Normalize(dir[0], dir[1], dir[2]);
        for (size_t k = 0; runStart + k <= runEnd; ++k) {
            CQNLPt q;
            const float f = static_cast<float>(k) * step;
            q.x = start[0] + f * dir[0];
            q.y = start[1] + f * dir[1];
            q.z = start[2] + f * dir[2];
            q.colour = 0xC0C0C0;
            q.state = 0;
            pairs[2 * (runStart + k) + side] = fresh.GetNumPoints();
            fresh.AddPoint(q);
        }
        runStart = runEnd + 1;
    }
    line->m_Points = std::move(fresh.m_Points);
}

void CQNLMeshingStructured::DensifyMatching(CObjPtCloud* line1, CObjPtCloud* line2, int closed,
                                            std::vector<int>& pairs)
{
    DensifyLine(line1, 0, closed, pairs);
    DensifyLine(line2, 1, closed, pairs);
}

// c1 and c2 are the mesh vertices of the strip's current front edge. Each further pair advances
// one line and adds triangle (c1, c2, new vertex), which keeps the winding uniform. Pairs (0,0),
// (1,0), (1,1) give triangles (0, 1, 2) and (2, 1, 3).
void CQNLMeshingStructured::BuildStrip(CObjPtCloud* line1, CObjPtCloud* line2, const std::vector<int>& pairs,
                                       int closed, CObjTriMesh* mesh)
{
    const size_t p = pairs.size() / 2;
    if (p == 0)
        return;
    const bool isClosed = (closed & 0xFF) != 0;
    mesh->AddPoint(line1->m_Points[static_cast<size_t>(pairs[0])]);
    mesh->AddPoint(line2->m_Points[static_cast<size_t>(pairs[1])]);
    int c1 = 0;
    int c2 = 1;
    for (size_t k = 1; k < p; ++k) {
        const int i = pairs[2 * k];
        const int j = pairs[2 * k + 1];
        if (i == pairs[2 * (k - 1)]) {
            int v = 1;
            // On a closed line, coming back to the start index completes the loop, so vertex 1 is
            // reused and the strip joins without a doubled point. The line1 branch does the same
            // with vertex 0.
            if (!(isClosed && j == pairs[1])) {
                v = mesh->GetNumPoints();
                mesh->AddPoint(line2->m_Points[static_cast<size_t>(j)]);
            }
            AddStripTriangle(mesh, c1, c2, v);
            c2 = v;
        } else {
            int v = 0;
            if (!(isClosed && i == pairs[0])) {
                v = mesh->GetNumPoints();
                mesh->AddPoint(line1->m_Points[static_cast<size_t>(i)]);
            }
            AddStripTriangle(mesh, c1, c2, v);
            c1 = v;
        }
    }
}

// Pair t owns vertices 2t and 2t + 1, even where pairs repeat a point, and the quad to the next
// pair is split in two. Pairs 0 and 1 give (0, 1, 3) and (0, 3, 2).
void CQNLMeshingStructured::BuildLadder(CObjPtCloud* line1, CObjPtCloud* line2, const std::vector<int>& pairs,
                                        CObjTriMesh* mesh)
{
    const int p = static_cast<int>(pairs.size() / 2);
    for (int t = 0; t < p; ++t) {
        mesh->AddPoint(line1->m_Points[static_cast<size_t>(pairs[2 * t])]);
        mesh->AddPoint(line2->m_Points[static_cast<size_t>(pairs[2 * t + 1])]);
    }
    for (int t = 0; t + 1 < p; ++t) {
        AddStripTriangle(mesh, 2 * t, 2 * t + 1, 2 * t + 3);
        AddStripTriangle(mesh, 2 * t, 2 * t + 3, 2 * t + 2);
    }
}

int CQNLMeshingStructured::MeshBetweenPolylines(CObjPtCloud* line1, CObjPtCloud* line2, CObjTriMesh* mesh,
                                                int closed, int diagnostic)
{
    const int timer = m_pMonitor->StartTimer();
    const bool isClosed = (closed & 0xFF) != 0;
    CalcTangents(line1, closed);
    CalcTangents(line2, closed);
    const int N = line1->GetNumPoints();
    const int M = line2->GetNumPoints();
    if (N == 0 || M == 0)
        return -1;
    std::vector<int> pairs;
    if (isClosed) {
        if (MatchWithShifts(line1, line2, pairs) < 0.0f)
            return -1;
    } else {
        CostMatrix matrix;
        matrix.Resize(N, M);
        if (MatchByCostMatrix(line1, line2, matrix, pairs) < 0.0f)
            return -1;
    }
    if ((diagnostic & 0xFF) == 1) {
        // Densifying replaces the points, so it works on copies and leaves the input lines their
        // own.
        CObjPtCloud dense1(*line1);
        CObjPtCloud dense2(*line2);
        DensifyMatching(&dense1, &dense2, closed, pairs);
        for (size_t k = 0; k + 1 < pairs.size(); k += 2)
            QnlViewMarkers().AddMarkerLine(Pos(&dense1, pairs[k]), Pos(&dense2, pairs[k + 1]), 2.0f, 0);
        BuildLadder(&dense1, &dense2, pairs, mesh);
    } else {
        BuildStrip(line1, line2, pairs, closed, mesh);
    }
    mesh->BuildEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Meshing polylines");
    return 0;
}

// For the length of the call, state holds a running number over all three lines, so that a strip
// vertex can be traced to its source point. The old values are kept in saved and must be restored
// before each return.
int CQNLMeshingStructured::MeshBetweenThreePolylines(CObjPtCloud* line1, CObjPtCloud* line2, CObjPtCloud* line3,
                                                     CObjTriMesh* mesh, int closed)
{
    CObjPtCloud* lines[3] = {line1, line2, line3};
    std::vector<int> saved;
    int running = 0;
    for (CObjPtCloud* line : lines)
        for (CQNLPt& p : line->m_Points) {
            saved.push_back(p.state);
            p.state = running++;
        }
    const auto restore = [&] {
        size_t k = 0;
        for (CObjPtCloud* line : lines)
            for (CQNLPt& p : line->m_Points)
                p.state = saved[k++];
    };
    const int N = line1->GetNumPoints();
    const int M = line2->GetNumPoints();
    // The diagnostic argument has to stay 0 here: densified points all get state 0, which would
    // lose the numbering.
    if (MeshBetweenPolylines(line1, line2, mesh, closed, 0) != 0) {
        restore();
        return -1;
    }
    std::vector<int> map(static_cast<size_t>(M), -1);
    for (int v = 0; v < mesh->GetNumPoints(); ++v) {
        // With N = 10 and M = 5, line2 holds the states 10 to 14, so state 12 is its point 2. The
        // matching walk skips no point, so each entry of map gets a vertex.
        const int k = mesh->m_Points[static_cast<size_t>(v)].state - N;
        if (k >= 0 && k < M)
            map[static_cast<size_t>(k)] = v;
    }
    CObjTriMesh second;
    if (MeshBetweenPolylines(line2, line3, &second, closed, 0) != 0) {
        restore();
        return -1;
    }
    // From here state in the second strip means a vertex index in mesh: line2 points take the
    // vertex the first strip made for them, and the others are appended.
    for (CQNLPt& p : second.m_Points) {
        const int k = p.state - N;
        if (k >= 0 && k < M) {
            p.state = map[static_cast<size_t>(k)];
        } else {
            p.state = mesh->GetNumPoints();
            mesh->AddPoint(p);
        }
    }
    for (CQNLMeshTri tri : second.m_Triangles) {
        for (int& v : tri.v)
            v = second.m_Points[static_cast<size_t>(v)].state;
        mesh->AddTriangle(tri);
    }
    // The edges, normals and bounding box were computed for the first strip alone and no longer
    // fit the joined mesh.
    mesh->DropDerivedData();
    restore();
    return 0;
}
