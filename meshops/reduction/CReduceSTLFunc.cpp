// The tolerance reduction's entries and passes: the cloud built from the mesh, the slabs of
// each pass reduced at the same time, the slab-border list after them, progress, ESC and the
// log, the cloud written back.
#include "meshops/reduction/CReduceSTLFunc.h"

#include <algorithm>
#include <atomic>
#include <omp.h>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/reduction/SlabPartition.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// Switches the monitor's output-window echo off for the life of the object.
class EchoOff {
public:
    // Keeps the previous setting instead of assuming it was on, so nested objects restore
    // correctly, also when an exception unwinds the scope. Copying is deleted because a second
    // destructor would restore the setting again.
    explicit EchoOff(CQNLMonitor* monitor) : m_pMonitor(monitor), m_bWas(monitor->m_bEchoToWindow)
    {
        monitor->m_bEchoToWindow = false;
    }
    ~EchoOff() { m_pMonitor->m_bEchoToWindow = m_bWas; }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    CQNLMonitor* m_pMonitor;
    bool m_bWas;
};

} // namespace

CReduceSTLFunc::CReduceSTLFunc() : m_nThreads(std::max(1, omp_get_max_threads())) {}

// Returns 0 when done, -2 when cancelled and -1 on any other failure; the try block turns
// exceptions into these codes. The thrown 1 is just the local failure signal, and the cancel
// handler has to stand before the catch-all.
int CReduceSTLFunc::ReduceMesh(CObjTriMesh* source, CObjTriMesh* destination, float tolerance, float featureCos,
                               float minQuality, int fixedBoundary, int iterations, float maxEdgeLength)
{
    CQNLMeshFunc func;
    const int total = m_pMonitor->StartTimer();
    if (m_bVerbose) {
        m_pMonitor->LogFormat("*** Start mesh reduction:\n");
        m_pMonitor->LogFormat("Reducing tolerance: %f\n", tolerance);
        m_pMonitor->LogFormat("Minimal triang quality: %f\n", minQuality);
    }
    m_fTolerance = tolerance;
    try {
        if (!source || !destination)
            throw 1;
        // A triangle naming a point the mesh does not have cannot be reduced.
        const int points = source->GetNumPoints();
        for (const CQNLMeshTri& t : source->m_Triangles)
            for (int v : t.v)
                if (v < 0 || v >= points)
                    throw 1;
        const int timer = m_pMonitor->StartTimer();
        // The cloud is complete before the destination is touched, so source and destination
        // may be one mesh, and a cancel leaves it as it was.
        Cloud cloud;
        m_CloudFunc.BuildFromMesh(source, &cloud);
        if (m_bVerbose)
            m_pMonitor->LogElapsed(timer, "Template cloud");
        m_fProgressStart = 0.0f;
        m_fProgressEnd = 1000.0f;
        ReduceCloud(&cloud, tolerance, featureCos, minQuality, fixedBoundary, iterations, maxEdgeLength, 1);
        m_CloudFunc.WriteMesh(&cloud, destination);
        // The cloud is local to the try block, so the member must not keep pointing at it; both
        // handlers clear it for the same reason.
        m_pCloud = nullptr;
        // The destination has been rewritten by now, so a failure in this clean-up returns -1 with
        // the new mesh in place.
        func.RemoveMultiEdges(destination, destination);
        func.ClearSingleVertexConnections(destination, destination, 1);
        func.AlignNormals(destination, destination);
    } catch (const CCancelException&) {
        m_pCloud = nullptr;
        m_pMonitor->LogElapsed(total, "Total reducing time");
        m_pMonitor->LogFormat("Aborted!\n\n");
        return -2;
    } catch (...) {
        m_pCloud = nullptr;
        m_pMonitor->LogElapsed(total, "Total reducing time");
        m_pMonitor->LogFormat("Failed!\n\n");
        return -1;
    }
    if (m_bVerbose) {
        m_pMonitor->LogElapsed(total, "Total reducing time");
        m_pMonitor->LogFormat("End mesh reduction***\n\n");
    }
    return 0;
}

