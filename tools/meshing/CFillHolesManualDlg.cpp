/*
 * Leads the user through filling one hole: optional bridges, then triangulation, refinement and
 * fairing, all computed by m_FillHole on its current patch. m_nStage is the stage on display (1
 * hole, 2 triangulated, 3 refined, 4 faired, 0 closing) and m_nFurthestStage the last one computed
 * or loaded. Each stage is copied into a snapshot, so stepping back and forward moves
 * m_pShownPatch without computing anything. The refinement and fairing handlers do not check the
 * stage themselves; the enabling of the buttons keeps their order.
 */
#include "tools/meshing/CFillHolesManualDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"
#include "tools/meshing/CRefineFactorDlg.h"

CFillHolesManualDlg::CFillHolesManualDlg() : CInteractionDlg(IDD)
{
    OnClicked(IDC_BRIDGE, [this] { OnBridge(); });
    OnClicked(IDC_TRIANGULATE, [this] { OnMATriangulation(); });
    OnClicked(IDC_REFINE, [this] { OnRefinement(); });
    OnClicked(IDC_FAIR, [this] { OnFairing(); });
    OnClicked(IDC_BACK, [this] { OnStepBack(); });
    OnClicked(IDC_FORWARD, [this] { OnStepForward(); });
    OnClicked(IDC_SAVE_LOAD, [this] { OnSaveLoadPatch(); });
}

// The patch in the making belongs to the window, whichever way the window ends (OK, Cancel, or
// destroyed with the other tool windows).
CFillHolesManualDlg::~CFillHolesManualDlg()
{
    m_FillHole.DeleteCurrentPatch();
}

CObjTriMesh* CFillHolesManualDlg::Mesh() const
{
    return m_Meshes.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Meshes.front());
}

CObjPtCloud* CFillHolesManualDlg::Hole() const
{
    return m_Boundaries.empty() ? nullptr : dynamic_cast<CObjPtCloud*>(m_Boundaries.front());
}

void CFillHolesManualDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CFillHolesManualDlg::Status(const char* text)
{
    if (m_pApp)
        m_pApp->SetStatusText(text, 0);
}

bool CFillHolesManualDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // These steps need a patch, so their buttons wait until a stage that allows them is reached.
    for (int id : {IDC_FAIR, IDC_REFINE, IDC_FORWARD, IDC_BACK})
        EnableDlgItem(id, false);
    // Picks have to land on the boundaries, so these become the tool's objects; the mesh is
    // reached through m_Meshes.
    m_Objects = m_Boundaries;
    m_pTriangulated = std::make_unique<CObjTriMesh>();
    m_pRefined = std::make_unique<CObjTriMesh>();
    m_pFaired = std::make_unique<CObjTriMesh>();
    m_nStage = 1;
    if (CObjTriMesh* mesh = Mesh()) {
        // Saved before the wireframe mode replaces it; OnOK and PostNcDestroy put it back.
        m_nSavedDisplayMode = mesh->GetDisplayMode();
        mesh->SetDisplayMode(CQNLObject::kFlatWireframe);
    }
    m_FillHole.SetContext(Hole(), Mesh());
    UpdateViews();
    return true;
}

void CFillHolesManualDlg::OnBridge()
{
    // Picking starts here and not when the window opens. The button is then disabled, as the mode
    // lasts until OnMATriangulation ends it.
    m_nInteractionKind = 1;
    if (m_pView)
        m_pView->SetInteractionState(CQNLView::kStatePicking);
    EnableDlgItem(IDC_BRIDGE, false);
}

int CFillHolesManualDlg::IndexOf(const CQNLPt* p) const
{
    const CObjPtCloud* hole = Hole();
    // Valid only for a pointer into the hole's own m_Points. The bridge points are kept as such
    // pointers, so that vector must not be reallocated while they are in use.
    return hole && !hole->m_Points.empty() ? static_cast<int>(p - hole->m_Points.data()) : -1;
}

