/*
 * Lets the user turn a copy of the working model by dragging until +z is the wanted insertion
 * direction, and measures the undercuts along +z after each drag. OnInitDialog opens one undo step
 * and PostNcDestroy ends it, keeping the result or undoing it according to m_bAccepted. Each turn
 * goes to the copy, to "SegInfoCld" and into m_Accumulated, which must stay in step. The hover
 * display uses m_Accumulated to carry the cursor ray back to an unturned pick model whose triangle
 * numbers match the copy.
 */
#include "casting/preparation/CCastInsertionDirDlg.h"

#include <cmath>
#include <stdexcept>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "app/frame/CMainFrame.h"
#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "app/view/DragRotation.h"
#include "casting/preparation/QnlScanHoles.h"
#include "casting/preparation/QnlVertexColourTransfer.h"
#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// The order matches the companions array in OnInitDialog, because PostNcDestroy uses the index
// here to read m_CompanionVisible.
const char* const kCompanions[3] = {"GingivaMask", "Antagonist", "Wax-Up"};

} // namespace

CCastInsertionDirDlg::CCastInsertionDirDlg() : CInteractionDlg(IDD) {}

CCastInsertionDirDlg::~CCastInsertionDirDlg() = default;

CQNLView* CCastInsertionDirDlg::OwnView() const
{
    return m_pView;
}

// Looked up by name at each use instead of being kept as a pointer. Null when there is no
// document, no such object, or one of another type; callers then leave the segments out.
CObjPtCloud* CCastInsertionDirDlg::SegInfo() const
{
    return m_pDoc ? dynamic_cast<CObjPtCloud*>(m_pDoc->m_Objects.FindByName("SegInfoCld")) : nullptr;
}

// Prepares the copy, the pick model and the first undercut measure. Without a "WorkModel" it
// returns before the undo step is begun, so PostNcDestroy has neither a step to undo nor a result
// to store.
bool CCastInsertionDirDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    CQNLDataStructure& objects = m_pDoc->m_Objects;
    m_pWorkModel = dynamic_cast<CObjTriMesh*>(objects.FindByName("WorkModel"));
    m_pGingivaMask = objects.FindByName("GingivaMask");
    m_pAntagonist = objects.FindByName("Antagonist");
    m_pWaxUp = objects.FindByName("Wax-Up");
    CQNLObject* companions[3] = {m_pGingivaMask, m_pAntagonist, m_pWaxUp};
    for (int i = 0; i < 3; ++i)
        if (companions[i]) {
            // The visibility is noted before the object is hidden, since PostNcDestroy puts this
            // value back.
            m_CompanionVisible[i] = companions[i]->IsVisible();
            companions[i]->SetVisible(0);
        }
    if (!m_pWorkModel)
        return true;

    QnlUI().BeginWaitCursor();
    if (CQNLView* view = OwnView())
        view->SetCursorKind(2);
    m_pApp->SetStatusText(QnlLoadString(188), 0);

    // One undo step from here on: the unfilled model goes into it, the copy is filled.
    m_pDoc->m_Undo.Begin(QnlLoadString(280));
    m_bStepBegun = true;
    // The centre is taken once, from the unturned model. It is the pivot of each later turn and
    // the base of the insertion line, so it must not move between drags.
    m_pWorkModel->GetCenter(m_Centre);
    m_pWorkingCopy = new CObjTriMesh(*m_pWorkModel);
    m_pDoc->AddObject(m_pWorkModel, m_pWorkingCopy, 0);
    m_pWorkingCopy->SetGroupName("OrientatedNew");
    FillHoles();
    m_pMonitor->LogFormat("Filled %d/%d holes\n", m_nFilledHoles, m_nFoundHoles);
    // Copied after the holes are filled, so that its triangle numbers equal those of the working
    // copy. It is never turned, which lets its grid serve for the whole session.
    m_pPickModel = std::make_unique<CObjTriMesh>(*m_pWorkingCopy);
    m_pPickModel->UpdateMeshGrid(m_pPickModel->GetAverageEdgeLength());
    // Sized after the filling, which can add vertices: one depth per vertex of the copy.
    m_Depths.assign(m_pWorkingCopy->m_Points.size(), 0.0f);

    UpdateUndercuts();

    QnlUI().EndWaitCursor();
    if (CQNLView* view = OwnView())
        view->SetCursorKind(0);
    m_pApp->SetStatusText(QnlLoadString(201), 0);
    m_nCopyColour = m_pWorkingCopy->GetColor();
    // The flag is saved before the copy is hidden, so that PostNcDestroy can restore it.
    m_nCopyVisible = m_pWorkingCopy->IsVisible();
    m_pWorkingCopy->SetVisible(0);
    m_pWorkingCopy->m_DisplayFlags = 1;
    m_pApp->SetStatusText(QnlLoadString(195), 1);
    m_HelpTexts = {QnlLoadString(243), QnlLoadString(281), QnlLoadString(282)};
    if (CMainFrame* frame = QnlMainFrame()) {
        frame->SplitViews();
        if (CQNLFrameView* left = frame->GetLeftView())
            if (auto* view = dynamic_cast<CQNLView*>(left)) {
                const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, axis[3] = {0, 0, 1};
                view->m_OpenGLFunc.SetAxes(right, up, axis);
            }
    }
    // Set last: OnDrag, OnMouseMove and GetExtents do nothing until the copy, the depths and the
    // views are ready.
    m_bActive = true;
    m_pDoc->UpdateAllViews(0);
    if (CQNLView* view = OwnView()) {
        view->SetInteractionState(3);
        view->SetCursorKind(0);
    }
    return true;
}