// Unlike ReduceMesh this neither checks its input nor catches anything: the pointers and triangle
// indices must be valid, and a cancel or failure reaches the caller as an exception. The progress
// range is whatever the members hold at the call.
bool CReduceSTLFunc::ReduceMeshQuick(CObjTriMesh* source, CObjTriMesh* destination, float tolerance,
                                     float featureCos, float minQuality, int fixedBoundary, int iterations,
                                     float maxEdgeLength)
{
    m_fTolerance = tolerance;
    const int timer = m_bVerbose ? m_pMonitor->StartTimer() : -1;
    // Counted first, since writing the destination would change the number if both are one mesh.
    const int before = source->GetNumTriangles();
    Cloud cloud;
    m_CloudFunc.BuildFromMesh(source, &cloud);
    ReduceCloud(&cloud, tolerance, featureCos, minQuality, fixedBoundary, iterations, maxEdgeLength, 1);
    m_CloudFunc.WriteMesh(&cloud, destination);
    m_pCloud = nullptr;
    destination->CalcNormals();
    if (m_bVerbose)
        m_pMonitor->LogElapsed(timer, StrFormat("Time for reducing %d to %d triangles", before,
                                                destination->GetNumTriangles()));
    return true;
}

void CReduceSTLFunc::ReduceCloud(Cloud* cloud, float tolerance, float featureCos, float minQuality,
                                 int fixedBoundary, int iterations, float maxEdgeLength, unsigned char borderPass)
{
    m_pCloud = cloud;
    m_fMinQuality = minQuality;
    // Zero and negative limits pass through unsquared so that they stay recognisable; squaring -1
    // would turn it into a real limit of 1.
    m_fMaxEdgeLengthSq = maxEdgeLength > 0.0f ? maxEdgeLength * maxEdgeLength : maxEdgeLength;
    m_nFixedBoundary = fixedBoundary;
    for (CReduceTriangle* t : cloud->m_Triangles)
        t->mark = 5;
    // ReduceParts skips points in state -1, so every point has to start from 0.
    for (CReducePoint* p : cloud->m_Points)
        p->state = 0;
    // With 1000 points, an average edge of 1 and a tolerance of 0.1 the estimate is 1000 - 1000 /
    // 11, cut to 909. A very fine tolerance makes it negative, which ReduceParts treats like 0.
    const float nPoints = static_cast<float>(cloud->m_Points.size());
    const float nTriangles = static_cast<float>(cloud->m_Triangles.size());
    // The estimate only scales the bar; a tolerance of 0 (nothing can go) gives none.
    const int estimate =
        tolerance > 0.0f ? static_cast<int>(nPoints - nPoints * cloud->m_fAvgEdgeLength / (tolerance * 110.0f)) : 0;
    // 0 below 100,000 triangles: small meshes always run every pass.
    const int stopLimit = static_cast<int>(nTriangles * 1e-5f);
    const float* box = cloud->m_Box;
    const int axis = LongestAxis(box[1] - box[0], box[3] - box[2], box[5] - box[4]);

    int removed = 0, done = 0;
    m_nPass = 0;
    // Counts calls of ReduceParts, not iterations: 10 iterations with the border run make 20. It
    // feeds the progress bar only.
    m_nPassCount = std::max(1, iterations * (borderPass == 1 ? 2 : 1));
    std::vector<Points> parts;
    for (; done < iterations; ++done) {
        // Split afresh each time, because the previous pass has removed points and changed the
        // triangles around others.
        SplitPoints(axis, kPartCount, parts);
        int r = ReduceParts(parts, 0, kPartCount, tolerance, featureCos, removed, estimate);
        // The extra list after the slabs holds the points whose triangles reach into another slab.
        // It runs after them and, being a single part, on one thread.
        if (borderPass == 1)
            r += ReduceParts(parts, kPartCount, kPartCount + 1, tolerance, featureCos, removed, estimate);
        // At 250,000 triangles the limit is 2, so a pass removing 0 or 1 points ends the loop. The
        // break skips the increment, so the logged iterations leave that last pass out.
        if (r < stopLimit)
            break;
    }
    if (m_bProgress == 1)
        QnlProgress().SetProgress(static_cast<int>(m_fProgressEnd));
    // Logged before Compact, so the first number is the size of the point list before compaction.
    m_pMonitor->LogFormat("pts: %d, estimated :%d, reduced: %d\n", static_cast<int>(cloud->m_Points.size()), estimate,
                          removed);
    m_CloudFunc.Compact(cloud);
    if (m_bVerbose)
        m_pMonitor->LogFormat("Remaining triangles: %d, iterations: %d\n", static_cast<int>(cloud->m_Triangles.size()),
                              done);
}

