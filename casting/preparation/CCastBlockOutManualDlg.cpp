/*
 * Runs a brush that cuts a piece of surface out of a working copy, closes the gap and raises the
 * fill over what was removed. Mouse moves keep the hovered triangle and the line of sight in
 * m_PickPoint, and a SHIFT click turns them into a stroke. m_pBlockedModel stays in place as the
 * source of vertex states until OK, which compares the strokes with the snapshot m_Unedited. Point
 * states and triangle flags double as scratch marks during a stroke, so the states have to be
 * restored at its end.
 */
#include "casting/preparation/CCastBlockOutManualDlg.h"

#include <cmath>
#include <limits>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/preparation/QnlVertexStateTransfer.h"
#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingUC.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// MK_SHIFT of the mouse messages.
constexpr unsigned kShift = 4;
// New material takes no state of the model within this distance (mm).
constexpr float kSameVertex = 0.01f;
// Vertices of the edited and unedited mesh this close count as the same (mm).
constexpr float kMatch = 0.005f;

float Distance(const CQNLPt& a, const CQNLPt& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// The vertices of the mesh with no vertex of the reference within the radius (state = their
// index in the mesh).
std::vector<CQNLPt> CollectUnmatchedVertices(CObjTriMesh* reference, CObjTriMesh* mesh, float radius)
{
    CObjPtCloud list;
    CQNLEditFunc().CopyMeshVerticesToPtCloud(reference, &list);
    std::vector<CQNLPt> out;
    const float spacing = list.m_Points.empty() ? 0.0f : list.GetAvgPointDistance();
    // An empty reference, or one whose points coincide, has spacing 0; 1 stands in so that the
    // cell size stays positive.
    const CQNLCloudGrid grid(&list, 3.0f * (spacing > 0.0f ? spacing : 1.0f));
    for (size_t i = 0; i < mesh->m_Points.size(); ++i) {
        const CQNLPt& p = mesh->m_Points[i];
        // An empty reference matches nothing, so every vertex of the mesh is returned.
        if (list.m_Points.empty() || !grid.FindNearestPoint(p.x, p.y, p.z, radius)) {
            CQNLPt q = p;
            q.state = static_cast<int>(i);
            out.push_back(q);
        }
    }
    return out;
}

// Splits the points by the parity of the mesh's triangles crossed on the way to a corner just
// outside its box: even outside, odd inside.
void ClassifyByParity(const std::vector<CQNLPt>& points, CObjTriMesh* mesh, std::vector<CQNLPt>& outside,
                      std::vector<CQNLPt>& inside)
{
    mesh->CalcBoundingBox();
    float x0, x1, y0, y1, z0, z1;
    mesh->GetBoundingBox(x0, x1, y0, y1, z0, z1);
    mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    // One unit below the minimum on every axis is outside the box. A segment to it that crosses 3
    // triangles started inside, one that crosses 0 or 2 started outside. This holds only where the
    // surface is closed.
    const float corner[3] = {x0 - 1.0f, y0 - 1.0f, z0 - 1.0f};
    std::vector<CQNLMeshTri*> crossed;
    std::vector<int> codes;
    std::vector<float> at;
    for (const CQNLPt& p : points) {
        crossed.clear();
        codes.clear();
        at.clear();
        const float P[3] = {p.x, p.y, p.z};
        // Without a grid nothing is crossed and the point counts as outside.
        if (grid)
            grid->GetTrianglesOnSegmentMT(P, corner, crossed, codes, at);
        (crossed.size() % 2 == 0 ? outside : inside).push_back(p);
    }
}

} // namespace

void FloodFillMarkedTriangles(void* /*caller*/, CObjTriMesh* mesh, std::vector<CQNLMeshTri*>& seeds, int* labels)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    CQNLMeshTri* first = mesh->m_Triangles.data();
    std::vector<CQNLMeshTri*> neighbours;
    while (!seeds.empty()) {
        CQNLMeshTri* t = seeds.back();
        seeds.pop_back();
        // The pointer difference is the index, so seeds must point into this mesh's own triangle
        // array.
        const int index = static_cast<int>(t - first);
        labels[index] = 1;
        neighbours.clear();
        if (edges)
            edges->GetTriangleNeighbours(index, neighbours);
        // Labels are set on popping, so two neighbours can queue the same triangle; the second
        // visit just repeats the label. Only unlabelled triangles are pushed, which lets the loop
        // end.
        for (CQNLMeshTri* u : neighbours)
            if (u && u->flag == 1 && labels[u - first] == -1)
                seeds.push_back(u);
    }
}

