/*
 * Moves single cloud points with the mouse and makes the change undoable. OnRectStart stores the
 * picked object, the point index and the grab position. OnDrag turns the cursor into a world
 * position, gets an object it may change from EditableGrabbed and writes the point through
 * MovePoint. m_pGrabbed first refers to the document's object and is switched to a copy by the
 * first drag, while m_nGrabbed stays the same.
 */
#include "tools/editing/CEditMovePointDlg.h"

#include <algorithm>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "app/view/ToolDialogPlacement.h"
#include "core/model/CQNLUndo.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "platform/StrFormat.h"

namespace {

std::string CoordinateText(const float* p)
{
    return StrFormat("(%f / %f / %f)", static_cast<double>(p[0]), static_cast<double>(p[1]),
                     static_cast<double>(p[2]));
}

// A copy of the cloud owning its own points (the undo step keeps the original).
CQNLObject* CopyOfCloud(CQNLObject* object)
{
    // The type is tested besides the cast, because an object of a derived class passes the cast
    // too but would come out as a plain point cloud.
    if (auto* cloud = dynamic_cast<CObjPointCloud*>(object); cloud && object->GetType() == CQNLObject::kPointCloud) {
        auto* copy = new CObjPointCloud(0, true);
        copy->m_Points.reserve(cloud->m_Points.size());
        // Each point is duplicated, since a shared pointer would let a drag change the original as
        // well. The order is kept, so the grabbed index fits the copy.
        for (const CQNLPoint* p : cloud->m_Points)
            copy->AddPointRef(new CQNLPoint(*p));
        return copy;
    }
    if (auto* cloud = dynamic_cast<CObjTriangCloud*>(object); cloud && object->GetType() == CQNLObject::kTriangCloud) {
        auto* copy = new CObjTriangCloud(0, true);
        cloud->CopyTo(copy);
        return copy;
    }
    return nullptr;
}

} // namespace

CEditMovePointDlg::CEditMovePointDlg() : CInteractionDlg(IDD) {}

bool CEditMovePointDlg::OnInitDialog()
{
    // This calls CQNLDialog directly and skips the version of CInteractionDlg, so the tool flag,
    // marker clearing and view state are set here; PostNcDestroy reverses them.
    CQNLDialog::OnInitDialog();
    if (m_pDoc)
        m_pDoc->m_nToolActive = 1;
    if (m_pView) {
        m_pView->EnableMarkerClearing(false);
        m_pView->SetInteractionState(CQNLView::kStateRectangle);
    }
    QnlPlaceAtMainWindowRightEdge(*this);
    if (m_pApp)
        m_pApp->SetStatusText(kHint, 0);
    return true;
}

void CEditMovePointDlg::PostNcDestroy()
{
    if (m_pDoc)
        m_pDoc->m_nToolActive = 0;
    if (m_pView) {
        m_pView->EnableMarkerClearing(true);
        m_pView->EndInteractionState(true);
    }
    // The base sets "Ready" in pane 0 and deletes the tool.
    CInteractionDlg::PostNcDestroy();
}

bool CEditMovePointDlg::PointOf(CQNLObject* object, int index, float* p)
{
    if (auto* cloud = dynamic_cast<CObjPointCloud*>(object); cloud && index >= 0 && index < cloud->GetNumPoints()) {
        const CQNLPoint* q = cloud->GetPoint(index);
        p[0] = q->x, p[1] = q->y, p[2] = q->z;
        return true;
    }
    if (auto* cloud = dynamic_cast<CObjTriangCloud*>(object); cloud && index >= 0 && index < cloud->GetNumVertices()) {
        const CSTLDuplexPoint* q = cloud->GetPoint(index);
        p[0] = q->x, p[1] = q->y, p[2] = q->z;
        return true;
    }
    return false;
}

