/*
 * Closes mesh holes by building one patch per hole on several threads and then appending the
 * patches on the calling thread. A finder lists the holes first: FindHoles by size or
 * FindUnmarkedHoles by vertex marks, both through TakeHost, which sets m_pHost. FillHolesParallel
 * then works on m_Holes and m_pHost, calling BuildPatch for each element. FillHoles and
 * FillHolesInPlace wrap these steps and run a second round when clearing single vertex connections
 * changes the triangle count. Boundary states are edge ids of the host's triangles, so the holes
 * are listed anew after such a change.
 */
#include "meshops/fillhole/CQNLFillHole.h"

#include <algorithm>
#include <atomic>
#include <omp.h>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/services/CQNLProgress.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "meshing/CQNLMWTriangulation.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/LargePages.h"
#include "platform/StrFormat.h"

void CQNLFillHole::SetHostNormals(CObjPtCloud* boundary)
{
    for (CQNLPt& p : boundary->m_Points) {
        float n[3] = {0, 0, 0};
        // State 14 names edge 2 of triangle 14 / 3 = 4. The sign test is needed because -1 / 3 is
        // 0 in C++ and would pick triangle 0; a point without a valid id keeps a zero normal.
        if (p.state >= 0 && p.state / 3 < m_pHost->GetNumTriangles())
            m_pHost->CalcTriangleNormal(p.state / 3, n);
        p.nx = n[0];
        p.ny = n[1];
        p.nz = n[2];
    }
}

std::vector<CObjPtCloud*> CQNLFillHole::TakeHost(CObjTriMesh* mesh)
{
    // Runs before the host changes, also for a null mesh, so no boundary or patch of the former
    // host stays listed. A null host then makes FillHolesParallel return -1.
    ClearHoles();
    m_pHost = mesh;
    std::vector<CObjPtCloud*> loops;
    if (!mesh)
        return loops;
    mesh->UpdateEdges();
    CQNLMeshBoundaries().GetBoundaries(mesh, loops);
    return loops;
}

int CQNLFillHole::FindUnmarkedHoles(CObjTriMesh* mesh)
{
    const std::vector<CObjPtCloud*> loops = TakeHost(mesh);
    // Each loop is either deleted here or handed to m_Holes, whose ClearHoles frees it.
    for (CObjPtCloud* loop : loops) {
        // A loop that lies half or more on marked vertices is a border that must stay open.
        int marked = 0;
        for (const CQNLPt& p : loop->m_Points) {
            const int v = HostVertex(p.state);
            marked += v >= 0 && mesh->m_Points[static_cast<size_t>(v)].state < 0;
        }
        // Of 10 points, 5 marked ones keep the loop open and 4 let it be filled. A loop without
        // points gives 0 >= 0 and is dropped too.
        if (static_cast<double>(marked) >= 0.5 * loop->GetNumPoints()) {
            delete loop;
            continue;
        }
        HoleElement element;
        element.m_pBoundary = loop;
        loop->m_nScanId = static_cast<int>(m_Holes.size());
        SetHostNormals(loop);
        m_Holes.push_back(element);
    }
    return static_cast<int>(m_Holes.size());
}

int CQNLFillHole::FillHolesInPlace(CObjTriMesh* mesh)
{
    if (!mesh)
        return -1;
    // The old boundaries go before the clearing below changes the triangles their edge ids refer
    // to.
    ClearHoles();
    m_MeshFunc.ClearSingleVertexConnections(mesh, mesh, 0);
    FindUnmarkedHoles(mesh);
    int built = 0;
    int result = FillHolesParallel(built, 1);
    if (result == 0 && built > 0) {
        // The borders that stayed open are marked now; only holes the clearing opens are filled.
        CQNLRefineMesh().MarkBorderVertices(mesh);
        // Taken just before the clearing, since the comparison after it decides on the second
        // round. That round overwrites built and result.
        const int triangles = mesh->GetNumTriangles();
        m_MeshFunc.ClearSingleVertexConnections(mesh, mesh, 0);
        if (mesh->GetNumTriangles() != triangles) {
            ClearHoles();
            FindUnmarkedHoles(mesh);
            result = FillHolesParallel(built, 1);
        }
    }
    // Done whatever the result is, because the mesh may have changed even when a round was
    // cancelled or failed.
    mesh->UpdateEdges();
    mesh->BuildMeshGrid(mesh->GetAverageEdgeLength());
    return result;
}

