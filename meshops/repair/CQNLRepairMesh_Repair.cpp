// The repairs that rest on the analysis: cutting findings out and filling the gaps, spikes,
// small components and holes, and the repair of the selected kinds.
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// The pyramid filter before a spike search: vertices standing this many average edge lengths
// off their ring, in groups of at most this many.
constexpr float kPyramidHeight = 0.3f;
// The limit is an upper one: the filter is handed groups of at most four vertices.
constexpr int kPyramidGroup = 4;
// Iterations of the spike and self-intersection removal at most.
constexpr int kMaxIterations = 5;
// The toolbox's degenerate-triangle repair (needle ratio, cap angle) and fold-over repair.
constexpr float kNeedleRatio = 0.1f;
constexpr float kCapAngle = 150.0f * 3.1415927f / 180.0f;
// The same 150 degrees as the cap angle, written directly in radians.
constexpr float kFoldAngle = 2.617994f;

void PyramidFilter(CObjTriMesh* source, CObjTriMesh* destination)
{
    CQNLSmoother smoother;
    // The height limit scales with the mesh: an average edge length of 2.0 gives 0.6.
    smoother.PyramidFilter(source, kPyramidHeight * source->GetAverageEdgeLength(), kPyramidGroup, destination);
}

} // namespace

// Turns the listed triangles into a cut mask and lets CutAndFill remove and refill them. The
// callers here pass one object as both mesh and destination. They hand first on to
// SmoothNewVertices.
int CQNLRepairMesh::DeleteAndFill(CObjTriMesh* mesh, CObjTriMesh* destination, const std::vector<int>& list,
                                  int& first)
{
    MarkFindings(mesh, list, m_nFineRepair != 0 ? 1 : 2, 0);
    std::vector<unsigned char> cut(mesh->m_Triangles.size());
    // The choice is copied out of the triangle flags, where just the value 1 counts, so CutAndFill
    // has a mask of its own even when it writes into the same mesh.
    for (size_t t = 0; t < cut.size(); ++t)
        cut[t] = mesh->m_Triangles[t].flag == 1;
    const int deleted = CutAndFill(mesh, destination, cut, first);
    destination->BuildEdges();
    destination->CalcNormals();
    return deleted;
}

int CQNLRepairMesh::RemoveSpikes(CObjTriMesh* source, CObjTriMesh* destination, float angle, int smallPartLimit)
{
    const int total = m_pMonitor->StartTimer();
    int timer = m_pMonitor->StartTimer();
    PyramidFilter(source, destination);
    m_pMonitor->LogElapsed(timer, "**** Pyramid Filter");
    timer = m_pMonitor->StartTimer();
    std::vector<int> list;
    FindSpikes(destination, angle, list);
    int first = 0;
    // With nothing found the cut is skipped and first keeps its initial 0, which marks no new
    // vertices; hence the smoothing below depends on deleted.
    const int deleted = list.empty() ? 0 : DeleteAndFill(destination, destination, list, first);
    m_pMonitor->LogElapsed(timer, StrFormat("**** %d Spikes", deleted));
    if (deleted != 0)
        SmoothNewVertices(destination, first, smallPartLimit);
    m_pMonitor->LogElapsed(total, "**** Total ****");
    return 0;
}

void CQNLRepairMesh::RemoveSmallComponents(float area)
{
    std::vector<int> list;
    if (m_pMesh && FindSmallComponents(m_pMesh, area, list) > 0)
        DeleteListed(m_pMesh, list);
}

// The indices use the numbering before the deletion and are not range checked; a duplicate merely
// sets the same flag twice. The flags are cleared first because a -1 left by earlier work would
// take its triangle along.
void CQNLRepairMesh::DeleteListed(CObjTriMesh* mesh, const std::vector<int>& list)
{
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    for (int t : list)
        mesh->m_Triangles[t].flag = -1;
    mesh->DeleteMarkedTriangles();
    mesh->BuildEdges();
}

