/*
 * Carries a construction dialog's preview element, undo step and occlusion display from opening to
 * closing. AddPreviewElement opens the step; then either UndoStep takes the preview away or
 * FinishElement keeps it and destroys the window, and PostNcDestroy settles the order-modified
 * flag by m_bFinished. The toggle, cycle and restore methods do nothing until SaveAntagonist has
 * found an antagonist. ElementChanged belongs after a rebuild of the mesh, so that the grid and
 * distances behind the label match the present triangles.
 */
#include "casting/commands/common/CCastConstructionDlg.h"

#include <cstdio>
#include <iterator>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/construction/CCastOcclusion.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "tools/curves/CurveToolView.h"

CCastConstructionDlg::CCastConstructionDlg(int templateId) : CInteractionDlg(templateId)
{
    // Taken before any preview is added, because PostNcDestroy writes this value back when the
    // dialog ends unfinished.
    if (m_pDoc)
        m_bOrderModifiedAtOpen = m_pDoc->m_bOrderModified;
}

CCastConstructionDlg::~CCastConstructionDlg() = default;

bool CCastConstructionDlg::FindRequestModel()
{
    const std::vector<CQNLObject*>& objects = GetObjects();
    m_pModel = objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(objects.front());
    // A first object that is not a mesh counts like no object, since the cast gives null for both,
    // and the document's model is tried next.
    if (!m_pModel && m_pDoc)
        m_pModel = dynamic_cast<CObjTriMesh*>(m_pDoc->FindModelObject(true));
    return m_pModel != nullptr;
}

CObjPtCloud* CCastConstructionDlg::FindRequestBorder(const char* name) const
{
    const std::vector<CQNLObject*>& objects = GetObjects();
    auto* border = objects.size() > 1 ? dynamic_cast<CObjPtCloud*>(objects[1]) : nullptr;
    if (!border && m_pDoc)
        border = dynamic_cast<CObjPtCloud*>(m_pDoc->m_Objects.FindByName(name, 0));
    return border;
}

CObjTriMesh* CCastConstructionDlg::AddPreviewElement(const std::string& title, const std::string& name, int colour,
                                                     CQNLObject* source, bool keepSource)
{
    if (!m_pDoc)
        return nullptr;
    auto* element = new CObjTriMesh;
    // The followers are noted before AddObject, because the edited object leaves the list there
    // and its place could no longer be read from GetNext. With the list A, E, B, C and E edited,
    // the ids of B and C are kept. The FindById test makes sure that source really is in this
    // document's list.
    m_FollowingIds.clear();
    if (source && !keepSource && m_pDoc->m_Objects.FindById(source->GetId()) == source)
        for (CQNLObject* o = source->GetNext(); o; o = o->GetNext())
            m_FollowingIds.push_back(o->GetId());
    m_pDoc->m_Undo.Begin(title);
    m_pDoc->AddObject(source, element, keepSource ? 1 : 0);
    if (!source)
        m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned>(element->GetId()));
    element->SetName(name);
    element->SetGroupName("CastConstIP");
    element->SetColor(colour);
    element->SetDisplayMode(CQNLObject::kTransparent);
    element->m_DisplayFlags = 0;
    m_pElement = element;
    m_bStepStarted = true;
    return element;
}

void CCastConstructionDlg::UndoStep()
{
    // FinishElement clears m_bStepStarted, so a finished element is not undone here, and a second
    // call does nothing.
    if (!m_bStepStarted || !m_pDoc)
        return;
    // Undo has to come before the reordering: it brings the edited element back at the end, as A,
    // B, C, E, and appending B and then C again gives A, E, B, C.
    m_pDoc->m_Undo.Undo();
    m_pDoc->m_Undo.Clear();
    m_bStepStarted = false;
    // The preview has left the document with the undo, so the pointer is cleared; the other
    // methods test it for null.
    m_pElement = nullptr;
    // The edited element came back last: the objects that followed it go behind it again.
    for (int id : m_FollowingIds)
        if (CQNLObject* o = m_pDoc->m_Objects.UnlinkById(id))
            m_pDoc->m_Objects.Append(o);
    m_FollowingIds.clear();
}

void CCastConstructionDlg::PostNcDestroy()
{
    // A dialog closed without finishing its element (Cancel, ESC, a refused OK) took its preview
    // away again: the order is as modified as it was when the dialog opened.
    if (m_pDoc && !m_bFinished)
        m_pDoc->m_bOrderModified = m_bOrderModifiedAtOpen;
    // Comes last because the dialog deletes itself in the base end, after which no member may be
    // touched.
    CInteractionDlg::PostNcDestroy();
}

void CCastConstructionDlg::BeginFinalizing()
{
    QnlUI().BeginWaitCursor();
    if (m_pView)
        m_pView->SetCursorKind(2);
    if (m_pApp)
        m_pApp->SetStatusText(CastConstructionTexts::kFinalizing, 0);
}