int CQNLFillHole::FindHoles(CObjTriMesh* mesh, float maxSize, bool sizeIsArea)
{
    const std::vector<CObjPtCloud*> loops = TakeHost(mesh);
    const int loopCount = static_cast<int>(loops.size());

    int islands = 0, tooLarge = 0;
    for (CObjPtCloud* loop : loops) {
        if (IsIsland(mesh, loop)) {
            delete loop;
            ++islands;
            continue;
        }
        HoleElement element;
        // The size is an area or a length depending on sizeIsArea, and maxSize has to be in the
        // same unit. A hole exactly at the limit is kept.
        element.m_fSize = sizeIsArea ? m_PtCloudFunc.AreaOfClosedPolyline(loop) : m_PtCloudFunc.PolylineLength(loop, 1);
        if (maxSize >= 0.0f && element.m_fSize > maxSize) {
            delete loop;
            ++tooLarge;
            continue;
        }
        element.m_pBoundary = loop;
        m_Holes.push_back(element);
    }
    if (islands > 0)
        m_pMonitor->LogFormat("Deleted %d/%d islands and degenerated holes\n", islands, loopCount);
    // Islands do not count as holes: 10 loops with 2 islands and 3 too large are logged as 8
    // holes, 3 exceeding, 5 to be filled.
    m_pMonitor->LogFormat("Holes: %d, exceeding max size: %d, to be filled: %d\n", loopCount - islands, tooLarge,
                          static_cast<int>(m_Holes.size()));
    // Holes of equal size keep their loop order, which makes the numbering repeatable. The largest
    // end up last, where FillHolesParallel starts.
    std::stable_sort(m_Holes.begin(), m_Holes.end(),
                     [](const HoleElement& a, const HoleElement& b) { return a.m_fSize < b.m_fSize; });
    // Numbered only after sorting, so that name and scan id match the list position.
    for (size_t i = 0; i < m_Holes.size(); ++i) {
        CObjPtCloud* boundary = m_Holes[i].m_pBoundary;
        boundary->SetGroupName(StrFormat("Boundary %d", static_cast<int>(i)));
        boundary->m_nScanId = static_cast<int>(i);
        SetHostNormals(boundary);
    }
    return static_cast<int>(m_Holes.size());
}

int CQNLFillHole::BuildPatch(CObjPtCloud* boundary, CObjTriMesh* patch)
{
    // Triangulation and worker are local, so threads building other patches share no current
    // boundary or patch with this one; only the host is common to them.
    CQNLMWTriangulation triangulation;
    triangulation.m_pMonitor = m_pMonitor;
    if (triangulation.Triangulate(boundary, patch, 7) != 0)
        return -1;
    // The triangulation keeps the border points (and their edge ids) as the patch's points.
    CQNLFillHole2 worker;
    worker.m_bSmoothingOnly = m_bSmoothingOnly;
    worker.m_fRefineFactor = m_fRefineFactor;
    worker.SetPatchContext(m_pHost, boundary, patch);
    // Needs the context set above to map corners to host vertices. A border that passes a vertex
    // twice can give a triangle on host vertices 7, 7 and 12, which is dropped.
    const int removed = worker.RemoveDegeneratedTriangles(patch);
    if (removed > 0) {
        patch->CalcBoundingBox();
        m_pMonitor->LogFormat("Removed %d / %d degenerated triangles\n", removed, patch->GetNumTriangles());
    }
    const int result = worker.RefineAndFairPatch();
    // The worker only borrowed the patch; it stays with the caller, which deletes it on -1.
    worker.SetPatchContext(nullptr, nullptr, nullptr);
    return result;
}

