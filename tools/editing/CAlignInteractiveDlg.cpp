// Interactive Transformation: the copies, the drag steps, the keys and the end.
#include "tools/editing/CAlignInteractiveDlg.h"

#include <cmath>
#include <memory>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "app/view/DragRotation.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"

namespace {
constexpr unsigned kEnter = 13, kEscape = 27, kKeyI = 73, kKeyi = 105;
constexpr unsigned kControlKey = 8; // MK_CONTROL
constexpr int kEmptyToolTemplate = 357;

// A full copy of a mesh or point list (null for other kinds of objects).
CQNLObject* CopyOf(CQNLObject* source)
{
    if (auto* mesh = dynamic_cast<CObjTriMesh*>(source)) {
        auto* copy = new CObjTriMesh;
        *copy = *mesh;
        return copy;
    }
    if (auto* cloud = dynamic_cast<CObjPtCloud*>(source)) {
        auto* copy = new CObjPtCloud;
        *copy = *cloud;
        return copy;
    }
    // Null makes OnInitDialog skip the object, which then stays in the document untouched.
    return nullptr;
}
} // namespace

CAlignInteractiveDlg::CAlignInteractiveDlg() : CInteractionDlg(kEmptyToolTemplate)
{
    m_nInteractionKind = -1;
}

float CAlignInteractiveDlg::AlignFactor() const
{
    // One factor scales both turning and shifting; without an application object it is 0.5, so a
    // cursor movement of 2 units shifts the copies by 1.
    return m_pApp ? m_pApp->m_fAlignFactor : 0.5f;
}

bool CAlignInteractiveDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (CMainFrame* frame = QnlMainFrame())
        frame->SplitViews();
    // Collects the sum of the sources' centres first and becomes their mean below: centres at x =
    // 0 and x = 10 give a pivot at x = 5.
    m_Centre[0] = m_Centre[1] = m_Centre[2] = 0.0f;
    std::vector<CQNLObject*> sources;
    for (CQNLObject* source : m_Sources) {
        CQNLObject* copy = CopyOf(source);
        if (!copy || !m_pDoc)
            continue;
        float c[3];
        source->GetCenter(c);
        for (int i = 0; i < 3; ++i)
            m_Centre[i] += c[i];
        // The copy stands in the source's place; the source waits here until the tool ends.
        m_pDoc->m_Objects.UnlinkById(source->GetId());
        m_pDoc->AddObject(nullptr, copy, 0);
        copy->SetColorIndex(source->GetColorIndex());
        copy->SetGroupName("Orientated");
        copy->SetDisplayMode(source->GetDisplayMode());
        m_Copies.push_back(copy);
        sources.push_back(source);
    }
    // Keeps just the sources that were really replaced. PostNcDestroy inserts every entry again on
    // a cancel, so a skipped object left in the list would be inserted although it never left the
    // document.
    m_Sources = sources;
    if (!m_Sources.empty())
        for (float& c : m_Centre)
            c /= static_cast<float>(m_Sources.size());
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(130), 1);
    m_HelpTexts = {"ESC: Abort operation", "Enter: Finish operation", "SHIFT + Mouse: Rotate / move view",
                   "Mouse: Rotate / move object"};
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    if (m_pView)
        m_pView->SetInteractionState(CQNLView::kStateManipulation);
    return true;
}

// Every way of ending the tool is settled here, after the window is gone: the flags decide whether
// copies or sources survive, then the split views and the interaction state set up by OnInitDialog
// are undone.
void CAlignInteractiveDlg::PostNcDestroy()
{
    if (CMainFrame* frame = QnlMainFrame())
        frame->UnsplitViews();
    if (m_pDoc) {
        // Both flags are needed. Enter without any movement takes the other branch, so the sources
        // return and no undo step is begun.
        if (m_bModified && m_bAccepted) {
            CQNLUndo& undo = m_pDoc->m_Undo;
            undo.Begin("Orientate Mesh");
            // The sources are already unlinked from the document, so the undo step receives them
            // here; the ids of the copies tell it which objects were created in their place.
            for (CQNLObject* source : m_Sources)
                undo.StoreObject(source);
            for (CQNLObject* copy : m_Copies)
                undo.RecordCreatedId(static_cast<unsigned>(copy->GetId()));
        } else {
            // The copies leave the document before the sources return, so the two never stand in
            // it together.
            for (CQNLObject* copy : m_Copies)
                m_pDoc->m_Objects.DeleteById(copy->GetId());
            for (CQNLObject* source : m_Sources)
                m_pDoc->InsertObject(source);
        }
        // The pointers are dropped in both cases: the copies may just have been deleted, and the
        // sources now belong to the undo step or the document.
        m_Copies.clear();
        m_Sources.clear();
        m_pDoc->UpdateAllViews(1);
    }
    if (m_pView)
        m_pView->EndInteractionState(true);
    // Comes last because the dialog owns itself; no member may be used after it.
    CInteractionDlg::PostNcDestroy();
}