void CFillHolesManualDlg::Refuse(const std::string& message)
{
    // Drops the second end, which OnPick has just added. The first end stays, so the user can pick
    // another partner for it.
    m_BridgePoints.pop_back();
    AfxMessageBox(message, MB_OK);
    UpdateViews();
}

void CFillHolesManualDlg::OnPick(CQNLObject* object, int index, int, float*, unsigned)
{
    CObjPtCloud* hole = Hole();
    // Bridges join points of the hole itself; a pick on another boundary is ignored.
    if (!hole || object != hole || index < 0 || index >= hole->GetNumPoints() || m_nStage != 1)
        return;
    const CQNLPt* p = &hole->m_Points[index];
    // Even entries start a bridge and odd ones finish it, so an odd count means that one bridge is
    // still open.
    const size_t k = m_BridgePoints.size();
    // Picking the open start point again takes it back. This must precede the duplicate test,
    // which would otherwise refuse it as already used.
    if (k % 2 == 1 && m_BridgePoints.back() == p) {
        m_BridgePoints.pop_back();
        UpdateViews();
        return;
    }
    // Only ends of finished bridges can match here, since the open start has been dealt with
    // above.
    if (std::find(m_BridgePoints.begin(), m_BridgePoints.end(), p) != m_BridgePoints.end()) {
        AfxMessageBox(StrFormat("Point already used!  %d", index), MB_OK);
        UpdateViews();
        return;
    }
    m_BridgePoints.push_back(p);
    // A first end alone has nothing to be checked against yet.
    if ((k + 1) % 2 == 1) {
        UpdateViews();
        return;
    }
    const CQNLPt* q = m_BridgePoints[k - 1];
    // The boundary is closed, so the index difference alone misses neighbours across its end. With
    // n = 10, points 9 and 1 differ by 8 but are two steps apart and are refused; 9 and 2 are
    // three steps apart and pass.
    const int i = index, j = IndexOf(q), n = hole->GetNumPoints();
    // Closer than 3 positions along the closed boundary.
    const bool tooClose = std::abs(i - j) < 3 || (i == n - 2 && j < 1) || (i == n - 1 && j < 2) ||
        (j == n - 2 && i < 1) || (j == n - 1 && i < 2);
    if (tooClose) {
        Refuse("Too close, please try again!");
        return;
    }
    // The first bridge (k + 1 = 2) skips this test; from the second one on (k + 1 = 4) a span of
    // -1 refuses the pair.
    if (k + 1 > 2 && m_FillHole.BoundarySpan(p, q) == -1) {
        Refuse("Bridge invalid, please try again!");
        return;
    }
    // Must come before BuildBridgeMesh, which takes the newest triangles from m_FillHole's list.
    m_FillHole.AddBridge(p, q);
    BuildBridgeMesh();
    UpdateViews();
}

void CFillHolesManualDlg::BuildBridgeMesh()
{
    const std::vector<const CQNLPt*>& corners = m_FillHole.GetBridgeTriangles();
    // The list holds three corners per triangle and a preview needs two triangles, so fewer than
    // six entries give none.
    if (corners.size() < 6)
        return;
    const CQNLPt* const* last = corners.data() + corners.size() - 6;
    auto mesh = std::make_unique<CObjTriMesh>();
    for (int c = 0; c < 3; ++c)
        mesh->AddPoint(*last[c]);
    CQNLMeshTri first, second;
    first.v[0] = 0, first.v[1] = 1, first.v[2] = 2;
    for (int c = 0; c < 3; ++c) {
        const CQNLPt* corner = last[3 + c];
        int at = -1;
        // Corners are matched by their state value, so that both triangles share points. If the
        // first has states 4, 5, 9 and the second 5, 12, 9, the second gets the indices 1, 3, 2
        // and the mesh has four points. Only the first triangle's three points are searched.
        for (int m = 0; m < 3 && at < 0; ++m)
            if (mesh->m_Points[m].state == corner->state)
                at = m;
        if (at < 0) {
            at = static_cast<int>(mesh->m_Points.size());
            mesh->AddPoint(*corner);
        }
        second.v[c] = at;
    }
    mesh->AddTriangle(first);
    mesh->AddTriangle(second);
    // CalcTriangleNormal takes a triangle's index, so the triangles must already be in the mesh.
    for (int t = 0; t < 2; ++t) {
        float normal[3];
        mesh->CalcTriangleNormal(t, normal);
        mesh->m_Triangles[t].nx = normal[0], mesh->m_Triangles[t].ny = normal[1], mesh->m_Triangles[t].nz = normal[2];
    }
    mesh->CalcBoundingBox();
    m_BridgeMeshes.push_back(std::move(mesh));
}