int CQNLFillHole::FillHolesParallel(int& built, int merge)
{
    const int timer = m_pMonitor->StartTimer();
    built = 0;
    if (!m_pHost)
        return -1;
    m_pHost->UpdateEdges();
    // Every patch refines to the host's average edge length: measured once here, not by each
    // worker that finds it missing.
    m_pHost->GetAverageEdgeLength();
    CQNLMonitorSilence silence(m_pMonitor);
    std::atomic<int> abort{0};
    std::atomic<int> count{0};
    const int holes = static_cast<int>(m_Holes.size());
    // No more threads than holes: on a busy machine each thread of the team, even one left
    // without a hole, has to be given a core before the loop can end.
    const int threads = std::max(1, std::min(omp_get_max_threads(), holes));
    // With progress on, the holes go out in blocks of a few per thread, and between blocks the
    // calling thread shows the share done and takes ESC; without it, in one block.
    const int block = m_bTriangulationProgress ? 4 * threads : std::max(1, holes);
    // With 100 holes and 8 threads a block is 32: 99 to 68, 67 to 36, 35 to 4, then 3 to 0.
    // Without holes the loop does not run, so the division by holes below is never reached with 0.
    for (int end = holes - 1; end >= 0 && abort.load() == 0; end -= block) {
        const int begin = std::max(0, end - block + 1);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
        // Counting down with a dynamic schedule starts the largest holes first, so a long one does
        // not begin last while other threads idle. Each iteration writes only its own element and
        // the list is not resized, so no lock is needed.
        for (int i = end; i >= begin; --i) {
            HoleElement& element = m_Holes[static_cast<size_t>(i)];
            // An OpenMP loop cannot be left with break, so after an abort the remaining iterations
            // just pass through.
            if (abort.load() != 0 || element.m_pPatch || !element.m_pBoundary
                || element.m_pBoundary->GetNumPoints() >= kMaxParallelBoundaryPoints)
                continue;
            CObjTriMesh* patch = new CObjTriMesh;
            try {
                if (BuildPatch(element.m_pBoundary, patch) == 0) {
                    patch->SetDisplayMode(m_pHost->GetDisplayMode());
                    patch->m_nScanId = i == holes - 1 ? -2 : i;
                    element.m_pPatch = patch;
                    element.m_bMerged = false;
                    // The element owns the patch now; the null turns the delete below into a
                    // no-op. After a failure or an exception that delete frees the unfinished
                    // patch.
                    patch = nullptr;
                    ++count;
                }
            } catch (const CCancelException&) {
                abort = 2;
            } catch (...) {
                abort = 3;
            }
            delete patch;
        }
        // Progress in thousandths: 100 holes with begin at 36 give 64 * 1000 / 100 = 640.
        const int share = static_cast<int>(static_cast<long long>(holes - begin) * 1000 / holes);
        if (m_bTriangulationProgress && QnlProgress().SetProgress(share)) {
            int none = 0;
            // ESC is stored only when no code is set yet, so a failure recorded by a thread is not
            // turned into a cancel.
            abort.compare_exchange_strong(none, 2);
        }
    }
    if (m_bTriangulationProgress)
        QnlProgress().SetProgress(0);
    silence.End();
    built = count.load();
    // An abort returns before anything is appended to the host. Patches already finished stay in
    // the list until ClearHoles.
    if (abort.load() == 2) {
        m_pMonitor->LogText("Aborted!\n");
        return -2;
    }
    if (abort.load() == 3) {
        m_pMonitor->LogText("Unknown exception!\n");
        return -1;
    }
    m_pMonitor->LogElapsed(timer, StrFormat("Filling holes: calculated %d/%d patches", built, holes));
    if (built == 0 || merge != 1)
        return 0;

    const int mergeTimer = m_pMonitor->StartTimer();
    size_t newPoints = 0, newTriangles = 0;
    for (const HoleElement& element : m_Holes)
        if (element.m_pPatch && !element.m_bMerged) {
            newTriangles += element.m_pPatch->m_Triangles.size();
            // Only points of negative state are new to the host; the others map to its existing
            // vertices. A patch with 20 border and 35 inner points adds 35.
            newPoints += static_cast<size_t>(std::count_if(element.m_pPatch->m_Points.begin(),
                                                           element.m_pPatch->m_Points.end(),
                                                           [](const CQNLPt& p) { return p.state < 0; }));
        }
    // The host's arrays move once, onto large pages; the room above takes the vertex copies
    // that the split of single-vertex connections adds next.
    QnlLargePages::Reserve(m_pHost->m_Points, m_pHost->m_Points.size() + newPoints);
    QnlLargePages::Reserve(m_pHost->m_Triangles, m_pHost->m_Triangles.size() + newTriangles);
    for (HoleElement& element : m_Holes)
        if (element.m_pPatch && !element.m_bMerged) {
            AppendPatch(element.m_pPatch);
            element.m_bMerged = true;
        }
    m_pMonitor->LogElapsed(mergeTimer, StrFormat("Filling holes, added %d pts, %d tris", static_cast<int>(newPoints),
                                                 static_cast<int>(newTriangles)));
    m_pHost->CalcBoundingBox();
    // The patches only added points and triangles: the host's edge list is extended over them.
    m_pHost->DropDerivedDataAfterAppending();
    return 0;
}

int CQNLFillHole::FillHoles(CObjTriMesh* src, CObjTriMesh* dst, bool sizeIsArea, float maxSize, bool progress)
{
    if (!src || !dst)
        return -1;
    const int timer = m_pMonitor->StartTimer();
    if (maxSize < 0.0f)
        m_pMonitor->LogText("Fill holes unlimited\n");
    else if (sizeIsArea)
        m_pMonitor->LogFormat("Fill holes up to %f mm\xC2\xB2\n", maxSize);
    else
        m_pMonitor->LogFormat("Fill holes up to %f mm borderlength\n", maxSize);
    ClearHoles();
    if (dst != src)
        *dst = *src;
    FindHoles(dst, maxSize, sizeIsArea);
    int built = 0;
    // FillHolesParallel reads this member, so it is reset after each call to keep later fillings
    // from showing progress.
    m_bTriangulationProgress = progress;
    int result = FillHolesParallel(built, 1);
    m_bTriangulationProgress = false;
    if (result != 0 || built == 0)
        return result;

    // Clearing single vertex connections may drop degenerated triangles and so open holes.
    const int triangles = dst->GetNumTriangles();
    m_MeshFunc.ClearSingleVertexConnections(dst, dst, 0);
    if (dst->GetNumTriangles() != triangles) {
        ClearHoles();
        FindHoles(dst, maxSize, sizeIsArea);
        m_bTriangulationProgress = progress;
        result = FillHolesParallel(built, 1);
        m_bTriangulationProgress = false;
        if (result != 0)
            return result;
        // There is no third round: holes opened by this last clearing stay open.
        if (built > 0)
            m_MeshFunc.ClearSingleVertexConnections(dst, dst, 0);
    }
    dst->UpdateEdges();
    dst->CalcSurfaceNormals();
    m_pMonitor->LogElapsed(timer, "Fill holes");
    return 0;
}