CCastBlockOutManualDlg::CCastBlockOutManualDlg() : CQNLMeshModellingDlg(IDD) {}

void CCastBlockOutManualDlg::RadiusLimits(float& lo, float& hi) const
{
    lo = 2.0f * m_fEdge;
    hi = 50.0f * m_fEdge;
}

bool CCastBlockOutManualDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // Without a model no working copy is made, and OnOK then closes the dialog as a cancel.
    if (!m_pDoc || !m_pBlockedModel)
        return true;
    CQNLWaitCursor wait;
    m_fEdge = m_pBlockedModel->GetAverageEdgeLength();
    m_fRadius = 2.5f;
    SetDlgItemText(IDC_MM_RADIUS, StrFormat("%3.2f", m_fRadius));
    m_pDoc->m_Undo.Begin("Block Out Manual");
    m_pWorkingMesh = new CObjTriMesh;
    m_pDoc->AddObject(m_pBlockedModel, m_pWorkingMesh, 1);
    SetWorkingMesh(*m_pBlockedModel);
    m_pWorkingMesh->m_bVertexColors = m_pBlockedModel->m_bVertexColors;
    m_pWorkingMesh->m_nScanId = m_pBlockedModel->m_nScanId;
    m_Unedited = *m_pBlockedModel;
    m_pPickTarget = m_pWorkingMesh;
    StartBrushTool();
    return true;
}

void CCastBlockOutManualDlg::SetWorkingMesh(const CObjTriMesh& mesh)
{
    CObjTriMesh copy(mesh);
    // Only the contents change hands, so m_pWorkingMesh and m_pPickTarget keep pointing at the
    // same object. Box, normals, grid and edges must then be rebuilt for the new triangles.
    m_pWorkingMesh->Swap(&copy);
    m_pWorkingMesh->CalcBoundingBox();
    m_pWorkingMesh->CalcNormals();
    m_pWorkingMesh->BuildMeshGrid(m_pWorkingMesh->GetAverageEdgeLength());
    m_pWorkingMesh->BuildEdges();
    m_pWorkingMesh->InvalidateDisplayList();
}

void CCastBlockOutManualDlg::OnMouseMove(int x, int y, unsigned flags)
{
    CQNLPt hit;
    float v[3];
    const int triangle = HoverHit(x, y, flags, m_fEdge, hit, v);
    if (triangle < 0)
        return;
    m_PickPoint.x = hit.x;
    m_PickPoint.y = hit.y;
    m_PickPoint.z = hit.z;
    // The line of sight is stored in place of a surface normal; CutBrushRegion takes it as the
    // axis of the brush cylinder.
    m_PickPoint.nx = v[0];
    m_PickPoint.ny = v[1];
    m_PickPoint.nz = v[2];
    // Index into the working mesh's triangles and seed of the flood fill, valid only until that
    // mesh changes.
    m_PickPoint.state = triangle;
    Redraw();
}

void CCastBlockOutManualDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    if (m_PickPoint.state < 0 || !(flags & kShift) || m_nActive != 0)
        return;
    {
        CQNLWaitCursor wait;
        if (m_pView)
            m_pView->SetCursorKind(2);
        SetStatus(200);
        ApplyStroke();
        if (m_pView)
            m_pView->SetCursorKind(0);
        SetStatus(201);
    }
    // The surface changed under the cursor: the next move picks again.
    m_LastPick[0] = m_LastPick[1] = m_LastPick[2] = std::numeric_limits<float>::max();
    // The index belongs to the mesh before the stroke. If the pick below finds nothing, -1 stays
    // and the next click is ignored.
    m_PickPoint.state = -1;
    OnMouseMove(x, y, flags);
}