// Must be reached on failure as well: CCastCurveElementDlg::OnOK calls it before it looks at the
// result code, so that a message does not appear under the wait cursor.
void CCastConstructionDlg::EndFinalizing()
{
    if (m_pView)
        m_pView->SetCursorKind(0);
    QnlUI().EndWaitCursor();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(201), 0);
}

void CCastConstructionDlg::FinishElement(int colour)
{
    if (m_pElement) {
        m_pElement->SetGroupName("CastConst");
        m_pElement->SetColor(colour);
        m_pElement->m_DisplayFlags = 0;
        m_pElement->DropDerivedData();
        m_pElement->BuildReducedMesh(0.02f, false);
    }
    if (m_pDoc) {
        m_pDoc->SetModifiedFlag(true);
        m_pDoc->m_bOrderModified = true;
        m_pDoc->AutoSave();
    }
    // The element is finished: the step stays for Edit > Undo, but Cancel no longer applies.
    m_bStepStarted = false;
    // Set before DestroyWindow, because the end of the window leads to PostNcDestroy, which would
    // otherwise put the order-modified flag back to its value at opening.
    m_bFinished = true;
    DestroyWindow();
}

void CCastConstructionDlg::AddFinishedElement(CObjTriMesh* element, CQNLObject*& edited)
{
    if (!m_pDoc)
        return;
    if (edited) {
        // The lock is released before the element moves into the undo step, so that it does not go
        // in locked.
        edited->m_nEditLock = 0;
        m_pDoc->AddObject(edited, element, 0);
    } else {
        m_pDoc->AddObject(nullptr, element, 0);
        m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned>(element->GetId()));
    }
    // The old element now belongs to the undo step. When the caller passed m_pEditedObject,
    // CloseBorderAndEdit then finds nothing left to unlock.
    edited = nullptr;
}

void CCastConstructionDlg::CloseBorderAndEdit(CObjPtCloud*& border)
{
    if (m_pDoc) {
        if (border) {
            m_pDoc->m_Objects.DeleteById(border->GetId());
            m_pDoc->MarkOrderChanged();
        }
        m_pDoc->SetCastConstDisplayMode(CQNLObject::kGouraud);
    }
    // The object may just have been deleted, so the caller's own pointer is cleared through the
    // reference.
    border = nullptr;
    if (m_pEditedObject)
        m_pEditedObject->m_nEditLock = 0;
}

// ---- Antagonist and occlusion display --------------------------------------------------------

void CCastConstructionDlg::SetOcclusionState(int state)
{
    if (m_pApp)
        m_pApp->m_nOcclusionPlot = state;
}

void CCastConstructionDlg::SetHint(const std::string& text)
{
    if (m_pApp)
        m_pApp->SetStatusText(text, 1);
}

void CCastConstructionDlg::SetHelpLines(const std::vector<std::string>& lines)
{
    m_HelpTexts = lines;
}

void CCastConstructionDlg::SaveAntagonist()
{
    m_pAntagonist = m_pDoc ? dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("Antagonist", 0)) : nullptr;
    if (!m_pAntagonist)
        return;
    // These values must be read before the occlusion display is first switched on, since
    // ToggleAntagonist hides the antagonist and a later reading would save it as hidden.
    m_nSavedVisible = m_pAntagonist->IsVisible();
    m_fSavedTransparency = m_pAntagonist->m_fTransparency;
    m_nSavedDisplayMode = m_pAntagonist->GetDisplayMode();
    m_pAntagonist->CalcBoundingBox();
    m_pAntagonist->UpdateMeshGrid(m_pAntagonist->GetAverageEdgeLength());
}

void CCastConstructionDlg::RestoreAntagonist()
{
    if (!m_pAntagonist)
        return;
    m_pAntagonist->SetVisible(m_nSavedVisible);
    m_pAntagonist->m_fTransparency = m_fSavedTransparency;
    m_pAntagonist->SetDisplayMode(m_nSavedDisplayMode);
}

std::string CCastConstructionDlg::OcclusionHint(bool on) const
{
    if (on)
        return QnlLoadString(251);
    return m_bEditsControlPoints ? CastConstructionTexts::kControlPointHint : "";
}

std::vector<std::string> CCastConstructionDlg::OcclusionHelpLines(bool on) const
{
    if (on)
        return {QnlLoadString(244)};
    if (m_bEditsControlPoints)
        return {std::begin(CastConstructionTexts::kControlPointHelp), std::end(CastConstructionTexts::kControlPointHelp)};
    return {};
}