void CFillHolesManualDlg::Reached(int stage, std::unique_ptr<CObjTriMesh>& snapshot, int timer, const char* label)
{
    if (m_pMonitor) {
        m_pMonitor->Log("\n");
        m_pMonitor->LogElapsed(timer, label);
        m_pMonitor->Log("\n");
    }
    // The snapshot is a deep enough record to step back to only because it is assigned here,
    // before a later step changes the current patch. It must already be allocated, which
    // OnInitDialog does.
    if (CObjTriMesh* patch = m_FillHole.GetCurrentPatch())
        *snapshot = *patch;
    m_pShownPatch = m_FillHole.GetCurrentPatch();
    // A fresh result is both the stage shown and the furthest one; only stepping makes the two
    // differ.
    m_nStage = m_nFurthestStage = stage;
    UpdateViews();
    Status("Ready");
}

void CFillHolesManualDlg::OnMATriangulation()
{
    CQNLWaitCursor wait;
    // Ends the picking that OnBridge may have started.
    if (m_pView)
        m_pView->EndInteractionState(true);
    Status("Triangulating hole...");
    const int timer = m_pMonitor ? m_pMonitor->StartTimer() : 0;
    const int result =
        m_BridgePoints.size() > 1 ? m_FillHole.TriangulateHoleStage2() : m_FillHole.TriangulateHole(Hole(), Mesh());
    if (result != 0) {
        Status("Ready");
        UpdateViews();
        AfxMessageBox("Triangulating failed!", MB_OK);
        return;
    }
    Reached(2, m_pTriangulated, timer, "Triangulation finished");
    EnableDlgItem(IDC_TRIANGULATE, false);
    EnableDlgItem(IDC_BRIDGE, false);
    EnableDlgItem(IDC_REFINE, true);
    EnableDlgItem(IDC_BACK, true);
}

void CFillHolesManualDlg::OnRefinement()
{
    CRefineFactorDlg factor;
    // Asked before the timer starts, so the logged time leaves out the user's input. Cancelling
    // changes nothing.
    if (factor.DoModal() != IDOK)
        return;
    CQNLWaitCursor wait;
    Status("Refining...");
    const int timer = m_pMonitor ? m_pMonitor->StartTimer() : 0;
    if (m_FillHole.RefinePatch(factor.m_fFactor) != 0) {
        Status("Ready");
        UpdateViews();
        AfxMessageBox("Refining failed!", MB_OK);
        return;
    }
    Reached(3, m_pRefined, timer, "Refinement finished");
    EnableDlgItem(IDC_FAIR, true);
    EnableDlgItem(IDC_BACK, true);
    EnableDlgItem(IDC_REFINE, false);
}

void CFillHolesManualDlg::OnFairing()
{
    CQNLWaitCursor wait;
    Status("Fairing...");
    const int timer = m_pMonitor ? m_pMonitor->StartTimer() : 0;
    // On failure the stage, the snapshots and the buttons stay as they were, so the user can try
    // again or step back.
    if (m_FillHole.FairPatch() != 0) {
        Status("Ready");
        UpdateViews();
        AfxMessageBox("Fairing failed!", MB_OK);
        return;
    }
    Reached(4, m_pFaired, timer, "Fairing finished");
    EnableDlgItem(IDC_FAIR, false);
    // TakeLoadedPatch sets up only stages 2 and 3, and the button closes once the patch is faired.
    EnableDlgItem(IDC_SAVE_LOAD, false);
    EnableDlgItem(IDC_BACK, true);
}

