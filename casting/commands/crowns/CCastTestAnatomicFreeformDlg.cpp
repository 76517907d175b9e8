/*
 * Runs a hover, drag and snapshot cycle on a working copy of a crown mesh. Moving the mouse picks
 * a region and keeps the ray's start and hit point; pressing the left button turns these into a
 * list of weighted vertices; further moves deform the mesh from that list, and the release stores
 * a snapshot. The mesh work lies in CCastCrownFreeform, the state between calls in the dialog.
 * OnInitDialog opens an undo step that PostNcDestroy takes back unless OnOK has set m_bAccepted.
 */
#include "casting/commands/crowns/CCastTestAnatomicFreeformDlg.h"

#include <GL/gl.h>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/crowns/CCastTelCrown.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"

CCastTestAnatomicFreeformDlg::CCastTestAnatomicFreeformDlg() : CInteractionDlg(595)
{
    OnClicked(IDC_FREEFORM_BACK, [this] { OnStepBack(); });
    OnClicked(IDC_FREEFORM_FORWARD, [this] { OnStepForward(); });
}

CCastTestAnatomicFreeformDlg::~CCastTestAnatomicFreeformDlg() = default;

bool CCastTestAnatomicFreeformDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    CheckRadioButton(IDC_FREEFORM_CUSPS, IDC_FREEFORM_PARTS, IDC_FREEFORM_CUSPS);
    auto* crown = m_pDoc ? dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("Anatomic Crown")) : nullptr;
    if (crown) {
        // The step begins before the copy replaces the crown, so that PostNcDestroy can bring the
        // crown back with one Undo. Without a crown no step is begun and m_pCrown stays null,
        // which the handlers test before they work.
        m_pDoc->m_Undo.Begin("Anatomic Freeforming");
        m_pCrown = new CObjTriMesh(*crown);
        m_pDoc->AddObject(crown, m_pCrown, 0);
        m_pCrown->SetGroupName("Freeformed");
        m_pCrown->UpdateMeshGrid(m_pCrown->GetAverageEdgeLength());
        for (const CQNLPt& p : m_pCrown->m_Points)
            if (p.state == 1)
                m_FixedCloud.AddPoint(p);
        m_FixedCloud.CalcBoundingBox();
        // Hidden as a document object because DrawOverlay paints the crown itself, with the
        // hovered region lighter; PostNcDestroy shows it again.
        m_pCrown->SetVisible(0);
        m_History.push_back(*m_pCrown);
        // The index counts from one: the step on display is m_History[m_nHistoryIndex - 1]. Index
        // 1 is entry 0, the crown before any drag, and OnOK restores by the same rule.
        m_nHistoryIndex = 1;
    }
    m_bActive = true;
    EnableDlgItem(IDC_FREEFORM_BACK, false);
    EnableDlgItem(IDC_FREEFORM_FORWARD, false);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

// ---- Regions -------------------------------------------------------------------------------------

CCastCrownFreeform::Mode CCastTestAnatomicFreeformDlg::CheckedMode() const
{
    if (IsDlgButtonChecked(IDC_FREEFORM_CUSPS))
        return CCastCrownFreeform::kCusps;
    return IsDlgButtonChecked(IDC_FREEFORM_PARTS) ? CCastCrownFreeform::kParts : CCastCrownFreeform::kComplete;
}

int CCastTestAnatomicFreeformDlg::ClassifyTriangle(int triangle) const
{
    return m_pCrown ? CCastCrownFreeform::SegmentOfTriangle(*m_pCrown, triangle, CheckedMode()) : -1;
}

void CCastTestAnatomicFreeformDlg::UnprojectAt(int x, int y, float* p) const
{
    m_pView->MakeCurrent();
    // The fixed depth of 0.1 puts the points of one view on a common plane, so the difference of
    // two of them follows the cursor sideways and not in depth.
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, p[0], p[1], p[2]);
}