void CQNLRepairMesh::FillSmallHoles(float length)
{
    if (!m_pMesh)
        return;
    CQNLFillHole filler;
    filler.FillHoles(m_pMesh, m_pMesh, false, length, false);
    filler.ClearHoles();
    m_pMesh->UpdateEdges();
}

// One pass over m_pMesh in place. The filter runs before the searches, so even a pass that reports
// done may have changed the mesh. The return value is always 0; the outcome is in done.
int CQNLRepairMesh::RepairIteration(int spikes, int selfIntersections, float angle, unsigned char& done)
{
    const int total = m_pMonitor->StartTimer();
    if (spikes == 1) {
        const int timer = m_pMonitor->StartTimer();
        PyramidFilter(m_pMesh, m_pMesh);
        m_pMonitor->LogElapsed(timer, "**** Pyramid Filter");
    }
    const int timer = m_pMonitor->StartTimer();
    std::vector<int> list, found;
    // Both searches finish before anything is cut, so their triangle indices refer to the same
    // mesh and can share one list.
    if (spikes == 1) {
        FindSpikes(m_pMesh, angle, found);
        list.insert(list.end(), found.begin(), found.end());
    }
    if (selfIntersections == 1) {
        FindSelfIntersectingTriangles(m_pMesh, found);
        list.insert(list.end(), found.begin(), found.end());
    }
    int first = 0;
    const int deleted = list.empty() ? 0 : DeleteAndFill(m_pMesh, m_pMesh, list, first);
    m_pMonitor->LogElapsed(timer, StrFormat("**** %d Others", deleted));
    if (deleted != 0)
        SmoothNewVertices(m_pMesh, first, 0);
    m_pMonitor->LogElapsed(total, "**** Total ****");
    done = deleted == 0 ? 1 : 0;
    return 0;
}

void CQNLRepairMesh::Repair(const int selected[8], float componentArea, float holeLength, float spikeAngle)
{
    if (!m_pMesh)
        return;
    const int timer = m_pMonitor->StartTimer();
    // The caller gives degrees, the spike search gets radians: 60 becomes about 1.047.
    const float angle = spikeAngle * 3.1415927f / 180.0f;
    CQNLMeshFunc func;
    // Always: edges of more than two triangles and single vertex connections.
    func.RemoveMultiEdges(m_pMesh, m_pMesh);
    func.ClearSingleVertexConnections(m_pMesh, m_pMesh, 0);
    m_pMesh->BuildEdges();
    // Degenerated triangles, the surplus copies of redundant ones and folds: the toolbox's
    // repairs (each leaves the mesh as it was when it cannot treat it).
    if (selected[0] == 1) {
        func.RemoveIndexDegenerateTriangles(m_pMesh, m_pMesh);
        func.RemoveDegenerateTriangles(m_pMesh, kNeedleRatio, kCapAngle, m_pMesh);
    }
    if (selected[1] == 1) {
        std::vector<int> copies;
        if (FindRedundantTriangles(m_pMesh, copies) > 0)
            DeleteListed(m_pMesh, copies);
    }
    if (selected[7] == 1)
        func.CorrectFoldOvers(m_pMesh, kFoldAngle, m_pMesh);
    // Small components go before the holes are filled, so no filling is spent on pieces about to
    // vanish. They are searched for again on the filled mesh.
    const bool components = selected[5] == 1;
    if (components)
        RemoveSmallComponents(componentArea);
    if (selected[6] == 1)
        FillSmallHoles(holeLength);
    if (components)
        RemoveSmallComponents(componentArea);
    if (selected[3] == 1 || selected[4] == 1) {
        // Stops once a pass deletes nothing, at the latest after five. The component removal comes
        // before that test, so the last pass is cleaned up too.
        for (int iteration = 1; iteration <= kMaxIterations; ++iteration) {
            m_pMonitor->LogFormat("** Iteration %d **\n", iteration);
            unsigned char done = 0;
            RepairIteration(selected[3], selected[4], angle, done);
            if (components)
                RemoveSmallComponents(componentArea);
            if (done == 1)
                break;
        }
    }
    m_pMesh->UpdateEdges();
    m_pMonitor->LogElapsed(timer, "Repair mesh");
}