void CCastBlockOutManualDlg::ApplyStroke()
{
    CObjTriMesh region;
    CutBrushRegion(&region);
    FillAndLiftHoles(&region);
    // CutBrushRegion has overwritten the states with its own marks, so they are fetched again from
    // the blocked model, which no stroke alters.
    TransferVertexStates(m_pBlockedModel, m_pWorkingMesh, kSameVertex, -1, true);
    CObjTriMesh stroked(*m_pWorkingMesh);
    SetWorkingMesh(stroked);
}

void CCastBlockOutManualDlg::CutBrushRegion(CObjTriMesh* region)
{
    CObjTriMesh* mesh = m_pWorkingMesh;
    const float at[3] = {m_PickPoint.x, m_PickPoint.y, m_PickPoint.z};
    const float axis[3] = {m_PickPoint.nx, m_PickPoint.ny, m_PickPoint.nz};
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    float R[9], t[3];
    // Moves the pick point to the origin and the line of sight onto z, so the distance from the
    // axis depends on x and y alone.
    m_pMath->TransformFromDirections(at, origin, axis, up, R, t, false);
    for (CQNLPt& p : mesh->m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        float q[3];
        m_pMath->TransformPoint(P, q, R, t);
        // With radius 2.5 the limit is 6.25: a point at (2, 1) gives 5 and is in, one at (2, 2)
        // gives 8 and is out. Depth is not tested, so the far side of the model is marked too; the
        // flood fill leaves it out unless marked triangles connect it.
        p.state = q[0] * q[0] + q[1] * q[1] < m_fRadius * m_fRadius ? 1 : -1;
    }
    for (CQNLMeshTri& tri : mesh->m_Triangles) {
        bool in = true;
        for (int v : tri.v)
            in = in && mesh->m_Points[static_cast<size_t>(v)].state == 1;
        tri.flag = in ? 1 : -1;
    }
    std::vector<int> labels(mesh->m_Triangles.size(), -1);
    mesh->UpdateEdges();
    std::vector<CQNLMeshTri*> seeds;
    // Without a valid seed nothing is labelled, and the region stays empty.
    if (m_PickPoint.state >= 0 && m_PickPoint.state < mesh->GetNumTriangles())
        seeds.push_back(&mesh->m_Triangles[static_cast<size_t>(m_PickPoint.state)]);
    FloodFillMarkedTriangles(this, mesh, seeds, labels.data());
    // Triangles in the cylinder but not connected to the seed fall back to -1 here and are not
    // copied.
    for (size_t i = 0; i < labels.size(); ++i)
        mesh->m_Triangles[i].flag = labels[i];
    mesh->CopyUnmarkedTo(region);
}

void CCastBlockOutManualDlg::FillAndLiftHoles(CObjTriMesh* region)
{
    CObjTriMesh* mesh = m_pWorkingMesh;
    // The copy above took the triangles flagged 1, whereas the deletion below removes those
    // flagged -1, so the marks are swapped.
    for (CQNLMeshTri& tri : mesh->m_Triangles)
        tri.flag = tri.flag == 1 ? -1 : 1;
    mesh->DeleteMarkedTriangles();
    mesh->DropDerivedData();
    CQNLFillHole2 filler;
    filler.m_fRefineFactor = 1.0f;
    // This finds the holes of the whole model, not just the new one. A patch whose rays miss the
    // region gets peak 0 in LiftPatch and is left flat.
    const int holes = filler.FindHoles(mesh);
    for (int i = 0; i < holes; ++i)
        if (filler.FillHole(i, 0, 0) == 0)
            if (CObjTriMesh* patch = filler.GetHolePatch(i))
                LiftPatch(patch, region);
    // Merging comes last because LiftPatch moves the points of the separate patches.
    filler.MergeAllPatches();
    filler.ClearHoles();
}

