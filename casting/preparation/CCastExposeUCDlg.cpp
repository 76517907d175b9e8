/*
 * Erases block-out material by running a spherical eraser through a voxel copy of the blocked
 * model. OnInitDialog scans both models into volumes and puts their remeshed surfaces into the
 * document in place of the former ones. Hovering keeps m_PickPoint up to date, and pressing SHIFT
 * with the left button makes that point the start of a stroke, whose later moves stamp the volume.
 * Releasing the button refreshes the mesh used for picking, and OnOK meshes the volume once more
 * for the final result.
 */
#include "casting/preparation/CCastExposeUCDlg.h"

#include <algorithm>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// MK_SHIFT of the mouse messages.
constexpr unsigned kShift = 4;

// Each box grown to hold the other.
void ShareBoundingBox(CObjTriMesh* a, CObjTriMesh* b)
{
    // The six values are min and max pairs per axis. With x ranges 0..10 and -2..8, both meshes
    // end up with -2..10.
    float A[6], B[6];
    a->CalcBoundingBox();
    b->CalcBoundingBox();
    a->GetBoundingBox(A[0], A[1], A[2], A[3], A[4], A[5]);
    b->GetBoundingBox(B[0], B[1], B[2], B[3], B[4], B[5]);
    const float box[6] = {std::min(A[0], B[0]), std::max(A[1], B[1]), std::min(A[2], B[2]),
                          std::max(A[3], B[3]), std::min(A[4], B[4]), std::max(A[5], B[5])};
    a->SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    b->SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
}

} // namespace

CCastExposeUCDlg::CCastExposeUCDlg() : CQNLMeshModellingDlg(IDD)
{
    m_nOperation = kRemoveMaterial;
    m_fDiscScale = 0.8f;
    // The volume the eraser must not cut into. It is a member of this same object, so the pointer
    // lives as long as the dialog.
    m_pProtectedVolume = &m_WorkVolume;
}

void CCastExposeUCDlg::RadiusLimits(float& lo, float& hi) const
{
    // With the 0.1983 mm voxel this gives 0.3966 mm to 9.915 mm.
    lo = 2.0f * kVoxel;
    hi = 50.0f * kVoxel;
}

void CCastExposeUCDlg::ChangeRadius(float delta)
{
    float lo, hi;
    RadiusLimits(lo, hi);
    // The radius is tested before the step, and a step back towards the range is let through even
    // from outside it.
    if ((m_fRadius < lo && delta < 0) || (m_fRadius > hi && delta > 0))
        return;
    CQNLMeshModellingDlg::ChangeRadius(delta);
    // Keeps the ratio OnInitDialog starts with: radius 2.5 gives depth 0.5.
    m_fDepth = m_fRadius / 5.0f;
    SetDlgItemText(IDC_MM_DEPTH, StrFormat("%3.2f", m_fDepth));
}

bool CCastExposeUCDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (!m_pDoc || !m_pWorkModel || !m_pBlockedModel)
        return true;
    CQNLWaitCursor wait;
    m_fRadius = 2.5f;
    m_fDepth = 0.5f;
    SetDlgItemText(IDC_MM_RADIUS, StrFormat("%3.2f", m_fRadius));
    SetDlgItemText(IDC_MM_DEPTH, StrFormat("%3.2f", m_fDepth));
    // The undo step must be open before AddObject replaces the two models, or they would not be
    // recorded in it.
    m_pDoc->m_Undo.Begin("Expose Undercuts");
    // Both former models go into the undo step; the new ones take their names and looks.
    m_pWorkingMesh = new CObjTriMesh;
    m_pRemeshedWork = new CObjTriMesh;
    m_pDoc->AddObject(m_pBlockedModel, m_pWorkingMesh, 0);
    m_pDoc->AddObject(m_pWorkModel, m_pRemeshedWork, 0);
    m_pRemeshedWork->SetVisible(m_pWorkModel->IsVisible());
    m_pWorkingMesh->SetGroupName("Modelled");
    m_pWorkingMesh->m_DisplayFlags = 5;
    m_pWorkingMesh->m_nScanId = 1;
    m_pBlockedModel->UpdateMeshGrid(m_pBlockedModel->GetAverageEdgeLength());
    m_pPickTarget = m_pBlockedModel;

    SetStatus(291);
    // Must precede both ScanConvert calls, so that the two volumes are built from the same box.
    ShareBoundingBox(m_pBlockedModel, m_pWorkModel);
    const int timer = m_pMonitor->StartTimer();
    m_Volume.ScanConvert(m_pBlockedModel, kVoxel);
    m_Volume.MeshDualMC(m_pWorkingMesh, true);
    m_WorkVolume.ScanConvert(m_pWorkModel, kVoxel);
    m_WorkVolume.MeshDualMC(m_pRemeshedWork, true);
    m_pWorkingMesh->m_bVertexColors = m_pBlockedModel->m_bVertexColors;
    m_pRemeshedWork->m_bVertexColors = m_pWorkModel->m_bVertexColors;
    m_pMonitor->LogElapsed(timer, "ScanConversion + meshing vol + org");
    // The remeshed working model takes the working model's states (0 off its surface), the
    // modelled mesh those of the remeshed working model on it, -1 on block-out material.
    CQNLExtMCGrid onWork;
    onWork.m_pReferenceMesh = m_pWorkModel;
    onWork.TransferVertexAttributes(m_pRemeshedWork, 0.05f, 0);
    // Needs the states transferred to the remeshed working model just above; swapping the two
    // transfers would hand on states not yet set.
    m_Volume.m_pReferenceMesh = m_pRemeshedWork;
    m_Volume.TransferVertexAttributes(m_pWorkingMesh, 0.002f);
    for (CObjTriMesh* mesh : {m_pWorkingMesh, m_pRemeshedWork}) {
        mesh->CalcBoundingBox();
        mesh->CalcNormals();
    }

    StartBrushTool();
    return true;
}

