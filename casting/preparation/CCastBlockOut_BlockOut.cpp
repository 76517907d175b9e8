// Block Out (33617): the undercuts of the oriented working model filled along +z, the blocked
// model and the working model closed on one base plane, the vertex states that tell working
// surface from block-out material and the undercut depths under the block-out.
#include "casting/preparation/CCastBlockOut.h"

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "core/services/QnlThreads.h"
#include "casting/preparation/CCastBlockOutDlg.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "casting/preparation/QnlVertexStateTransfer.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/modelling/CQNLCreateModelNew.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Vertices of the working model and of the blocked or closed models made from it coincide
// within this distance (mm).
constexpr float kSameVertex = 0.001f;
// The base plane lies this much below the blocked model's lowest point (mm).
constexpr float kBaseBelow = 0.3f;
// Loose bits below this many triangles go in the repair of a blocked model.
constexpr int kSmallPartTriangles = 100;
// Depths are looked for within this distance (mm) and stored in micrometres.
constexpr float kDepthReach = 10.0f;

// Closes the mesh into a solid standing on the level z0 (a one-point level plate, no base slab).
int CloseAtLevel(CObjTriMesh* mesh, float z0)
{
    CObjTriMesh plate;
    CQNLPt level;
    level.z = z0;
    level.colour = 0xC0C0C0;
    plate.AddPoint(level);
    return CQNLCreateModelNew().CreateModel(mesh, 0, 0.0f, 0, &plate) == 0 ? 0 : -1;
}

} // namespace

int CCastBlockOut::CountBorderPoints(CObjTriMesh* mesh)
{
    CObjPtCloud border;
    return CQNLMeshBoundaries().CollectBorderPoints(mesh, &border);
}

void CCastBlockOut::MarkBlockOutVertices(CObjTriMesh* work, CObjTriMesh* blocked)
{
    CObjPtCloud list;
    CQNLEditFunc().CopyMeshVerticesToPtCloud(work, &list);
    const float spacing = list.m_Points.empty() ? 0.0f : list.GetAvgPointDistance();
    const CQNLCloudGrid grid(&list, 3.0f * (spacing > 0.0f ? spacing : 1.0f));
    std::vector<CQNLPt>& points = blocked->m_Points;
    const long count = static_cast<long>(points.size());
    const bool empty = list.m_Points.empty();
#pragma omp parallel for schedule(dynamic, 256) num_threads(QnlThreads::For(points.size(), 1024))
    for (long i = 0; i < count; ++i) {
        CQNLPt& p = points[static_cast<size_t>(i)];
        p.state = !empty && grid.FindNearestPoint(p.x, p.y, p.z, kSameVertex) ? 0 : -1;
    }
}

int CCastBlockOut::BuildBlockedModel(CObjTriMesh* work, float& z0, CObjTriMesh* blocked)
{
    std::vector<int> states;
    states.reserve(work->m_Points.size());
    for (const CQNLPt& p : work->m_Points)
        states.push_back(p.state);
    const float up[3] = {0.0f, 0.0f, 1.0f};
    float maxDistance = 0.0f;
    CQNLUndercuts undercuts;
    undercuts.m_pDoc = m_pDoc;
    const int r = undercuts.RemoveUndercuts(work, up, 0.5f * work->GetAverageEdgeLength(), blocked, maxDistance);
    for (size_t i = 0; i < states.size() && i < work->m_Points.size(); ++i)
        work->m_Points[i].state = states[i];
    if (r != 0 || blocked->GetNumTriangles() == 0)
        return -1;
    blocked->CalcBoundingBox();
    float xmin, xmax, ymin, ymax, zmin, zmax;
    blocked->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    z0 = zmin - kBaseBelow;
    if (CloseAtLevel(blocked, z0) != 0)
        return -1;
    // Where the hull stands steep over the scan's border, the meshing of the filled undercuts
    // can leave triangles that cross each other (or the base wall under the border): those are
    // repaired before the states are marked.
    CCastMeshHealing().HealUntilClean(blocked, kSmallPartTriangles);
    MarkBlockOutVertices(work, blocked);
    const int border = CountBorderPoints(blocked);
    m_pMonitor->LogFormat("Border Points: %d\n", border);
    return border > kMaxBorderPoints ? -1 : 0;
}

int CCastBlockOut::CloseWorkModel(CObjTriMesh* work, float z0, CObjTriMesh* closed)
{
    *closed = *work;
    if (CloseAtLevel(closed, z0) != 0)
        return -1;
    TransferVertexStates(work, closed, kSameVertex, -1, false);
    return 0;
}