int CCastTestAnatomicFreeformDlg::PickRegion(int x, int y)
{
    if (!m_pView || !m_pCrown)
        return -1;
    float v[3];
    m_pView->m_OpenGLFunc.GetViewDirection(v);
    for (int k = 0; k < 3; ++k)
        m_RayDir[k] = -v[k];
    UnprojectAt(x, y, m_NearPoint);
    m_pCrown->UpdateMeshGrid(m_pCrown->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = m_pCrown->GetMeshGrid();
    // Stays -1 when there is no grid or the ray misses, and the region is then -1 too; m_HitPoint
    // has a meaning for the drag lists after a hit.
    int triangle = -1;
    if (grid)
        grid->FirstHitOnRay(m_NearPoint, m_RayDir, triangle, m_HitPoint);
    return triangle < 0 ? -1 : ClassifyTriangle(triangle);
}

float CCastTestAnatomicFreeformDlg::ExtractRegionBorder(CObjPtCloud& border, int mask) const
{
    return CCastCrownFreeform::ExtractRegionBorder(*m_pCrown, m_nRegion, mask, m_HitPoint, border);
}

// ---- Drag lists --------------------------------------------------------------------------------

void CCastTestAnatomicFreeformDlg::BuildCuspDragList()
{
    CCastCrownFreeform::BuildCuspRecords(*m_pCrown, m_nRegion, m_HitPoint, m_DragList);
}

void CCastTestAnatomicFreeformDlg::BuildCompleteDragList()
{
    CCastCrownFreeform::BuildCompleteRecords(*m_pCrown, m_FixedCloud, m_DragList);
}

void CCastTestAnatomicFreeformDlg::BuildPartDragList()
{
    CCastCrownFreeform::BuildPartRecords(*m_pCrown, m_nRegion, m_HitPoint, m_DragList);
}

void CCastTestAnatomicFreeformDlg::ApplyDrag(const float* displacement)
{
    CCastCrownFreeform::ApplyDeformation(*m_pCrown, m_DragList, displacement);
}

// ---- Mouse -------------------------------------------------------------------------------------------

void CCastTestAnatomicFreeformDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (!m_bActive || !m_pCrown || !m_pView)
        return;
    if (m_bDragging) {
        float p[3];
        UnprojectAt(x, y, p);
        // Measured from the near point of the last hover pick, which stays put during a drag
        // because PickRegion is not called. It is the whole way so far, not the step since the
        // last move: from x = 2.0, cursor points at 2.5 and 3.0 give 0.5 and then 1.0, each
        // applied to the stored positions, so nothing adds up twice.
        const float d[3] = {p[0] - m_NearPoint[0], p[1] - m_NearPoint[1], p[2] - m_NearPoint[2]};
        ApplyDrag(d);
        m_pView->Redraw();
        return;
    }
    if (flags & (MK_LBUTTON | MK_RBUTTON))
        return;
    const int region = PickRegion(x, y);
    if (region != m_nRegion) {
        m_nRegion = region;
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
    }
}

void CCastTestAnatomicFreeformDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    // Region 0 must pass, since it stands for the whole crown in "Complete"; -1 means that the
    // last pick found no region to drag.
    if ((flags & MK_CONTROL) || m_bDragging || m_nRegion < 0 || !m_pCrown || !m_pView)
        return;
    m_bDragging = true;
    m_nSavedMouseMode = m_pView->GetMouseMode();
    m_pView->SetMouseMode(1);
    // Records of the previous drag hold positions from before it, which ApplyDrag would otherwise
    // use again.
    m_DragList.Clear();
    if (IsDlgButtonChecked(IDC_FREEFORM_CUSPS))
        BuildCuspDragList();
    else if (IsDlgButtonChecked(IDC_FREEFORM_COMPLETE))
        BuildCompleteDragList();
    else
        BuildPartDragList();
}

void CCastTestAnatomicFreeformDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    // A release that ends no drag must neither restore the saved mouse mode nor add a history
    // step.
    if (!m_bDragging)
        return;
    m_bDragging = false;
    if (m_pView)
        m_pView->SetMouseMode(m_nSavedMouseMode);
    m_pCrown->CalcBoundingBox();
    m_pCrown->UpdateMeshGrid(m_pCrown->GetAverageEdgeLength());
    CCastCrownFreeform::PushSnapshot(m_History, m_nHistoryIndex, *m_pCrown);
    EnableDlgItem(IDC_FREEFORM_BACK, true);
    EnableDlgItem(IDC_FREEFORM_FORWARD, false);
}

// ---- History -------------------------------------------------------------------------------------

void CCastTestAnatomicFreeformDlg::OnStepBack()
{
    if (!m_pCrown || !CCastCrownFreeform::StepBack(m_History, m_nHistoryIndex, *m_pCrown))
        return;
    EnableDlgItem(IDC_FREEFORM_BACK, CCastCrownFreeform::CanStepBack(m_History, m_nHistoryIndex));
    EnableDlgItem(IDC_FREEFORM_FORWARD, true);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastTestAnatomicFreeformDlg::OnStepForward()
{
    if (!m_pCrown || !CCastCrownFreeform::StepForward(m_History, m_nHistoryIndex, *m_pCrown))
        return;
    EnableDlgItem(IDC_FREEFORM_FORWARD, CCastCrownFreeform::CanStepForward(m_History, m_nHistoryIndex));
    EnableDlgItem(IDC_FREEFORM_BACK, true);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Drawing, OK, closing ------------------------------------------------------------------------

void CCastTestAnatomicFreeformDlg::DrawOverlay()
{
    if (!m_bActive || !m_pCrown)
        return;
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const int c = m_pCrown->GetColor();
    // The low byte is red: 0x0080FF gives red 1.0, green about 0.5 and blue 0. The light colour
    // adds 0.1 to red and green but not to blue, which shifts it towards yellow.
    const float base[3] = {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
    const float light[3] = {base[0] + 0.1f, base[1] + 0.1f, base[2]};
    if (m_nRegion > 0) {
        m_pCrown->DrawShadedTwoColours(m_nRegion, base, light);
    } else {
        const float* colour = m_nRegion == 0 ? light : base;
        glColor3f(colour[0], colour[1], colour[2]);
        m_pCrown->Draw(1, 0);
    }
    glDisable(GL_COLOR_MATERIAL);
}

void CCastTestAnatomicFreeformDlg::OnOK()
{
    if (!m_pCrown || !m_pDoc)
        return;
    auto* wall = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("MinWallThickness"));
    // Stays -1 when the wall mesh is missing, so that case ends in the same message and restore as
    // a failed wall pass.
    int code = -1;
    if (wall) {
        CQNLWaitCursor wait;
        CCastTelCrown telCrown;
        CObjTriMesh wallCopy(*wall);
        code = telCrown.EnsureWallThickness(m_pCrown, &wallCopy);
    }
    if (code != 0) {
        AfxMessageBox(QnlLoadString(345), MB_OK);
        // The crown shows the current step again, not a half-finished wall pass.
        *m_pCrown = m_History[static_cast<size_t>(m_nHistoryIndex - 1)];
        m_pCrown->UpdateMeshGrid(m_pCrown->GetAverageEdgeLength());
        m_pDoc->UpdateAllViews(1);
        return;
    }
    m_bAccepted = true;
    DestroyWindow();
}

void CCastTestAnatomicFreeformDlg::PostNcDestroy()
{
    m_bActive = false;
    if (m_pCrown)
        m_pCrown->SetVisible(1);
    // m_pCrown is tested because without it OnInitDialog began no step, and Undo would then take
    // back some earlier command. The pointer is dropped since the undone working copy is no longer
    // the document's crown.
    if (!m_bAccepted && m_pDoc && m_pCrown) {
        m_pDoc->m_Undo.Undo();
        m_pDoc->m_Undo.Clear();
        m_pCrown = nullptr;
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}