void CFillHolesManualDlg::OnStepBack()
{
    if (m_nStage <= 1)
        return;
    EnableDlgItem(IDC_FORWARD, true);
    --m_nStage;
    // m_pShownPatch may keep its old value here, because DrawOverlay shows a patch only from stage
    // 2 on.
    if (m_nStage == 1) {
        EnableDlgItem(IDC_REFINE, false);
        EnableDlgItem(IDC_BACK, false);
    } else if (m_nStage == 2) {
        m_pShownPatch = m_pTriangulated.get();
        EnableDlgItem(IDC_FAIR, false);
        // A loaded patch brings no earlier stages with it, so stepping back ends at the stage it
        // was loaded in.
        if (m_nLoadedStage == 2)
            EnableDlgItem(IDC_BACK, false);
    } else if (m_nStage == 3) {
        m_pShownPatch = m_pRefined.get();
        if (m_nLoadedStage == 3)
            EnableDlgItem(IDC_BACK, false);
    }
    UpdateViews();
}

void CFillHolesManualDlg::OnStepForward()
{
    if (m_nStage >= 4)
        return;
    EnableDlgItem(IDC_BACK, true);
    ++m_nStage;
    if (m_nStage == 2) {
        m_pShownPatch = m_pTriangulated.get();
        // The next computing step is offered only at the furthest stage, because m_FillHole works
        // on its current patch and not on the snapshot shown. With a refined patch, stage 2
        // therefore does not offer refinement again.
        if (m_nFurthestStage == 2) {
            EnableDlgItem(IDC_REFINE, true);
            EnableDlgItem(IDC_FORWARD, false);
        }
    } else if (m_nStage == 3) {
        m_pShownPatch = m_pRefined.get();
        if (m_nFurthestStage == 3) {
            EnableDlgItem(IDC_FAIR, true);
            EnableDlgItem(IDC_FORWARD, false);
        }
    } else if (m_nStage == 4) {
        m_pShownPatch = m_pFaired.get();
        EnableDlgItem(IDC_FORWARD, false);
    }
    UpdateViews();
}

void CFillHolesManualDlg::OnSaveLoadPatch()
{
    CQNLWaitCursor wait;
    // A file that cannot be written or read is reported; a cancelled file dialog is not.
    const char* failure = nullptr;
    // One button serves both ways: from stage 2 on it saves, at stage 1 it loads.
    if (m_nStage >= 2) {
        Status("Saving Patch...");
        // The stage passed is the furthest one, to match the current patch even while an earlier
        // snapshot is shown.
        if (m_FillHole.SavePatch(m_nFurthestStage) == -2)
            failure = "The patch file could not be written!";
    } else {
        Status("Loading Patch...");
        int stage = 0;
        // A step back to the hole keeps the patch made before; a loaded patch replaces it.
        CObjTriMesh* replaced = m_FillHole.GetCurrentPatch();
        const int result = m_FillHole.LoadPatch(stage);
        if (result == 0) {
            // Deletes the old patch only if loading has put another object in its place; otherwise
            // the patch in use would be freed.
            if (replaced != m_FillHole.GetCurrentPatch())
                delete replaced;
            TakeLoadedPatch(stage);
        }
        else if (result == -2)
            failure = "The patch file is damaged or belongs to another hole and was not loaded!";
    }
    Status("Ready");
    UpdateViews();
    if (failure)
        AfxMessageBox(failure, MB_OK);
}

void CFillHolesManualDlg::TakeLoadedPatch(int stage)
{
    m_nStage = stage;
    m_pShownPatch = m_FillHole.GetCurrentPatch();
    if (stage != 2 && stage != 3)
        return;
    m_nFurthestStage = m_nLoadedStage = stage;
    *(stage == 2 ? m_pTriangulated : m_pRefined) = *m_FillHole.GetCurrentPatch();
    // The loaded patch takes the place of bridging and triangulation, and no earlier snapshot
    // belongs to it.
    for (int id : {IDC_TRIANGULATE, IDC_BACK, IDC_BRIDGE})
        EnableDlgItem(id, false);
    EnableDlgItem(stage == 2 ? IDC_REFINE : IDC_FAIR, true);
    if (stage == 3)
        EnableDlgItem(IDC_REFINE, false);
}