void CCastInsertionDirDlg::FillHoles()
{
    CQNLMonitorSilence silence;
    m_nFoundHoles = QnlFillScanHoles(m_pWorkingCopy, false, true, m_nFilledHoles);
}

void CCastInsertionDirDlg::TransferVertexColours(CObjTriMesh* mesh, CObjPtCloud* list, float radius)
{
    ::TransferVertexColours(mesh, list, radius);
}

// Measures the turned copy against a fixed +z; the model turns, not the direction. Returns false
// once the user has cancelled, but does not close the tool, which is left to EndIfCancelled.
bool CCastInsertionDirDlg::UpdateUndercuts()
{
    m_pApp->SetStatusText(QnlLoadString(204), 0);
    // The grid is rebuilt each time because the vertices have moved. The edge length of the
    // unturned model still fits as cell size, as a rotation keeps lengths.
    m_pWorkingCopy->BuildMeshGrid(m_pWorkModel->GetAverageEdgeLength());
    CQNLUndercuts undercuts;
    const float up[3] = {0, 0, 1};
    float maxDepth = 0.0f;
    bool measured = false;
    try {
        measured = undercuts.ShowUndercuts(m_pWorkingCopy, up, m_Depths, maxDepth) == 0;
    } catch (const CCancelException&) {
        m_bCancelled = true;
    } catch (const std::exception& error) {
        // Other failures are logged and leave the tool open. The vertex states are then not
        // rewritten and show the previous measure.
        m_pMonitor->LogFormat("Undercut measure failed: %s\n", error.what());
    }
    if (measured)
        for (size_t i = 0; i < m_pWorkingCopy->m_Points.size() && i < m_Depths.size(); ++i)
            m_pWorkingCopy->m_Points[i].state = static_cast<int>(std::fabs(m_Depths[i]) * 1000.0f);
    m_pWorkingCopy->InvalidateDisplayList();
    m_pApp->SetStatusText(QnlLoadString(201), 0);
    QnlProgress().SetProgress(0);
    return !m_bCancelled;
}

// Kept apart from UpdateUndercuts because OnEscape destroys the window. It is called as the last
// step, when the caller has nothing more to do with the dialog.
void CCastInsertionDirDlg::EndIfCancelled()
{
    if (m_bCancelled)
        OnEscape(27, 0, 0);
}

// ---- Turning the model ---------------------------------------------------------------------

void CCastInsertionDirDlg::OnDrag(int x, int y, unsigned flags)
{
    if (!m_bActive || !m_pWorkingCopy)
        return;
    // The first call of a drag just notes the position; there is no earlier one to measure a
    // movement from.
    if (!m_bDragging) {
        m_bDragging = true;
        m_nLastX = x, m_nLastY = y;
        return;
    }
    if (x == m_nLastX && y == m_nLastY)
        return;
    CQNLDragRotation rotation;
    if (CQNLView* view = OwnView();
        view && QnlDragRotation(*view, (flags & 8) != 0, x - m_nLastX, y - m_nLastY, m_pApp->m_fAlignFactor, rotation))
        Rotate(rotation);
    // The position moves on after each step, so a turn covers just the travel since the last call.
    // From x = 100 to 104 and then 109 the steps are 4 and 5, not 4 and 9.
    m_nLastX = x, m_nLastY = y;
}

