// Page 4 "Anatomic Freeforming": the region under the cursor (a cusp, a part or the whole
// crown, by the labels of "Outer Crown"), its drag with the weights of CCastCrownFreeform, and
// the snapshot history that "Undo" and "Redo" walk.
#include "app/view/CQNLView.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "casting/crowns/CCastCrownFreeform.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/QnlVirtualKeys.h"
#include "tools/curves/CurveToolView.h"

// Hovering and dragging share one state: PickSegment stores the cursor ray and hit point in
// m_PickOrigin, m_PickDir and m_PickPoint, and FreeformMouseMove keeps the segment it returns in
// m_nSegment. BeginFreeformDrag turns that segment into the records in m_DeformPoints, later mouse
// moves apply a displacement through them, and EndFreeformDrag rebuilds the grid and adds a
// snapshot. The geometry itself is left to CCastCrownFreeform; these methods choose the region
// mode, check for null and keep buttons, occlusion colours and views in step.
CCastCrownFreeform::Mode CCastTelCrownWizardDlg::CheckedRegionMode() const
{
    if (IsDlgButtonChecked(IDC_TCW_REGION_CUSPS))
        return CCastCrownFreeform::kCusps;
    return IsDlgButtonChecked(IDC_TCW_REGION_PARTS) ? CCastCrownFreeform::kParts : CCastCrownFreeform::kComplete;
}

// Returns -1 with no outer crown, no cursor ray or no triangle hit, which BeginFreeformDrag takes
// as nothing to drag. The pick members are overwritten as a side effect, so calling this during a
// drag would move the origin from which the displacement is measured.
int CCastTelCrownWizardDlg::PickSegment(int x, int y)
{
    if (!m_pOuterCrown || !QnlCursorRay(m_pView, x, y, m_PickOrigin, m_PickDir))
        return -1;
    if (!m_pOuterCrown->GetMeshGrid())
        m_pOuterCrown->UpdateMeshGrid(m_pOuterCrown->GetAverageEdgeLength());
    int triangle = -1;
    m_pOuterCrown->GetMeshGrid()->FirstHitOnRay(m_PickOrigin, m_PickDir, triangle, m_PickPoint);
    return triangle < 0 ? -1 : SegmentOfTriangle(triangle);
}

int CCastTelCrownWizardDlg::SegmentOfTriangle(int triangle)
{
    return m_pOuterCrown ? CCastCrownFreeform::SegmentOfTriangle(*m_pOuterCrown, triangle, CheckedRegionMode()) : -1;
}

void CCastTelCrownWizardDlg::ExtractRegionBorder(CObjPtCloud* border, int mask)
{
    if (m_pOuterCrown && border)
        CCastCrownFreeform::ExtractRegionBorder(*m_pOuterCrown, m_nSegment, mask, m_PickPoint, *border);
}

void CCastTelCrownWizardDlg::BuildDeformPointsCusps()
{
    if (m_pOuterCrown)
        CCastCrownFreeform::BuildCuspRecords(*m_pOuterCrown, m_nSegment, m_PickPoint, m_DeformPoints);
}

void CCastTelCrownWizardDlg::BuildDeformPointsParts()
{
    if (m_pOuterCrown)
        CCastCrownFreeform::BuildPartRecords(*m_pOuterCrown, m_nSegment, m_PickPoint, m_DeformPoints);
}

void CCastTelCrownWizardDlg::BuildDeformPointsComplete()
{
    if (m_pOuterCrown)
        CCastCrownFreeform::BuildCompleteRecords(*m_pOuterCrown, m_TelCrown.m_OffsetMarginCurve, m_DeformPoints);
}

float CCastTelCrownWizardDlg::CalcPartWeight(const CQNLPt& record, CObjPtCloud* border, float falloff)
{
    // The region radius rides on the border's first point (ExtractRegionBorder).
    const float radius = border && !border->m_Points.empty() ? border->m_Points[0].nz : 0.0f;
    return border ? CCastCrownFreeform::PartWeight(record, *border, falloff, m_PickPoint, radius) : 0.0f;
}

void CCastTelCrownWizardDlg::ApplyDeformation(const float* displacement)
{
    if (!m_pOuterCrown)
        return;
    CCastCrownFreeform::ApplyDeformation(*m_pOuterCrown, m_DeformPoints, displacement);
    if (!m_bLoading)
        InvalidateFrom(kFreeformLevel);
}

