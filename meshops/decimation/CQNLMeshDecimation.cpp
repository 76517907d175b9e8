// The decimation driver: slabs, seam part, iterations, progress and the final compaction.
#include "meshops/decimation/CQNLMeshDecimation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <omp.h>
#include <optional>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/services/CQNLProgress.h"
#include "meshops/reduction/SlabPartition.h"
#include "objects/CObjTriMesh.h"

namespace {

// Progress is shown every this many points of a part.
constexpr size_t kProgressStep = 19997;

} // namespace

CQNLMeshDecimation::CQNLMeshDecimation() : m_nThreads(std::max(1, omp_get_max_threads())) {}

// Valid only for a pointer into the point vector of m_pMesh, and only while that vector is not
// reallocated.
int CQNLMeshDecimation::Index(const CQNLPt* p) const
{
    return static_cast<int>(p - m_pMesh->m_Points.data());
}

// Runs passes of vertex removal on a copy and swaps the result into the destination at the very
// end. Returns 0 on success, -1 for bad arguments or an exception during the passes, and -2 after
// a cancel.
int CQNLMeshDecimation::Decimate(CObjTriMesh* source, float tolerance, char keepBorder, int iterations,
                                 float lengthLimit, unsigned char colourLimit, CObjTriMesh* destination)
{
    // A tolerance of 0 (or NaN) would divide by zero in the estimate and remove nothing.
    if (!(tolerance > 0.0f) || !source || !destination)
        return -1;
    // Held in an optional so that the silence, when wanted, lasts until the function returns.
    std::optional<CQNLMonitorSilence> silence;
    if (!m_bVerbose)
        silence.emplace(m_pMonitor);
    const int n = source->GetNumPoints();
    const int m = source->GetNumTriangles();
    const int timerAll = m_pMonitor->StartTimer();
    const int timerPre = m_pMonitor->StartTimer();

    // The work happens on a copy, so that a cancel or a failure leaves the destination (and an
    // in-place source) as it was.
    CObjTriMesh work;
    work = *source;
    // Points to a local object, so both returns below reset it to null.
    m_pMesh = &work;
    // The feature test reads the triangle normals; a source without them would be all features.
    work.CalcTriangleNormals();
    m_fTolerance = tolerance;
    m_fMinAngle = 0.175f;
    m_bKeepBorder = keepBorder;
    // Only a positive limit is squared: 2 becomes 4, while -1 stays -1 instead of turning into a
    // limit of 1.
    m_fLengthLimit = lengthLimit > 0.0f ? lengthLimit * lengthLimit : lengthLimit;
    m_nColourLimit = colourLimit == 0 ? 255 : colourLimit;
    if (iterations < 1)
        iterations = 3;

    // Must follow the copy, because the lists hold pointers into the triangles of the work mesh.
    BuildVertexTriangles();
    m_TrianglePoints.assign(m, {});
    for (CQNLMeshTri& t : work.m_Triangles)
        t.flag = 5;
    for (CQNLPt& p : work.m_Points)
        p.state = 0;
    const float average = work.GetAverageEdgeLength();
    // Serves progress and log only. With n = 100000, average = 0.55 and tolerance = 0.05 it is
    // about 90000; edges long against the tolerance make it negative, and ReduceParts then leaves
    // the progress at its start value.
    const int estimate = static_cast<int>(n - n * average / (tolerance * 110.0f));
    // A pass that removes fewer points than this ends the loop: 25 for 2550000 triangles, but 1
    // below 200000, where only a pass without any removal stops it.
    const int stopBelow = static_cast<int>(std::max(1.0, m * 1e-5));
    work.CalcBoundingBox();
    float lo[3], hi[3];
    work.GetBoundingBox(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
    const int axis = LongestAxis(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    m_pMonitor->LogElapsed(timerPre, "Preprocessing");

    int result = 0;
    int removed = 0;
    int k = 0;
    {
        std::vector<std::vector<CQNLPt*>> parts;
        try {
            for (; k < iterations; ++k) {
                PartitionPoints(axis, kSlabCount, parts);
                const int r1 = ReduceParts(parts, 0, kSlabCount, removed, estimate);
                const int size = static_cast<int>(parts.size());
                // The last part is reduced alone, after the slabs that ran in parallel have
                // finished.
                const int r2 = ReduceParts(parts, size - 1, size, removed, estimate);
                // The break skips the increment of k, so a run that stops in its third pass logs 2
                // iterations.
                if (r1 + r2 < stopBelow)
                    break;
            }
        } catch (const CCancelException&) {
            result = -2;
        } catch (...) {
            result = -1;
        }
    }
    // A cancel is still honoured here, since the destination has not been touched yet.
    if (result == 0 && m_bVerbose && omp_get_thread_num() == 0
        && QnlProgress().SetProgress(std::min(static_cast<int>(m_fProgressEnd * 1000), 1000)))
        result = -2;
    if (result != 0) {
        m_pMesh = nullptr;
        return result;
    }

    m_pMonitor->LogFormat("pts: %d, estimated: %d, reduced: %d\n", work.GetNumPoints(), estimate, removed);
    // Triangles are erased only now, because erasing them during the passes would invalidate the
    // pointers in m_VertexTriangles.
    work.DeleteMarkedTriangles();
    m_pMonitor->LogFormat("Remaining triangles: %d, iterations: %d\n", work.GetNumTriangles(), k);
    work.CalcVertexNormals();
    m_pMesh = nullptr;
    m_VertexTriangles.clear();
    m_TrianglePoints.clear();

    // The counts before: in place the source is the destination.
    const int sourcePoints = source->GetNumPoints(), sourceTriangles = source->GetNumTriangles();
    if (destination != source)
        *destination = *source;
    // In place, the old mesh moves into the work object and is freed on return.
    destination->Swap(&work);
    destination->CalcBoundingBox();
    char label[200];
    std::snprintf(label, sizeof label, "Tol=%f, reduced %d->%d pts, %d->%d tris", tolerance,
                  sourcePoints, destination->GetNumPoints(), sourceTriangles, destination->GetNumTriangles());
    m_pMonitor->LogElapsed(timerAll, label);
    return 0;
}

// Counts the triangles of each point first, so that each list is reserved at its exact size and
// filled without reallocation. The order within a list is that of the triangle vector.
void CQNLMeshDecimation::BuildVertexTriangles()
{
    const int timer = m_pMonitor->StartTimer();
    std::vector<int> count(m_pMesh->m_Points.size(), 0);
    for (const CQNLMeshTri& t : m_pMesh->m_Triangles)
        for (int v : t.v)
            ++count[v];
    // Without the clear, resize would keep the old lists and their outdated pointers.
    m_VertexTriangles.clear();
    m_VertexTriangles.resize(m_pMesh->m_Points.size());
    for (size_t i = 0; i < count.size(); ++i)
        m_VertexTriangles[i].reserve(count[i]);
    for (CQNLMeshTri& t : m_pMesh->m_Triangles)
        for (int v : t.v)
            m_VertexTriangles[v].push_back(&t);
    m_pMonitor->LogElapsed(timer, "Ring tris");
}

void CQNLMeshDecimation::PartitionPoints(int axis, int partCount, std::vector<std::vector<CQNLPt*>>& parts)
{
    const int timer = m_pMonitor->StartTimer();
    std::vector<CQNLPt*> used;
    std::vector<CQNLPt>& points = m_pMesh->m_Points;
    // Points without triangles are left out of the parts, so no removal is tried on them.
    for (size_t i = 0; i < points.size(); ++i)
        if (!m_VertexTriangles[i].empty())
            used.push_back(&points[i]);
    const CQNLPt* base = points.data();
    // The test passes a point only if all corners of its triangles carry the same state as the
    // point itself; one differing neighbour is enough to fail it.
    PartitionIntoSlabs(used, axis, partCount, m_nThreads, parts, [&](const CQNLPt* p) {
        for (const CQNLMeshTri* t : m_VertexTriangles[p - base])
            for (int v : t->v)
                if (points[v].state != p->state)
                    return false;
        return true;
    });
    if (partCount == 1) {
        m_pMonitor->LogElapsed(timer, "Splitting " + std::to_string(parts[0].size()) + " points in 1 parts");
        return;
    }
    // Axis 0, 1 or 2 gives the letter X, Y or Z.
    const char letter = static_cast<char>('X' + axis);
    m_pMonitor->LogElapsed(timer, std::string(1, letter) + " Splitting " + std::to_string(used.size())
                                      + " points in " + std::to_string(partCount) + " parts");
}

// Tries each point of the parts from first up to, but not including, end. The count in removed
// runs on over all passes, while the return value covers this call alone. Throws CCancelException
// on a cancel and the int 1 on any other failure, which Decimate turns into -2 and -1.
int CQNLMeshDecimation::ReduceParts(std::vector<std::vector<CQNLPt*>>& parts, int first, int end, int& removed,
                                    int estimate)
{
    const int timer = m_pMonitor->StartTimer();
    const int removedBefore = removed;
    std::atomic<int> removedNow{removed};
    std::atomic<int> failure{0};
    std::atomic<long long> pointCount{0};
    {
        CQNLMonitorSilence silence(m_pMonitor);
        // No more threads than parts, and at least one, since num_threads needs a positive value
        // even for an empty range.
        const int threads = std::max(1, std::min(m_nThreads, end - first));
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
        for (int part = first; part < end; ++part) {
            // An OpenMP loop cannot be left with break, so after a failure the remaining parts are
            // skipped one by one.
            if (failure.load())
                continue;
            std::vector<CQNLPt*>& list = parts[part];
            pointCount += static_cast<long long>(list.size());
            try {
                for (size_t i = 0; i < list.size(); ++i) {
                    // Also true for i = 0, so even a short part checks for a cancel once.
                    if (i % kProgressStep == 0) {
                        float value = m_fProgressStart;
                        if (estimate > 0)
                            value += (m_fProgressEnd - m_fProgressStart) * removedNow.load() / estimate;
                        // More points than estimated may go, hence the clamp. From 0 to 1 with
                        // 45000 of 90000 removed, the value is 0.5 and the bar shows 500.
                        value = std::clamp(value, m_fProgressStart, m_fProgressEnd);
                        if (m_bVerbose && omp_get_thread_num() == 0
                            && QnlProgress().SetProgress(std::min(static_cast<int>(value * 1000), 1000)))
                            throw CCancelException();
                    }
                    // Lets a failure in one thread stop the others after their current point.
                    if (failure.load())
                        break;
                    CQNLPt* P = list[i];
                    // -1 marks a removed point, 3 one that was tried and kept.
                    if (P->state == -1 || P->state == 3)
                        continue;
                    int kind;
                    TryRemoveVertex(P, kind);
                    // The outcome is read from the state; kind is not used here.
                    if (P->state == -1)
                        ++removedNow;
                    else
                        P->state = 3;
                }
            } catch (const CCancelException&) {
                // An exception must not leave the parallel region, so it is stored as a code and
                // thrown again after the loop.
                failure = 2;
            } catch (...) {
                failure = 3;
            }
        }
    }
    // Written back before the throw, so the caller's count is right on failure too.
    removed = removedNow.load();
    if (failure.load() != 0) {
        m_pMonitor->LogFormat("exType = %d\n", failure.load());
        if (failure.load() == 2)
            throw CCancelException();
        throw 1;
    }
    m_pMonitor->LogElapsed(timer, "Reduced " + std::to_string(std::max(0, end - first)) + " part(s) with "
                                      + std::to_string(pointCount.load()) + " points");
    return removed - removedBefore;
}