void CCastInsertionDirDlg::OnDragEnd(int x, int y)
{
    if (!m_bDragging)
        return;
    // Applies the travel left between the last OnDrag and the release.
    if (CQNLView* view = OwnView(); view && (x != m_nLastX || y != m_nLastY))
        Rotate(QnlFreeDragRotation(*view, x - m_nLastX, y - m_nLastY, m_pApp->m_fAlignFactor));
    // The bounding box and the undercuts are renewed here and not during the drag, so until the
    // release the depths are those of the previous position.
    m_pWorkingCopy->CalcBoundingBox();
    UpdateUndercuts();
    m_pDoc->UpdateAllViews(1);
    m_bDragging = false;
    EndIfCancelled();
}

void CCastInsertionDirDlg::Rotate(const CQNLDragRotation& r)
{
    m_Incremental.SetRotationAboutAxis(m_Centre[0], m_Centre[1], m_Centre[2], r.axis[0], r.axis[1], r.axis[2], r.angle);
    ApplyIncrementalRotation();
    m_pDoc->UpdateAllViews(1);
}

// The increment is applied to points that are already turned, so it goes on the left of the
// accumulated transformation. Turns of 10 and then 20 degrees about one axis give 30. Leaving out
// one of the three updates would part the model, the segments and the hover display.
void CCastInsertionDirDlg::ApplyIncrementalRotation()
{
    m_pWorkingCopy->Transform(m_Incremental);
    if (CObjPtCloud* segments = SegInfo())
        segments->Transform(m_Incremental);
    m_Accumulated = m_Incremental.Multiply(m_Accumulated);
}

// ---- Hover depth ---------------------------------------------------------------------------

void CCastInsertionDirDlg::OnMouseMove(int x, int y, unsigned flags)
{
    CQNLView* view = m_pDrawingView;
    // The depth is shown only in a view other than the dialog's own, which is the one for turning.
    if (!m_bActive || !view || view == OwnView())
        return;
    m_pHoverView = view;
    if (flags & 3) {
        m_HoverText.clear();
        return;
    }
    const float depth = UndercutDepthAtCursor(view, x, y);
    // A negative depth means that the ray met nothing and clears the text; 0 is a real reading and
    // appears as "0.000".
    m_HoverText = depth < 0.0f ? std::string() : StrFormat("%.3f", depth);
    m_pDoc->UpdateAllViews(1);
}

// Returns the undercut depth under the cursor, or -1 without a hit. The ray is tested against the
// unturned pick model, which spares rebuilding a grid for each turn.
float CCastInsertionDirDlg::UndercutDepthAtCursor(CQNLView* view, int x, int y)
{
    if (!m_pPickModel || !m_pPickModel->GetMeshGrid())
        return -1.0f;
    float origin[3], direction[3];
    view->m_OpenGLFunc.UnProject(x, y, 0.1, origin[0], origin[1], origin[2]);
    view->m_OpenGLFunc.GetViewDirection(direction);
    // Reversed so that the ray runs from the viewer into the scene.
    for (float& d : direction)
        d = -d;
    // Into the frame of the unturned model: p = R^T (p' - t).
    const CQNLQTrafo& T = m_Accumulated;
    const float shifted[3] = {origin[0] - static_cast<float>(T.tx), origin[1] - static_cast<float>(T.ty),
                              origin[2] - static_cast<float>(T.tz)};
    float O[3], D[3];
    // The origin loses the translation first and is then turned back; the direction is only turned
    // back. After a quarter turn about z that takes x to y, a direction (0,1,0) becomes (1,0,0).
    for (int i = 0; i < 3; ++i) {
        O[i] = static_cast<float>(T.R(0, i) * shifted[0] + T.R(1, i) * shifted[1] + T.R(2, i) * shifted[2]);
        D[i] = static_cast<float>(T.R(0, i) * direction[0] + T.R(1, i) * direction[1] + T.R(2, i) * direction[2]);
    }
    int triangle = -1;
    float hit[3];
    m_pPickModel->GetMeshGrid()->FirstHitOnRay(O, D, triangle, hit);
    // The triangle number comes from the pick model but is used on the working copy, hence the
    // check against the copy's count.
    if (triangle < 0 || triangle >= m_pWorkingCopy->GetNumTriangles())
        return -1.0f;
    // The hit is carried forward again, so m_HoverPoint lies on the model as it is turned now.
    T.TransformPoint(hit[0], hit[1], hit[2]);
    for (int i = 0; i < 3; ++i)
        m_HoverPoint[i] = hit[i];
    const CQNLMeshTri& t = m_pWorkingCopy->m_Triangles[static_cast<size_t>(triangle)];
    float sum = 0.0f;
    for (int v : t.v)
        sum += static_cast<float>(m_pWorkingCopy->m_Points[static_cast<size_t>(v)].state);
    // The plain mean of the three corners, wherever in the triangle the hit lies. States 120, 180
    // and 300 give 0.2.
    return sum / 3.0f / 1000.0f;
}

