// The two entries of the model preparation: undercut depths for the display, and the
// blocked-out model.

#include <algorithm>
#include <array>
#include "analysis/undercuts/CQNLUndercuts.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingUC.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "objects/CObjTriMesh.h"

namespace {

// Holes of the blocked-out model up to this area (mm^2) are filled.
constexpr float kHoleArea = 10.0f;
// The block-out mesher's largest angle at an advanced edge's ends: 120 degrees.
constexpr float kMeshingAngle = 2.0943952f;

// One flag per vertex of mesh: 1 when no vertex of other lies at exactly its position.
std::vector<unsigned char> NotOnMesh(const CObjTriMesh& mesh, const CObjTriMesh& other)
{
    using Position = std::array<float, 3>;
    // Sorting once lets each vertex be looked up by binary search instead of comparing all pairs.
    // The comparison is exact, so a vertex counts as shared only if its coordinates were carried
    // over unchanged; the slightest shift gives flag 1.
    std::vector<Position> positions;
    positions.reserve(other.m_Points.size());
    for (const CQNLPt& p : other.m_Points)
        positions.push_back({p.x, p.y, p.z});
    std::sort(positions.begin(), positions.end());
    std::vector<unsigned char> flags(mesh.m_Points.size());
    const long long count = static_cast<long long>(flags.size());
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(flags.size()))
    // The threads only read the sorted positions, and each writes its own bytes. Flags of one byte
    // matter here: packed bits, as in vector<bool>, would share bytes between threads.
    for (long long v = 0; v < count; ++v) {
        const CQNLPt& p = mesh.m_Points[static_cast<size_t>(v)];
        flags[static_cast<size_t>(v)] = !std::binary_search(positions.begin(), positions.end(), Position{p.x, p.y, p.z});
    }
    return flags;
}

} // namespace

int CQNLUndercuts::ShowUndercuts(CObjTriMesh* model, const float* d, std::vector<float>& depths, float& maxDepth)
{
    const int overall = m_pMonitor->StartTimer();
    m_VertexCloud.m_Points.clear();
    m_pModel = model;
    // Both senses are kept as members: the undercuts are measured along the direction, the hull is
    // built along its opposite.
    for (int i = 0; i < 3; ++i) {
        m_Direction[i] = d[i];
        m_Opposite[i] = -d[i];
    }
    int timer = m_pMonitor->StartTimer();
    const float a = model->GetAverageEdgeLength();
    model->UpdateMeshGrid(a);
    CQNLEditFunc().CopyMeshVerticesToPtCloud(model, &m_VertexCloud);
    m_pMonitor->LogElapsed(timer, "Preparation");

    CObjPtCloud border;
    GetLongestBorder(model, &border);

    // The hull's cell is half the model's average edge, so an average edge of 0.4 mm gives 0.2 mm
    // cells. The smoothing must be given the same cell as the hull.
    m_fCellFactor = 0.5f;
    timer = m_pMonitor->StartTimer();
    // The hull gets the first 80 percent of the progress range and the undercut check the rest;
    // the range is set before each stage.
    m_nProgressStart = 0, m_nProgressEnd = 80;
    CObjTriMesh hull, smoothed;
    HullAlongDirection(model, &hull, m_fCellFactor * a, m_Opposite, &border, 1);
    SmoothHull25D(&hull, m_fCellFactor * a, &smoothed);
    m_pMonitor->LogElapsed(timer, "Hull mesh");

    timer = m_pMonitor->StartTimer();
    m_nProgressStart = 80, m_nProgressEnd = 100;
    // The share has to be taken before the marks are spread, since both calls work through the
    // same vertex cloud.
    const float share = UndercutShare(model, &m_VertexCloud, m_Direction);
    SpreadMarksToTriangles(model, &m_VertexCloud);
    m_pMonitor->LogElapsed(timer, "Undercuts");
    m_pMonitor->LogFormat("%f percent undercuts\n", share * 100.0f);

    // The depths refer to the smoothed hull, not the raw one. The maximum handed back is taken at
    // the longest border only, so deeper values inside the model do not show in it.
    CalcUndercutDepths(&m_VertexCloud, &smoothed, depths);
    maxDepth = MaxValueAtBorder(model, depths, &border);
    m_pMonitor->LogFormat("Max. Distance at PL: %f\n", maxDepth);
    m_pMonitor->LogElapsed(overall, "Show Undercuts");
    return 0;
}