void CCastBlockOut::MeasureBlockOutDepth(CObjTriMesh* blocked, CObjTriMesh* closed)
{
    blocked->UpdateMeshGrid(3.0f * blocked->GetAverageEdgeLength());
    blocked->UpdateEdges();
    const CQNLMeshGrid* grid = blocked->GetMeshGrid();
    // The depth of every undercut vertex on its own (0: none), then the states in vertex order.
    std::vector<CQNLPt>& points = closed->m_Points;
    std::vector<float> depths(points.size(), 0.0f);
    const long count = static_cast<long>(points.size());
#pragma omp parallel for schedule(dynamic, 256) num_threads(QnlThreads::For(points.size(), 1024))
    for (long i = 0; i < count; ++i) {
        const CQNLPt& v = points[static_cast<size_t>(i)];
        if (v.state < 1)
            continue;
        const float P[3] = {v.x, v.y, v.z}, n[3] = {v.nx, v.ny, v.nz};
        float s = 0.0f, t = 0.0f, distance = 0.0f;
        int code = 0;
        const CQNLMeshTri* facing = grid ? grid->FindClosestFacingTriangle(P, n, kDepthReach, s, t, distance, code, 1) : nullptr;
        depths[static_cast<size_t>(i)] = facing ? -std::fabs(distance) : -kDepthReach;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        CQNLPt& p = points[i];
        if (depths[i] != 0.0f)
            p.state = static_cast<int>(std::fabs(depths[i]) * 1000.0f);
        else if (p.state != -1)
            p.state = 0;
    }
}

void CCastBlockOut::BlockOut()
{
    CCastBlockOutDlg dlg;
    dlg.m_fDraftAngle = 2.0f;
    if (dlg.DoModal() != IDOK)
        return;
    auto* work = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("WorkModel"));
    if (!work)
        return;
    bool failed = false;
    // ESC anywhere in the work, up to the bar's reset (which looks at the keys once more),
    // stops Block Out with the document as it was.
    CQNLEscWatch esc;
    {
        // The undo step "Block Out" begins with the first result: a failure keeps the last one.
        CQNLToolboxCommand command(*m_pDoc, "Block Out", "Processing...");
        if (m_pView)
            m_pView->SetCursorKind(2);
        // ESC inside (CCancelException) leaves the document as it was: the two solids are the
        // command's until they join the document.
        auto ownedBlocked = std::make_unique<CObjTriMesh>();
        auto ownedClosed = std::make_unique<CObjTriMesh>();
        float z0 = 0.0f;
        // Filling the undercuts snaps the model's border onto the block-out hull: both solids
        // are made from a copy, so that the working model goes into the undo step as it was.
        CObjTriMesh oriented(*work);
        int r = BuildBlockedModel(&oriented, z0, ownedBlocked.get());
        if (r == 0)
            r = CloseWorkModel(&oriented, z0, ownedClosed.get());
        if (r == 0)
            MeasureBlockOutDepth(ownedBlocked.get(), ownedClosed.get());
        if (m_pView)
            m_pView->SetCursorKind(0);
        QnlProgress().SetProgress(0);
        if (esc.Pressed()) {
            // Stopped: the two solids go with the command.
        } else if (r != 0) {
            failed = true;
        } else {
            CObjTriMesh* blocked = ownedBlocked.release();
            CObjTriMesh* closed = ownedClosed.release();
            // A blocked model of before goes for good: Block Out starts over from "WorkModel".
            if (CQNLObject* old = m_pDoc->m_Objects.FindByName("BlockedModel"))
                m_pDoc->m_Objects.DeleteById(old->GetId());
            command.AddResult(work, blocked, 1, "Calculated", false);
            blocked->SetName("BlockedModel");
            blocked->m_DisplayFlags = 1;
            blocked->m_nScanId = 0;
            blocked->m_bVertexColors = work->m_bVertexColors;
            const bool colours = work->m_bVertexColors;
            command.AddResult(work, closed, 0, "Closed", false);
            closed->SetName("WorkModel");
            closed->SetVisible(0);
            closed->m_bVertexColors = colours;
            m_pDoc->m_bOrderModified = true;
            m_pDoc->AutoSave();
            m_pDoc->UpdateAllViews(1);
        }
    }
    if (failed)
        AfxMessageBox("Blocking out failed!");
}