// ---- Keys ---------------------------------------------------------------------------------

bool CAlignInteractiveDlg::HandleKey(unsigned key)
{
    if (key == kEnter) {
        // Must be set before DestroyWindow, since PostNcDestroy reads it to choose between keeping
        // and restoring.
        m_bAccepted = 1;
        DestroyWindow();
    } else if (key == kEscape) {
        OnEscape(key, 1, 0);
    } else if (key == kKeyI || key == kKeyi) {
        ToggleHelpText();
    } else {
        // Tells the caller that the key was not used here.
        return false;
    }
    return true;
}

bool CAlignInteractiveDlg::PreTranslateKey(unsigned key)
{
    // Shares HandleKey with OnKeyDown, so a key has the same effect whichever of the two receives
    // it.
    return HandleKey(key);
}

void CAlignInteractiveDlg::OnKeyDown(unsigned key, int, unsigned)
{
    HandleKey(key);
}

void CAlignInteractiveDlg::OnEscape(unsigned, int, unsigned)
{
    m_bAccepted = 0;
    DestroyWindow();
}

void CAlignInteractiveDlg::DrawOverlay()
{
    // Several views are open while the tool runs; the help text appears only in the one the tool
    // works in.
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
}

// ---- Drags --------------------------------------------------------------------------------------