// ---- Keys and the end ----------------------------------------------------------------------

void CCastInsertionDirDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == 13) {
        m_bAccepted = true;
        DestroyWindow();
    } else if (key == 27) {
        OnEscape(key, repeat, flags);
    } else if (key == 73 || key == 105) {
        ToggleHelpText();
    }
}

void CCastInsertionDirDlg::OnEscape(unsigned, int, unsigned)
{
    m_bAccepted = false;
    DestroyWindow();
}

void CCastInsertionDirDlg::OnOK()
{
    m_bAccepted = true;
    DestroyWindow();
}

void CCastInsertionDirDlg::OnCancel()
{
    m_bAccepted = false;
    DestroyWindow();
}

void CCastInsertionDirDlg::CloseTool()
{
    // Leaves m_bAccepted as it stands, unlike OnOK and OnCancel.
    DestroyWindow();
}

bool CCastInsertionDirDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    // On false the six values are left unset. The box is renewed at the end of a drag, so during
    // one it still describes the earlier position.
    if (!m_bActive || !m_pWorkingCopy)
        return false;
    m_pWorkingCopy->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    return true;
}

// An older list of the same name goes into the running undo step first, so the lookup cannot find
// the new one instead. The new list's id is recorded in that step too. The list is returned empty
// for the caller to fill.
CObjPtCloud* CCastInsertionDirDlg::AddCalculatedList(const char* name)
{
    if (CQNLObject* old = m_pDoc->m_Objects.FindByName(name, 1))
        m_pDoc->MoveObjectToUndo(old);
    auto* list = new CObjPtCloud;
    m_pDoc->AddObject(nullptr, list, 0);
    list->SetName(name);
    list->SetGroupName("Calculated");
    m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned>(list->GetId()));
    return list;
}

void CCastInsertionDirDlg::BuildInsertionDirLine(CObjPtCloud* line)
{
    // Without a view the line runs along +z.
    float v[3] = {0, 0, 1};
    if (CQNLView* view = OwnView())
        view->m_OpenGLFunc.GetViewDirection(v);
    // The line reaches 10 behind the centre and 30 in front of it. With the direction (0,0,1) and
    // a centre at z = 5 it runs from z = -5 to z = 35.
    for (float s : {-10.0f, 30.0f}) {
        CQNLPt p{};
        p.x = m_Centre[0] + s * v[0], p.y = m_Centre[1] + s * v[1], p.z = m_Centre[2] + s * v[2];
        p.nx = v[0], p.ny = v[1], p.nz = v[2];
        p.colour = 0xC0C0C0;
        line->AddPoint(p);
    }
    line->CalcBoundingBox();
}

// Packs the accumulated transformation into two points that are not places in space. The first
// holds columns 0 and 1 of the rotation as position and normal, the second column 2 and the
// translation. No turn at all gives (1,0,0) / (0,1,0) and (0,0,1) / (0,0,0). Whoever reads the
// list must unpack it in this order.
void CCastInsertionDirDlg::BuildJawMainTrafo(CObjPtCloud* record)
{
    const CQNLQTrafo& T = m_Accumulated;
    auto point = [](double x, double y, double z, double nx, double ny, double nz) {
        CQNLPt p{};
        p.x = static_cast<float>(x), p.y = static_cast<float>(y), p.z = static_cast<float>(z);
        p.nx = static_cast<float>(nx), p.ny = static_cast<float>(ny), p.nz = static_cast<float>(nz);
        p.colour = 0xC0C0C0;
        return p;
    };
    record->AddPoint(point(T.R(0, 0), T.R(1, 0), T.R(2, 0), T.R(0, 1), T.R(1, 1), T.R(2, 1)));
    record->AddPoint(point(T.R(0, 2), T.R(1, 2), T.R(2, 2), T.tx, T.ty, T.tz));
    record->CalcBoundingBox();
}