void CFillHolesManualDlg::DropWork()
{
    // Cleared first, as it may point to one of the snapshots freed below.
    m_pShownPatch = nullptr;
    m_pTriangulated.reset();
    m_pRefined.reset();
    m_pFaired.reset();
    m_BridgeMeshes.clear();
}

void CFillHolesManualDlg::OnOK()
{
    CQNLWaitCursor wait;
    CObjTriMesh* mesh = Mesh();
    // With no patch, or after stepping back to stage 1, OK closes the window without changing the
    // document.
    if (mesh && m_pDoc && m_nStage >= 2 && m_FillHole.GetCurrentPatch()) {
        // The patch is merged into this copy, so the original mesh keeps its triangles for the
        // undo step.
        auto* result = new CObjTriMesh(*mesh);
        mesh->SetVisible(1);
        // The mesh goes into the undo step with its own display mode, which the result takes.
        mesh->SetDisplayMode(m_nSavedDisplayMode);
        // Opened before AddObject, so that the exchange of the meshes falls into this step.
        m_pDoc->m_Undo.Begin("Fill Hole");
        const int timer = m_pMonitor ? m_pMonitor->StartTimer() : 0;
        Status("Finalizing Patch...");
        // The last computed patch, whatever stage is shown.
        m_FillHole.MergePatchIntoCopy(result);
        m_pDoc->AddObject(mesh, result, 0);
        result->SetGroupName("Filled");
        if (m_pMonitor)
            m_pMonitor->LogElapsed(timer, "Patch integration finished");
    }
    DropWork();
    Status("Ready");
    if (m_nFurthestStage >= 2)
        m_FillHole.DeleteCurrentPatch();
    // Comes last, because PostNcDestroy runs as part of it and the members should not be used
    // afterwards.
    DestroyWindow();
}

void CFillHolesManualDlg::OnCancel()
{
    // The snapshots go here; the current patch belongs to m_FillHole and is deleted separately.
    DropWork();
    if (m_nStage >= 2 || m_nFurthestStage >= 2)
        m_FillHole.DeleteCurrentPatch();
    DestroyWindow();
}

void CFillHolesManualDlg::PostNcDestroy()
{
    // Runs however the window ends, so the mesh also gets its display mode back when neither OK
    // nor Cancel was used.
    if (CObjTriMesh* mesh = Mesh()) {
        mesh->SetVisible(1);
        mesh->SetDisplayMode(m_nSavedDisplayMode);
    }
    // Stage 0 makes DrawOverlay return at once, so the repaint below removes the tool's drawing.
    m_nStage = 0;
    UpdateViews();
    CInteractionDlg::PostNcDestroy();
}

void CFillHolesManualDlg::DrawOverlay()
{
    CObjTriMesh* mesh = Mesh();
    if (m_nStage == 0 || !mesh)
        return;
    // Bridge ends and previews belong to stage 1 only; later the patch itself covers the hole.
    if (m_nStage == 1) {
        for (const CQNLPt* p : m_BridgePoints) {
            const float at[3] = {p->x, p->y, p->z};
            QnlDrawToolPoint(at, 5);
        }
        QnlSetDrawColorRef(mesh->GetColor());
        for (const auto& bridge : m_BridgeMeshes)
            bridge->Draw(1, 0);
    }
    if (CObjPtCloud* hole = Hole()) {
        glColor3f(1.0f, 0.1f, 0.7f);
        hole->Draw(1, 0);
    }
    QnlSetDrawColor(0.0f, 1.0f, 0.0f);
    if (m_nStage >= 2 && m_pShownPatch) {
        m_pShownPatch->SetDisplayMode(CQNLObject::kFlatWireframe);
        m_pShownPatch->Draw(1, 0);
    }
}