void CCastExposeUCDlg::OnMouseMove(int x, int y, unsigned flags)
{
    CQNLPt hit;
    float v[3];
    const int triangle = HoverHit(x, y, flags, kHoverSpacing, hit, v);
    if (triangle < 0)
        return;
    const float at[3] = {hit.x, hit.y, hit.z};
    float contact[3];
    ProjectOntoFittedPlane(at, contact);
    m_PickPoint.x = contact[0];
    m_PickPoint.y = contact[1];
    m_PickPoint.z = contact[2];
    m_PickPoint.nx = v[0];
    m_PickPoint.ny = v[1];
    m_PickPoint.nz = v[2];
    m_PickPoint.state = triangle;
    // The first point of a stroke only records a centre, so there is nothing new to draw.
    if (m_bStrokeActive && Stamp(contact, v) == 1)
        return;
    Redraw();
}

int CCastExposeUCDlg::Stamp(const float* p, const float* n)
{
    // State -1 marks a stroke without a centre yet. With radius 2.5 and depth 0.5 the shift is
    // 2.0, so the centre lies 2 mm from the contact point along n and the sphere reaches 0.5 mm
    // past it on the other side.
    if (m_PreviousOperationPoint.state < 0) {
        const float shift = m_fRadius - m_fDepth;
        m_PreviousOperationPoint.x = p[0] + shift * n[0];
        m_PreviousOperationPoint.y = p[1] + shift * n[1];
        m_PreviousOperationPoint.z = p[2] + shift * n[2];
        m_PreviousOperationPoint.state = 0;
        return 1;
    }
    return ApplyVolumeOperation(p, n);
}

void CCastExposeUCDlg::OnLButtonDown(int /*x*/, int /*y*/, unsigned flags)
{
    // A stroke needs a surface point from an earlier hover, SHIFT held, no stroke under way and a
    // dialog that is still active.
    if (m_PickPoint.state < 0 || !(flags & kShift) || m_bStrokeActive || m_nActive != 0)
        return;
    m_bStrokeActive = 1;
    if (m_pView) {
        m_nSavedMouseMode = m_pView->GetMouseMode();
        m_pView->SetMouseMode(CQNLView::kModeNothing);
    }
    // Forgets the last stroke's centre; otherwise the first stamp would sweep from there to the
    // new point.
    m_PreviousOperationPoint.state = -1;
    const float p[3] = {m_PickPoint.x, m_PickPoint.y, m_PickPoint.z};
    const float n[3] = {m_PickPoint.nx, m_PickPoint.ny, m_PickPoint.nz};
    Stamp(p, n);
}

void CCastExposeUCDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    if (m_bStrokeActive) {
        // Cleared before the OnMouseMove call below, so that the release itself does not stamp.
        m_bStrokeActive = 0;
        if (m_pView)
            m_pView->SetMouseMode(m_nSavedMouseMode);
        m_pWorkingMesh->CalcBoundingBox();
        // Hovering picks on a copy refreshed once per stroke, not on the mesh each stamp changes.
        RefreshPickMesh();
    }
    OnMouseMove(x, y, flags);
}

void CCastExposeUCDlg::OnOK()
{
    // Without a working mesh there is nothing to keep, so OK acts as a cancel.
    if (!m_pWorkingMesh) {
        CInteractionDlg::OnCancel();
        return;
    }
    {
        CQNLWaitCursor wait;
        CObjTriMesh meshed;
        m_Volume.MeshDualMC(&meshed, true);
        // Returns with the dialog still open and the document's mesh untouched, so the user can go
        // on or cancel.
        if (meshed.m_Triangles.empty()) {
            AfxMessageBox("The blocked model is empty: nothing is kept.", MB_OK | MB_ICONWARNING);
            return;
        }
        // The vertices of the new mesh carry no states yet, so the transfer done at the start is
        // repeated for them.
        m_Volume.m_pReferenceMesh = m_pRemeshedWork;
        m_Volume.TransferVertexAttributes(&meshed, 0.002f);
        // Swapping the contents keeps the mesh object that the document already holds.
        m_pWorkingMesh->Swap(&meshed);
        m_pWorkingMesh->CalcBoundingBox();
        m_pWorkingMesh->CalcNormals();
        m_pWorkingMesh->m_DisplayFlags = 1;
    }
    m_pDoc->m_bOrderModified = true;
    m_pDoc->AutoSave();
    m_bAccepted = 1;
    // Any value but 0 keeps OnLButtonDown from starting another stroke.
    m_nActive = -1;
    CInteractionDlg::OnOK();
}