void CCastConstructionDlg::ToggleAntagonist()
{
    if (!m_pAntagonist)
        return;
    m_bOcclusionOn = !m_bOcclusionOn;
    if (m_bOcclusionOn) {
        SetOcclusionState(kOcclusionOn);
        if (m_pElement) {
            m_pElement->m_DisplayFlags = 16;
            // Distances are computed on switching on and then by ElementChanged while the display
            // stays on, so edits made with it off cost no distance calculation.
            CCastOcclusion::ComputeDistances(*m_pElement, *m_pAntagonist);
            m_pElement->DropDerivedData();
        }
        m_LabelText.clear();
        // Step 0 stands for the hidden antagonist set just below, so the first Enter goes on to
        // step 1.
        m_nAntagonistCycle = 0;
        m_pAntagonist->SetVisible(0);
    } else {
        SetOcclusionState(kOcclusionOff);
        if (m_pElement) {
            m_pElement->m_DisplayFlags = 0;
            m_pElement->DropDerivedData();
        }
        RestoreAntagonist();
        m_LabelText.clear();
    }
    SetHint(OcclusionHint(m_bOcclusionOn));
    SetHelpLines(OcclusionHelpLines(m_bOcclusionOn));
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastConstructionDlg::CycleAntagonist()
{
    if (!m_pAntagonist || !m_bOcclusionOn)
        return;
    // Runs 0, 1, 2, 3, 4 and back: from step 4, (4 + 1) % 5 gives 0, the hidden antagonist again.
    m_nAntagonistCycle = (m_nAntagonistCycle + 1) % 5;
    CCastOcclusion::ShowAntagonistStep(*m_pAntagonist, m_nAntagonistCycle);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

std::vector<CObjTriMesh*> CCastConstructionDlg::TakeModelAndMeshes(const CQNLObject* skip)
{
    // Works on a copy, because the last entry is taken off and the dialog's own list must stay
    // whole.
    std::vector<CQNLObject*> objects = GetObjects();
    if (!objects.empty()) {
        // The last object is taken off even when it is not a mesh; m_pModel is then null. An empty
        // list leaves m_pModel as it was.
        m_pModel = dynamic_cast<CObjTriMesh*>(objects.back());
        objects.pop_back();
    }
    std::vector<CObjTriMesh*> meshes;
    for (CQNLObject* o : objects)
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(o); mesh && o != skip)
            meshes.push_back(mesh);
    return meshes;
}

void CCastConstructionDlg::HoverPoint(const CObjPtCloud& points, const float* hit, float tolerance2, int& hovered)
{
    int found = -1;
    // The loop does not stop at the first match: with points 2 and 5 both within the tolerance, 5
    // is taken even if 2 is nearer. The tolerance is a squared distance, so 0.25 means a radius of
    // 0.5.
    if (hit)
        for (int i = 0; i < points.GetNumPoints(); ++i) {
            const CQNLPt& p = points.m_Points[static_cast<size_t>(i)];
            const float at[3] = {p.x, p.y, p.z};
            if (QnlDistance2(at, hit) < tolerance2)
                found = i;
        }
    // Redrawing only on a change keeps mouse moves over the same point cheap.
    if (found != hovered) {
        hovered = found;
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
    }
}

void CCastConstructionDlg::DrawLabelAndHelp(bool showLabel)
{
    if (showLabel && !m_LabelText.empty() && m_pView)
        m_pView->DrawLabelAt(m_LabelPoint, m_LabelText);
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
}

void CCastConstructionDlg::UpdateDistanceLabel(int x, int y)
{
    // Cleared first, so that each early return below leaves no stale label.
    m_LabelText.clear();
    if (!m_pElement || m_pElement->m_Triangles.empty())
        return;
    float C[3], D[3];
    if (!QnlCursorRay(m_pView, x, y, C, D))
        return;
    // ElementChanged drops the grid, so the first mouse move after a rebuild makes it anew.
    if (!m_pElement->GetMeshGrid()) {
        m_pElement->CalcBoundingBox();
        m_pElement->UpdateMeshGrid(m_pElement->GetAverageEdgeLength());
    }
    int triangle = -1;
    float hit[3];
    m_pElement->GetMeshGrid()->FirstHitOnRay(C, D, triangle, hit);
    if (triangle < 0)
        return;
    QnlCopy3(m_LabelPoint, hit);
    const float distance = CCastOcclusion::TriangleDistance(*m_pElement, triangle);
    // A negative distance leaves the label empty; 0.1234 is shown as "0.123".
    if (distance >= 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", distance);
        m_LabelText = text;
    }
}

void CCastConstructionDlg::ElementChanged()
{
    if (m_pElement) {
        m_pElement->DropDerivedData();
        // The grid was built from the old triangles; UpdateDistanceLabel builds the next one when
        // it is needed.
        m_pElement->DeleteMeshGrid();
        if (m_bOcclusionOn && m_pAntagonist)
            CCastOcclusion::ComputeDistances(*m_pElement, *m_pAntagonist);
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}