void CAlignInteractiveDlg::ApplyStep()
{
    // m_Step holds just the latest movement, and the copies accumulate the steps. The sources are
    // never transformed, which is why a cancel restores them exactly.
    for (CQNLObject* copy : m_Copies)
        copy->Transform(m_Step);
    // Stays set once a step was applied, so dragging the copies back to where they began still
    // counts as a change.
    m_bModified = 1;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CAlignInteractiveDlg::Rotate(const CQNLDragRotation& r)
{
    // All copies turn about one common pivot and keep their arrangement. The pivot lies on the
    // axis, so unlike in Translate it needs no update.
    m_Step.SetRotationAboutAxis(m_Centre[0], m_Centre[1], m_Centre[2], r.axis[0], r.axis[1], r.axis[2], r.angle);
    ApplyStep();
}

void CAlignInteractiveDlg::RefreshCopies()
{
    // Runs once at the end of a drag instead of after each step, which spares the work while the
    // mouse is moving.
    for (CQNLObject* copy : m_Copies) {
        copy->CalcBoundingBox();
        copy->m_bCenterValid = false;
    }
}

void CAlignInteractiveDlg::OnDrag(int x, int y, unsigned flags)
{
    // The first call only records the start position, so a turn begins with the second. It also
    // takes over from a running shift.
    if (m_nDragState != kRotating) {
        m_nDragState = kRotating;
        m_LastPosition[0] = x;
        m_LastPosition[1] = y;
        return;
    }
    // Without movement no step is applied, so a mere click does not mark the copies as modified.
    if (x == m_LastPosition[0] && y == m_LastPosition[1])
        return;
    CQNLDragRotation rotation;
    if (m_pView && QnlDragRotation(*m_pView, (flags & kControlKey) != 0, x - m_LastPosition[0], y - m_LastPosition[1],
                                   AlignFactor(), rotation))
        Rotate(rotation);
    // Steps are relative to the previous call: from (100, 100) to (110, 100) the turn is made from
    // 10 and 0, and the next one starts at 110.
    m_LastPosition[0] = x;
    m_LastPosition[1] = y;
}

void CAlignInteractiveDlg::OnDragEnd(int x, int y)
{
    if (m_nDragState != kRotating)
        return;
    // Applies what the cursor moved between the last OnDrag and the release; nothing is left when
    // both positions agree.
    if (m_pView && (x != m_LastPosition[0] || y != m_LastPosition[1]))
        Rotate(QnlFreeDragRotation(*m_pView, x - m_LastPosition[0], y - m_LastPosition[1], AlignFactor()));
    RefreshCopies();
    m_nDragState = kIdle;
}

void CAlignInteractiveDlg::Translate(int x, int y, bool control)
{
    if (!m_pView)
        return;
    float P[3];
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, P[0], P[1], P[2]);
    const float f = AlignFactor();
    // Both points are unprojected with the same depth value 0.1, so their difference comes from
    // the cursor's movement alone.
    const float D[3] = {P[0] - m_LastPoint[0], P[1] - m_LastPoint[1], P[2] - m_LastPoint[2]};
    float t[3] = {D[0] * f, D[1] * f, D[2] * f};
    if (control) {
        // Along the view direction, away when the cursor's main movement points right or down.
        const int dx = x - m_LastPosition[0], dy = y - m_LastPosition[1];
        // The larger component gives the sign: -8 and 3 yield -8 and so s = -1. On a tie the
        // vertical one decides.
        const int main = std::abs(dx) > std::abs(dy) ? dx : dy;
        const float s = main < 0 ? -1.0f : 1.0f;
        float d[3];
        m_pView->m_OpenGLFunc.GetViewDirection(d);
        const float length = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
        // Replaces the sideways shift by one of the same scaled size along d: D = (3, 4, 0) has
        // length 5, and a factor of 0.5 gives 2.5 times d.
        for (int i = 0; i < 3; ++i)
            t[i] = d[i] * s * length * f;
    }
    m_Step.MakeTrafoFromAngles(0, 0, 0, t[0], t[1], t[2]);
    ApplyStep();
    for (int i = 0; i < 3; ++i) {
        // The pivot travels with the copies, so the next rotation still turns them about their own
        // middle. The last point follows the cursor instead, without the factor.
        m_Centre[i] += t[i];
        m_LastPoint[i] = P[i];
    }
    m_LastPosition[0] = x;
    m_LastPosition[1] = y;
}

void CAlignInteractiveDlg::OnRightDrag(int x, int y, unsigned flags)
{
    if (m_nDragState != kTranslating) {
        m_nDragState = kTranslating;
        m_LastPosition[0] = x;
        m_LastPosition[1] = y;
        // The unprojected start point is needed as well as the pixel position; otherwise the first
        // step would be measured from the end of an earlier drag and the copies would jump.
        if (m_pView)
            m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, m_LastPoint[0], m_LastPoint[1], m_LastPoint[2]);
        return;
    }
    if (x == m_LastPosition[0] && y == m_LastPosition[1])
        return;
    Translate(x, y, (flags & kControlKey) != 0);
}

void CAlignInteractiveDlg::OnTransformEnd(int x, int y)
{
    if (m_nDragState != kTranslating)
        return;
    if (x != m_LastPosition[0] || y != m_LastPosition[1])
        Translate(x, y, false);
    // Boxes and centres are brought up to date before the state returns to idle, where the next
    // drag records a new start.
    RefreshCopies();
    m_nDragState = kIdle;
}

// ---- Command --------------------------------------------------------------------------------

static void RegisterAlignInteractiveRow(CQNLCommandRows& rows)
{
    rows.Register(33273, QnlToolRow({"CAlignInteractiveDlg{hide others 0, orientation 1}",
                                     {EQnlRowArg::kStage1},
                                     [](CQNLDoc&, const CQNLRowArgs& args) {
                                         auto* tool = new CAlignInteractiveDlg;
                                         // Has to precede Create, because OnInitDialog already
                                         // works through the sources. If Create fails, the dialog
                                         // cannot end itself through its window, so it is deleted
                                         // here.
                                         tool->m_Sources = args.Objects(0);
                                         if (!tool->Create(kEmptyToolTemplate))
                                             delete tool;
                                     }}));
}

static const CQNLCommandSource kAlignInteractiveRow(RegisterAlignInteractiveRow);
