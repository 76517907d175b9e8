// Mesh sharpening and normal filtering: the two pipelines and their shared frame.
#include "meshops/sharpening/CQNLMeshSharpening.h"

#include <cmath>

#include <omp.h>

#include "core/services/CQNLProgress.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Degrees to radians as the commands convert typed angles (single precision).
constexpr float kDegree = 0.017453292f;

} // namespace

// Runs mesh sharpening and normal filtering as fixed sequences of steps: triangle normals are
// changed first, then the vertices move to fit them, and finally the derived data is renewed. Both
// pipelines check their input before the first step and pass kQnlStopped through separately from
// failure. The helpers report progress, poll for ESC and build neighbour lists in parallel, with
// all user interface contact depending on m_bShowProgress.
void CQNLMeshSharpening::Status(const char* text) const
{
    if (m_bShowProgress)
        QnlUI().SetStatusText(text, 0);
}

void CQNLMeshSharpening::Progress(int perMille)
{
    // The bar is only touched when its value changes: the steps report per element.
    if (!m_bShowProgress || perMille == m_nLastProgress)
        return;
    m_nLastProgress = perMille;
    QnlUI().ShowProgress(perMille);
}

bool CQNLMeshSharpening::StopRequested()
{
    // Without progress display ESC is not even polled, so a silent run cannot be stopped this way.
    if (!m_bShowProgress || !QnlProgress().CheckEsc())
        return false;
    Progress(0);
    return true;
}

int CQNLMeshSharpening::BlockStart(int count, int block, int blocks)
{
    // Widened because count * block can exceed int: 100000000 triangles times block 32 does. Ten
    // triangles in three blocks start at 0, 3 and 6, and block 3 gives 10, so neighbouring blocks
    // meet without gap or overlap.
    return static_cast<int>(static_cast<long long>(count) * block / blocks);
}

void CQNLMeshSharpening::BuildNeighbourLists(
    int triangles, const std::function<void(int from, int to, std::vector<int>& list, bool first)>& fill)
{
    m_vNeighbours.clear();
    std::vector<std::vector<int>> blocks;
#pragma omp parallel num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(triangles)))
    {
        const int id = omp_get_thread_num();
        const int count = omp_get_num_threads();
#pragma omp single
        // The single construct ends with a barrier, so no thread touches its list before the
        // resize is done.
        blocks.resize(static_cast<size_t>(count));
        fill(BlockStart(triangles, id, count), BlockStart(triangles, id + 1, count), blocks[static_cast<size_t>(id)],
             id == 0);
    }
    // The size of the team that really ran, which may be smaller than requested; the block limits
    // must be computed with the same number as in the threads.
    const int count = static_cast<int>(blocks.size());
    for (int id = 0, t = 0; id < count; ++id) {
        const int offset = static_cast<int>(m_vNeighbours.size());
        m_vNeighbours.insert(m_vNeighbours.end(), blocks[static_cast<size_t>(id)].begin(),
                             blocks[static_cast<size_t>(id)].end());
        for (const int end = BlockStart(triangles, id + 1, count); t < end; ++t) {
            // Threads store positions relative to their own list. If the first list has 120
            // entries, a start of 5 in the second becomes 125.
            m_vNbStart[static_cast<size_t>(t)] += offset;
            m_vNbEnd[static_cast<size_t>(t)] += offset;
        }
    }
}

// Also refuses vertex indices out of range, since later steps index m_Points with them.
bool CQNLMeshSharpening::UsableMesh(const CObjTriMesh* mesh)
{
    if (!mesh || mesh->GetNumTriangles() == 0)
        return false;
    const int n = mesh->GetNumPoints();
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        for (int k = 0; k < 3; ++k)
            if (t.v[k] < 0 || t.v[k] >= n)
                return false;
    for (const CQNLPt& p : mesh->m_Points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

void CQNLMeshSharpening::FinishMesh(CObjTriMesh* mesh, bool rebuildEdges) const
{
    // Cached lengths, centre, grid and edges go; the edges come back at once.
    mesh->DropDerivedData();
    mesh->CalcBoundingBox();
    if (rebuildEdges)
        mesh->BuildEdges();
    else
        mesh->UpdateEdges();
    // Comes last because it needs the final positions; it replaces the filtered normals with those
    // of the moved triangles.
    mesh->CalcNormals();
}

int CQNLMeshSharpening::FilterMesh(CObjTriMesh* source, float angle, int normalIterations, int vertexIterations,
                                   CObjTriMesh* destination)
{
    if (!source || !destination)
        return -1;
    if (destination != source)
        *destination = *source;
    // Checked on the copy, so a refused mesh still leaves destination equal to source.
    if (!UsableMesh(destination) || !std::isfinite(angle))
        return -1;
    if (const int filtered = FilterNormalsByNeighbours(destination, angle, normalIterations); filtered != 0)
        return filtered == kQnlStopped ? kQnlStopped : -1;
    // UpdateVertices moves points of non-zero state, so this lets every vertex move.
    for (CQNLPt& p : destination->m_Points)
        p.state = 1;
    const int moved = UpdateVertices(destination, vertexIterations);
    if (moved == kQnlStopped)
        return kQnlStopped;
    if (moved != 0) {
        // The filtered normals do not stay on a mesh whose vertices could not follow them.
        destination->CalcNormals();
        return -1;
    }
    FinishMesh(destination, true);
    return 0;
}

int CQNLMeshSharpening::SharpenMesh(CObjTriMesh* work, const SharpenParameters& parameters)
{
    if (!UsableMesh(work) || !std::isfinite(parameters.searchRadiusFactor) || !std::isfinite(parameters.minAngle))
        return -1;
    const float length = work->GetAverageEdgeLength();
    // The defaults give 30 * 0.017453292 = 0.5236 radians and, at an average edge length of 0.4, a
    // search radius of 0.6.
    const float angle = parameters.minAngle * kDegree;
    // The order matters, as each step works on the marks or normals left by earlier ones; the ||
    // chain keeps it and stops at the first failure.
    if (CalcFeatureFaces(work, length * parameters.searchRadiusFactor, angle, parameters.minSize) != 0 ||
        SmoothAbsFeaturePoints(work) != 0 || FilterNormals(work, angle) != 0 || RectifyNormals(work, angle) != 0)
        return -1;
    if (const int moved = UpdateVertices(work, parameters.iterations); moved != 0)
        return moved == kQnlStopped ? kQnlStopped : -1;
    FinishMesh(work, false);
    return 0;
}