// Ends the tool on each way out. A discarded step is undone; an accepted one adds the turned
// companions, the insertion line and the transformation record before the document is saved.
void CCastInsertionDirDlg::PostNcDestroy()
{
    m_bActive = false;
    if (m_pWorkingCopy)
        m_pWorkingCopy->SetVisible(m_nCopyVisible);
    if (CMainFrame* frame = QnlMainFrame())
        frame->UnsplitViews();
    if (m_bStepBegun && !m_bAccepted) {
        // "SegInfoCld" is not part of the step: it turns back by the inverse rotation.
        if (CObjPtCloud* segments = SegInfo()) {
            const CQNLQTrafo& T = m_Accumulated;
            double Rt[9];
            // Builds the inverse p = R^T p' - R^T t. The transpose is stored column by column:
            // R(0,1), its element in row 1, column 0, goes to Rt[1].
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    Rt[c * 3 + r] = T.R(c, r);
            CQNLQTrafo inverse;
            const double t[3] = {T.tx, T.ty, T.tz};
            double it[3];
            for (int i = 0; i < 3; ++i)
                it[i] = -(T.R(0, i) * t[0] + T.R(1, i) * t[1] + T.R(2, i) * t[2]);
            inverse.SetFromMatrix(Rt, it[0], it[1], it[2]);
            segments->Transform(inverse);
        }
        // The working copy belongs to the step being undone, so m_pWorkingCopy must not be used
        // from here on.
        m_pDoc->m_Undo.Undo();
        m_pDoc->m_Undo.Clear();
    } else if (m_bStepBegun) {
        CQNLObject* companions[3] = {m_pAntagonist, m_pGingivaMask, m_pWaxUp};
        // The companions did not follow the drags, so each copy gets the whole accumulated turn at
        // once. The cast skips those that are missing or not meshes. The order differs from
        // kCompanions, which does no harm because no index is used here.
        for (CQNLObject* source : companions) {
            auto* mesh = dynamic_cast<CObjTriMesh*>(source);
            if (!mesh)
                continue;
            auto* copy = new CObjTriMesh(*mesh);
            const int visible = mesh->IsVisible();
            m_pDoc->AddObject(mesh, copy, 0);
            copy->SetGroupName("Orientated");
            copy->SetVisible(visible);
            copy->Transform(m_Accumulated);
            copy->CalcBoundingBox();
        }
        CObjPtCloud* line = AddCalculatedList("InsertionDir");
        line->SetDisplayMode(5);
        line->SetPointSize(6.0f);
        line->SetColor(0x800080);
        line->m_DisplayFlags |= 4;
        line->SetVisible(0);
        BuildInsertionDirLine(line);
        CObjPtCloud* record = AddCalculatedList("JawMainTrafo");
        record->m_nEditLock = 1;
        BuildJawMainTrafo(record);
        m_pDoc->m_bOrderModified = true;
        m_pDoc->AutoSave();
    }
    // Searched by name again, because an accepted step has added copies of the companions. The
    // saved visibility goes to whichever object the name now finds.
    for (int i = 0; i < 3; ++i)
        if (CQNLObject* o = m_pDoc->m_Objects.FindByName(kCompanions[i]))
            o->SetVisible(m_CompanionVisible[i]);
    if (CQNLView* view = OwnView())
        view->EndInteractionState(true);
    CInteractionDlg::PostNcDestroy();
}

void RegisterInsertionDirectionTool()
{
    CQNLToolEntryPoints::Get().Register(EQnlTool::kInsertionDirection, [](CQNLDoc&, const CQNLToolRequest&) {
        auto* dialog = new CCastInsertionDirDlg;
        // A dialog whose window was not created is deleted here. Otherwise a cancel during the
        // first undercut measure is acted on now, after Create has returned, so the window is not
        // destroyed from within its own OnInitDialog.
        if (!dialog->Create(CCastInsertionDirDlg::IDD))
            delete dialog;
        else
            dialog->EndIfCancelled();
    });
}

static const CQNLCommandSource kInsertionDirectionTool([](CQNLCommandRows&) { RegisterInsertionDirectionTool(); });