int CReduceSTLFunc::SplitPoints(int axis, int partCount, std::vector<Points>& parts)
{
    const int timer = m_pMonitor->StartTimer();
    Points candidates;
    candidates.reserve(m_pCloud->m_Points.size());
    // A point without triangles has nothing left to reduce around it; this also drops points
    // emptied by earlier passes.
    for (CReducePoint* p : m_pCloud->m_Points)
        if (!p->triangles.empty())
            candidates.push_back(p);
    // The test is true when all corners around p share its state. A point of state 3 with a
    // triangle corner of state 4 gives false: such points must stay out of the parallel slabs,
    // where two threads could change the same triangle.
    PartitionIntoSlabs(candidates, axis, partCount, m_nThreads, parts, [](const CReducePoint* p) {
        for (const CReduceTriangle* t : p->triangles)
            for (const CReducePoint* c : t->corners)
                if (c->state != p->state)
                    return false;
        return true;
    });
    if (m_bVerbose) {
        const int count = static_cast<int>(candidates.size());
        if (partCount == 1)
            m_pMonitor->LogElapsed(timer, StrFormat("Splitting %d points in %d parts", count, 1));
        else
            m_pMonitor->LogElapsed(timer, StrFormat("%c Splitting %d points in %d parts", "XYZ"[axis], count, partCount));
    }
    return 0;
}

// Works on the parts from first up to but not including end. removed is the running total over all
// calls, while the return value is this call's share, which ReduceCloud compares with its stop
// limit.
int CReduceSTLFunc::ReduceParts(std::vector<Points>& parts, int first, int end, float tolerance, float featureCos,
                                int& removed, int estimate)
{
    const int timer = m_pMonitor->StartTimer();
    const int before = removed;
    // Progress and ESC belong to the user-interface thread: they are looked at before each
    // parallel run, which stops at the next part boundary.
    if (m_bProgress == 1) {
        const float range = m_fProgressEnd - m_fProgressStart;
        float value = m_fProgressStart;
        if (estimate > 0)
            value += range * static_cast<float>(removed) / static_cast<float>(estimate);
        // The bar also moves with the passes, so that ESC is looked at when the estimate says
        // little (a fine tolerance gives none).
        ++m_nPass;
        // For a range of 0 to 1000 and 20 passes the first pass gives at least 1000 / 21, shown as
        // 47; 100 points removed of an estimated 1000 would raise that to 100. The + 1 keeps this
        // floor below the end even in the last pass.
        value = std::max(value, m_fProgressStart + range * static_cast<float>(m_nPass) / static_cast<float>(m_nPassCount + 1));
        value = std::max(std::min(value, m_fProgressEnd), m_fProgressStart);
        if (QnlProgress().SetProgress(static_cast<int>(value)))
            throw CCancelException();
    }
    // The threads add to one shared total, seeded with the removals so far. failure is 0 while all
    // goes well, 2 for a cancel and 3 for any other exception.
    std::atomic<int> removedNow{removed};
    std::atomic<int> failure{0};
    std::atomic<long long> pointCount{0};
    {
        EchoOff echo(m_pMonitor);
        const int threads = std::max(1, std::min(m_nThreads, end - first));
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int part = first; part < end; ++part) {
            // An OpenMP loop cannot be left with break, so after a failure the remaining parts are
            // passed over one by one.
            if (failure.load() != 0)
                continue;
            const Points& list = parts[static_cast<size_t>(part)];
            pointCount += static_cast<long long>(list.size());
            // Declared outside the try block so that the handler can log where the part stopped.
            size_t i = 0;
            CReducePoint* point = nullptr;
            int stateBefore = 0;
            // An exception must not leave the parallel loop, so it is caught within its own
            // iteration and recorded as a code.
            try {
                for (; i < list.size(); ++i) {
                    if (failure.load() != 0)
                        break;
                    point = list[i];
                    if (point->state == -1)
                        continue;
                    stateBefore = point->state;
                    int cls;
                    ReducePoint(point, tolerance, featureCos, cls);
                    // A change of state is what counts as a removal; the class returned in cls is
                    // not used here.
                    if (point->state != stateBefore)
                        ++removedNow;
                }
            } catch (const CCancelException&) {
                failure = 2;
            } catch (...) {
                failure = 3;
                m_pMonitor->LogFormat("Error in part %d, point %d\n", part, static_cast<int>(i));
                if (point)
                    m_pMonitor->LogFormat("state = %d, pPt->state = %d\n", stateBefore, point->state);
                else
                    m_pMonitor->LogFormat("pPt = NULL!!\n");
            }
        }
    }
    // Stored before the failure check, so the caller's total is right even when this call throws.
    removed = removedNow.load();
    // Back on the calling thread the code becomes an exception again, which ReduceMesh maps to -2
    // for a cancel and -1 otherwise.
    if (failure.load() != 0) {
        if (m_bVerbose)
            m_pMonitor->LogFormat("exType = %d\n", failure.load());
        if (failure.load() == 2)
            throw CCancelException();
        throw 1;
    }
    if (m_bVerbose)
        m_pMonitor->LogElapsed(timer, StrFormat("Reduced %d part(s) with %d points", std::max(0, end - first),
                                                static_cast<int>(pointCount.load())));
    return removed - before;
}