void CCastTelCrownWizardDlg::SelectFreeformRegion()
{
    // The records of the last drag must go first, since ApplyDeformation works on whatever
    // m_DeformPoints holds.
    m_DeformPoints.Clear();
    switch (CheckedRegionMode()) {
    case CCastCrownFreeform::kCusps: BuildDeformPointsCusps(); break;
    case CCastCrownFreeform::kComplete: BuildDeformPointsComplete(); break;
    default: BuildDeformPointsParts(); break;
    }
}

void CCastTelCrownWizardDlg::FreeformMouseMove(int x, int y, unsigned flags)
{
    if (m_bDeforming) {
        float p[3];
        m_pView->MakeCurrent();
        m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, p[0], p[1], p[2]);
        // The displacement runs from the ray origin stored by the last pick, not from the previous
        // mouse position, so each move passes the total: an origin x of 2 and a cursor x of 5 give
        // 3, and a following move to 6 gives 4.
        const float d[3] = {p[0] - m_PickOrigin[0], p[1] - m_PickOrigin[1], p[2] - m_PickOrigin[2]};
        ApplyDeformation(d);
        if (m_bOcclusionDisplay)
            CalcAntagonistDistances(m_pOuterCrown);
        UpdateViews();
        return;
    }
    // A button held without a drag leaves m_nSegment as it was. Otherwise each move picks again,
    // and the views are redrawn just when the segment changes.
    if (flags & (MK_LBUTTON | MK_RBUTTON))
        return;
    const int segment = PickSegment(x, y);
    if (segment != m_nSegment) {
        m_nSegment = segment;
        UpdateViews();
    }
}

void CCastTelCrownWizardDlg::BeginFreeformDrag(unsigned flags)
{
    if ((flags & MK_CONTROL) || m_bDeforming || m_nSegment < 0 || !m_pOuterCrown || !m_pView)
        return;
    m_bDeforming = true;
    m_nSavedMouseMode = m_pView->GetMouseMode();
    m_pView->SetMouseMode(1);
    SelectFreeformRegion();
}

void CCastTelCrownWizardDlg::EndFreeformDrag()
{
    if (!m_bDeforming)
        return;
    m_bDeforming = false;
    if (m_pView)
        m_pView->SetMouseMode(m_nSavedMouseMode);
    if (!m_pOuterCrown)
        return;
    m_pOuterCrown->CalcBoundingBox();
    // The grid still described the shape before the drag. It can wait until here because moves in
    // a drag return before PickSegment, but the next hover casts its ray into it.
    m_pOuterCrown->UpdateMeshGrid(m_pOuterCrown->GetAverageEdgeLength());
    CCastCrownFreeform::PushSnapshot(m_FreeformHistory, m_nHistoryPos, *m_pOuterCrown);
    EnableDlgItem(IDC_TCW_UNDO, true);
    EnableDlgItem(IDC_TCW_REDO, false);
}

// Common ending of OnUndo and OnRedo, run after a successful step through the history. Both
// buttons are set afresh from the position, since a step can open one direction and exhaust the
// other.
void CCastTelCrownWizardDlg::HistoryStepped()
{
    EnableDlgItem(IDC_TCW_UNDO, CCastCrownFreeform::CanStepBack(m_FreeformHistory, m_nHistoryPos));
    EnableDlgItem(IDC_TCW_REDO, CCastCrownFreeform::CanStepForward(m_FreeformHistory, m_nHistoryPos));
    if (!m_bLoading)
        InvalidateFrom(kFreeformLevel);
    if (m_bOcclusionDisplay)
        CalcAntagonistDistances(m_pOuterCrown);
    UpdateViews();
}

void CCastTelCrownWizardDlg::OnUndo()
{
    if (m_pOuterCrown && CCastCrownFreeform::StepBack(m_FreeformHistory, m_nHistoryPos, *m_pOuterCrown))
        HistoryStepped();
}

void CCastTelCrownWizardDlg::OnRedo()
{
    if (m_pOuterCrown && CCastCrownFreeform::StepForward(m_FreeformHistory, m_nHistoryPos, *m_pOuterCrown))
        HistoryStepped();
}

void CCastTelCrownWizardDlg::KeepLabelledTriangles(CObjTriMesh* source, CObjTriMesh* destination)
{
    if (source && destination)
        CCastCrownFreeform::KeepLabelledTriangles(*source, *destination);
}