// Marks the undercut triangles, builds a hull at the given cell size, samples it, and meshes the
// samples together with the unmarked rest of the model. Returns -1 when that meshing fails; by
// then maxDistance is set and the triangle flags of the caller's model have been changed.
int CQNLUndercuts::RemoveUndercuts(CObjTriMesh* model, const float* d, float cell, CObjTriMesh* out,
                                   float& maxDistance)
{
    const int overall = m_pMonitor->StartTimer();
    m_pModel = model;
    for (int i = 0; i < 3; ++i) {
        m_Direction[i] = d[i];
        m_Opposite[i] = -d[i];
    }
    int timer = m_pMonitor->StartTimer();
    model->UpdateMeshGrid(model->GetAverageEdgeLength());
    m_pMonitor->LogElapsed(timer, "Preparation");

    CObjPtCloud border;
    GetLongestBorder(model, &border);

    timer = m_pMonitor->StartTimer();
    m_nProgressStart = 0, m_nProgressEnd = 5;
    const float share = MarkUndercutTriangles(model, m_Direction);
    m_pMonitor->LogElapsed(timer, "Undercuts");
    m_pMonitor->LogFormat("%f percent undercuts\n", share * 100.0f);

    CObjPtCloud borderPoints;
    CollectBorderVertices(model, &borderPoints);
    // Triangles touching a shadowed vertex are undercut too.
    for (CQNLMeshTri& t : model->m_Triangles)
        if (t.flag == 0)
            for (int v : t.v)
                if (model->m_Points[static_cast<size_t>(v)].state == -2) {
                    // One shadowed corner is enough. Only triangles with flag 0 are tested, so
                    // marks set earlier keep their values.
                    t.flag = -1;
                    break;
                }
    // Runs after the widening above, so it sees the final extent of the marked regions.
    MarkSmallGroups(model, 5);

    const int hullTimer = m_pMonitor->StartTimer();
    m_nProgressStart = 5, m_nProgressEnd = 42;
    CObjTriMesh hull, smoothed;
    HullAlongDirectionAtRims(model, &hull, cell, m_Opposite, &border);
    SmoothHull25D(&hull, cell, &smoothed);
    timer = m_pMonitor->StartTimer();
    CObjPtCloud samples;
    // The mesher below joins points, so the smoothed hull is handed on as samples at the cell's
    // spacing rather than as triangles.
    CQNLMeshFunc().SampleMeshCurvature(&smoothed, cell, &samples, 0.0f);
    m_pMonitor->LogElapsed(timer, "Sampling");
    m_pMonitor->LogElapsed(hullTimer, "Hull");

    // Must precede the copy of the unmarked part, which is taken from the model as it stands after
    // this call.
    maxDistance = SnapBorderToHull(model, &samples, &border);
    m_pMonitor->LogFormat("Max. Distance at PL: %f\n", maxDistance);

    CObjTriMesh kept;
    model->CopyUnmarkedTo(&kept);
    kept.CalcBoundingBox();
    timer = m_pMonitor->StartTimer();
    CorrectHull(&kept, &samples, cell);
    m_pMonitor->LogElapsed(timer, "Correct Hull");

    // The spacing is computed after the hull correction, on the samples that are really meshed.
    // The mesher's reach follows from it: a spacing of 0.1 mm gives 0.3 mm.
    samples.CalcAvgPointDistance();
    CQNLMeshingUC mesher;
    mesher.m_nProgressStart = 50;
    mesher.m_nProgressEnd = 100;
    if (mesher.Mesh(&kept, &samples, &borderPoints, 3.0f * samples.m_fAvgPointDistance, kMeshingAngle, out) != 0)
        return -1;

    CQNLMeshFunc meshFunc;
    // These steps work in place, with out as both input and output. Small parts go before the
    // holes are filled, so no filling is spent on pieces that are dropped anyway.
    meshFunc.RemoveMultiEdges(out, out);
    meshFunc.RemoveSmallParts(out, out, -1);
    CQNLFillHole filler;
    filler.FillHoles(out, out, true, kHoleArea, false);
    // The mesher joins stacked wall samples into walls (and the filler patches holes) that may
    // lean over their own lower parts by a fraction of a cell: the block-out would make new
    // undercuts there. Every vertex but the kept model's may move.
    timer = m_pMonitor->StartTimer();
    // The flags are indexed by the vertices of out, so they can only be made once the cleaning and
    // filling have settled its vertex list.
    StraightenWalls(out, NotOnMesh(*out, kept), cell);
    m_pMonitor->LogElapsed(timer, "Straighten walls");
    // Straightening moves vertices, so the normals are computed after it.
    out->CalcNormals();
    out->BuildEdges();
    m_pMonitor->LogElapsed(overall, "Remove Undercuts");
    filler.ClearHoles();
    return 0;
}