void CCastBlockOutManualDlg::LiftPatch(CObjTriMesh* patch, CObjTriMesh* region)
{
    if (patch->m_Points.empty() || region->m_Triangles.empty())
        return;
    patch->CalcNormals();
    // The patch's mean normal, weighted by area.
    float N[3] = {0, 0, 0};
    for (const CQNLMeshTri& tri : patch->m_Triangles) {
        const CQNLPt &a = patch->m_Points[static_cast<size_t>(tri.v[0])], &b = patch->m_Points[static_cast<size_t>(tri.v[1])],
                     &c = patch->m_Points[static_cast<size_t>(tri.v[2])];
        // The cross product of two edges is twice the triangle's area long, so adding it
        // unnormalised gives the area weighting.
        const float u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, w[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        N[0] += u[1] * w[2] - u[2] * w[1];
        N[1] += u[2] * w[0] - u[0] * w[2];
        N[2] += u[0] * w[1] - u[1] * w[0];
    }
    m_pMath->Normalize(N[0], N[1], N[2]);
    region->CalcBoundingBox();
    region->BuildMeshGrid(region->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = region->GetMeshGrid();
    const size_t n = patch->m_Points.size();
    std::vector<float> h(n, 0.0f);
    // Starting below 0 lets the first vertex set top even if every height is 0.
    float peak = -1.0f;
    size_t top = 0;
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& p = patch->m_Points[i];
        // Vertices whose normal turns away from the mean normal are not measured and keep height
        // 0, as do those whose ray misses.
        if (p.nx * N[0] + p.ny * N[1] + p.nz * N[2] >= 0.0f && grid) {
            int triangle = -1;
            float hit[3];
            const float distance = grid->FirstHitOnRay(&p.x, N, triangle, hit);
            if (triangle >= 0)
                h[i] = distance;
        }
        if (h[i] > peak) {
            peak = h[i];
            top = i;
        }
    }
    m_pMonitor->LogFormat("PeekDist: %f\n", peak);
    if (peak < 0.05f)
        return;
    // A state other than -1 marks a vertex on the patch's rim.
    std::vector<size_t> rim;
    for (size_t i = 0; i < n; ++i)
        if (patch->m_Points[i].state != -1)
            rim.push_back(i);
    const CQNLPt peakPoint = patch->m_Points[top];
    for (size_t i = 0; i < n; ++i) {
        CQNLPt& p = patch->m_Points[i];
        float u = std::numeric_limits<float>::max();
        for (size_t r : rim)
            u = std::min(u, Distance(p, patch->m_Points[r]));
        const float s = Distance(p, peakPoint);
        // t runs from 0 at the peak to 1 at the rim. The rim test comes first, so a peak lying on
        // the rim counts as rim, and the division never meets u + s near 0.
        const float t = u < 0.001f ? 1.0f : s < 0.001f ? 0.0f : s / (u + s);
        // The cubic falls from 1 to 0 and is level at both ends. With peak 0.4, s = 1 and u = 3, t
        // is 0.25, the factor 0.84375 and the height 0.3375. A larger measured height wins, so the
        // patch does not sink below the region there.
        h[i] = std::max(h[i], (2.0f * t * t * t - 3.0f * t * t + 1.0f) * peak);
    }
    for (size_t i = 0; i < n; ++i) {
        CQNLPt& p = patch->m_Points[i];
        p.x += h[i] * p.nx;
        p.y += h[i] * p.ny;
        p.z += h[i] * p.nz;
    }
}

int CCastBlockOutManualDlg::RebuildFromNewVertices(CObjTriMesh* unedited, CObjTriMesh* edited, CObjTriMesh* out)
{
    const std::vector<CQNLPt> added = CollectUnmatchedVertices(unedited, edited, kMatch);
    const std::vector<CQNLPt> removed = CollectUnmatchedVertices(edited, unedited, kMatch);
    m_pMonitor->LogFormat("NewVertices: %d\nOrgVertices: %d\n", static_cast<int>(added.size()),
                          static_cast<int>(removed.size()));
    // For OnOK, -1 only means that the working mesh stays as the strokes left it.
    if (added.empty())
        return -1;
    std::vector<CQNLPt> addedOutside, addedInside, removedOutside, removedInside;
    // Each list is tested against the other mesh: added vertices against the old surface, removed
    // ones against the new.
    ClassifyByParity(added, unedited, addedOutside, addedInside);
    ClassifyByParity(removed, edited, removedOutside, removedInside);
    m_pMonitor->LogFormat("OuterNewVertices: %d\nOuterOrgVertices: %d\n", static_cast<int>(addedOutside.size()),
                          static_cast<int>(removedOutside.size()));
    if (removedOutside.empty() || addedOutside.empty())
        return -1;
    // The unedited mesh without the triangles at its removed vertices inside the edited one.
    for (CQNLPt& p : unedited->m_Points)
        p.state = 0;
    // Here p.state is still the vertex's index in the unedited mesh, as set by
    // CollectUnmatchedVertices.
    for (const CQNLPt& p : removedInside)
        unedited->m_Points[static_cast<size_t>(p.state)].state = 1;
    for (CQNLMeshTri& tri : unedited->m_Triangles) {
        bool touched = false;
        for (int v : tri.v)
            touched = touched || unedited->m_Points[static_cast<size_t>(v)].state == 1;
        // One removed corner is enough to drop a triangle, since CopyUnmarkedTo leaves out flag
        // -1.
        tri.flag = touched ? -1 : 0;
    }
    CObjTriMesh kept;
    unedited->CopyUnmarkedTo(&kept);
    kept.CalcBoundingBox();
    // The new outside vertices meshed onto it.
    CObjPtCloud samples;
    for (CQNLPt p : addedOutside) {
        // Clears the index the point still carries from the search.
        p.state = 0;
        samples.AddPoint(p);
    }
    samples.CalcBoundingBox();
    // The meshing length follows the sample spacing: 0.2 mm on average gives 0.5 mm.
    const float d = samples.GetAvgPointDistance();
    CObjTriMesh meshed;
    CObjPtCloud border;
    CQNLMeshingUC meshing;
    meshing.m_nProgressStart = 0;
    meshing.m_nProgressEnd = 100;
    if (meshing.Mesh(&kept, &samples, &border, 2.5f * d, 2.0943952f, &meshed) != 0)
        return -1;
    out->Clear();
    CQNLMeshFunc().RemoveSmallParts(&meshed, out, -1);
    out->DropDerivedData();
    CQNLFillHole().FillHoles(out, out, true, 10.0f, false);
    out->CalcBoundingBox();
    out->CalcNormals();
    // The states of the unedited copy were used up as marks above, so they come from the blocked
    // model.
    TransferVertexStates(m_pBlockedModel, out, kSameVertex, -1, true);
    out->m_bVertexColors = m_pBlockedModel->m_bVertexColors;
    return 0;
}

void CCastBlockOutManualDlg::OnOK()
{
    if (!m_pWorkingMesh) {
        CInteractionDlg::OnCancel();
        return;
    }
    bool stopped = false;
    {
        CQNLWaitCursor wait;
        SetStatus(200);
        CObjTriMesh rebuilt;
        // Rebuilding overwrites states and flags, so it gets a copy; after a stop m_Unedited is
        // intact for the next OK.
        CObjTriMesh unedited(m_Unedited);
        try {
            if (RebuildFromNewVertices(&unedited, m_pWorkingMesh, &rebuilt) == 0)
                SetWorkingMesh(rebuilt);
        } catch (const CCancelException&) {
            stopped = true;
        }
        // Reached after a stop as well, so the status and progress bar are reset either way.
        SetStatus(201);
        QnlProgress().SetProgress(0);
    }
    // ESC in the meshing: the dialog stays open with its edits; nothing is kept yet.
    if (stopped)
        return;
    if (m_pWorkingMesh->GetNumTriangles() < 3) {
        AfxMessageBox("The blocked model is empty: nothing is kept.", MB_OK | MB_ICONWARNING);
        return;
    }
    // The former blocked model goes into the undo step; the working copy takes its place.
    m_pDoc->m_Objects.UnlinkById(m_pBlockedModel->GetId());
    m_pDoc->m_Undo.StoreObject(m_pBlockedModel);
    m_pDoc->m_bOrderModified = true;
    m_pDoc->AutoSave();
    m_bAccepted = 1;
    // Any value but 0 makes OnLButtonDown ignore further strokes.
    m_nActive = -1;
    CInteractionDlg::OnOK();
}