bool CEditMovePointDlg::MovePoint(CQNLObject* object, int index, const float* p)
{
    if (auto* cloud = dynamic_cast<CObjPointCloud*>(object); cloud && index >= 0 && index < cloud->GetNumPoints()) {
        CQNLPoint* q = cloud->GetPoint(index);
        q->x = p[0], q->y = p[1], q->z = p[2];
        // The neighbour grids index the old position.
        cloud->DeleteGrids();
        return true;
    }
    if (auto* cloud = dynamic_cast<CObjTriangCloud*>(object); cloud && index >= 0 && index < cloud->GetNumVertices()) {
        CSTLDuplexPoint* q = cloud->GetPoint(index);
        q->x = p[0], q->y = p[1], q->z = p[2];
        return true;
    }
    return false;
}

void CEditMovePointDlg::ShowPoint(const float* p)
{
    if (m_pApp)
        m_pApp->SetStatusText(CoordinateText(p), 0);
    if (m_pView) {
        m_pView->ClearMarkerPoints();
        m_pView->AddMarkerPoint(p, 5.0f, 0);
    }
}

void CEditMovePointDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CEditMovePointDlg::OnRectStart(int x, int y)
{
    // The last grab is forgotten first, so that after a press that finds no point OnDrag has
    // nothing to move.
    m_pGrabbed = nullptr;
    m_nGrabbed = -1;
    if (!m_pView)
        return;
    m_pView->MakeCurrent();
    float P[3];
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, P[0], P[1], P[2]);
    CQNLObject* object = nullptr;
    int index = -1;
    float point[3];
    m_pView->m_OpenGLFunc.PickNearestCloudPoint(m_pDoc, object, index, point, P[0], P[1], P[2]);
    if (!object)
        return;
    m_pGrabbed = object;
    m_nGrabbed = index;
    std::copy(point, point + 3, m_Grab);
    ShowPoint(point);
    UpdateViews();
}

CQNLObject* CEditMovePointDlg::EditableGrabbed()
{
    // A copy made earlier in the session is changed in place; without this test each mouse move
    // would make another copy.
    if (std::find(m_Copies.begin(), m_Copies.end(), m_pGrabbed) != m_Copies.end())
        return m_pGrabbed;
    if (!m_pDoc)
        return nullptr;
    CQNLUndo& undo = m_pDoc->GetUndoStep();
    // Another command may have begun its own step meanwhile: the copies then belong to it.
    if (!m_bUndoStarted || undo.GetStepSerial() != m_nUndoSerial) {
        undo.Begin("Move Points");
        // Read after Begin, so it names the step just opened. If object A is dragged and then
        // object B while the serial still matches, both copies share that step.
        m_nUndoSerial = undo.GetStepSerial();
        m_bUndoStarted = true;
        m_Copies.clear();
    }
    CQNLObject* copy = CopyOfCloud(m_pGrabbed);
    if (!copy)
        return nullptr;
    // Read before AddObject puts the copy in the object's place, so the copy can be given the same
    // visibility.
    const int visible = m_pGrabbed->IsVisible();
    m_pDoc->AddObject(m_pGrabbed, copy, 0);
    copy->SetVisible(visible);
    copy->CalcBoundingBox();
    m_Copies.push_back(copy);
    // From now on the drag refers to the copy, which the next call finds in m_Copies.
    m_pGrabbed = copy;
    return copy;
}

void CEditMovePointDlg::OnDrag(int x, int y, unsigned)
{
    if (!m_pGrabbed || !m_pView)
        return;
    m_pView->MakeCurrent();
    float q[3];
    // The depth comes from the position at the press, not from the last drag, so the point stays
    // in one plane and rounding does not add up over a long drag.
    m_pView->m_OpenGLFunc.UnProjectAtDepthOf(m_Grab[0], m_Grab[1], m_Grab[2], x, y, q[0], q[1], q[2]);
    // The returned target must be used from here on: writing to the object grabbed at first would
    // alter the original that undo needs.
    CQNLObject* target = EditableGrabbed();
    if (!target || !MovePoint(target, m_nGrabbed, q))
        return;
    // Box and centre both depend on the point positions; the box is computed at once, the centre
    // is only marked as outdated.
    target->CalcBoundingBox();
    target->m_bCenterValid = false;
    ShowPoint(q);
    UpdateViews();
}

void CEditMovePointDlg::OnDragEnd(int, int)
{
    if (m_pApp)
        m_pApp->SetStatusText(kHint, 0);
    if (m_pView)
        m_pView->ClearMarkerPoints();
}
