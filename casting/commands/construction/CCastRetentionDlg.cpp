/*
 * Places a library retention part on the model and lets the user turn, tilt, slide, scale and sink
 * it. A pick gives the frame its place and normal, and PlaceRetention then builds the element from
 * m_Source, the frame and m_fDepth. Sliding and the wheel change one of these inputs and build
 * again without loading the file, while turning and tilting work on the element through the frame.
 * The model's search grid must exist before the cursor can be followed, so both ways of opening
 * prepare it early.
 */
#include "casting/commands/construction/CCastRetentionDlg.h"

#include <algorithm>
#include <cstdint>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/archive/CCastIO.h"
#include "casting/archive/CCastLibraryFiles.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "casting/commands/common/CastFailureMessage.h"
#include "platform/CQNLUserInterface.h"
#include "platform/CQNLViewHost.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tools/curves/CurveToolView.h"

CCastRetentionDlg::CCastRetentionDlg() : CCastLibraryPartDlg(501, "Retention", "Retention", 0.0f)
{
    m_nInteractionKind = 1;
    OnSelChange(IDC_PART_LIBRARY, [this] { OnListChanged(IDC_PART_LIBRARY); });
    OnSelChange(IDC_PART_ITEM, [this] { OnListChanged(IDC_PART_ITEM); });
}

CCastRetentionDlg::~CCastRetentionDlg() = default;

void CCastRetentionDlg::FillLists()
{
    AddString(IDC_PART_LIBRARY, "Dornveld");
    // The position in this list is the index into RetentionElementFiles, so the order and the
    // number of items must match that table.
    for (const char* item : {"Cylinder", "Balls", "Rings"})
        AddString(IDC_PART_ITEM, item);
}

void CCastRetentionDlg::PrepareModelGrid()
{
    TakeModel();
    // ModelUnderCursor needs this grid for its rays. A model without triangles gets none, as it
    // has no edge length to size the cells by.
    if (m_pModel && !m_pModel->m_Triangles.empty())
        m_pModel->UpdateMeshGrid(m_pModel->GetAverageEdgeLength());
}

void CCastRetentionDlg::InitNew()
{
    m_nLibrary = 0, m_nRetention = 0;
    SetCurSel(IDC_PART_LIBRARY, 0);
    SetCurSel(IDC_PART_ITEM, 0);
    PrepareModelGrid();
    // There is nothing to accept until OnPick has placed a part.
    EnableDlgItem(IDOK, false);
    SaveAntagonist();
    SetHint(CastLibraryPartTexts::kPickHint);
}

int CCastRetentionDlg::InitEdit()
{
    CObjTriMesh stored;
    // The stored index is checked against the file table, because PlaceRetention later uses it as
    // a subscript without a test of its own.
    if (m_pEditedObject->m_ConstructionRecord.GetRetention(&m_nLibrary, &m_nRetention, &m_fDepth, m_Frame.m_X,
                                                           m_Frame.m_Y, m_Frame.m_Z, m_Frame.m_SurfaceNormal,
                                                           m_Frame.m_Pick, &stored, &m_Source) != 0 ||
        m_nRetention < 0 || m_nRetention >= static_cast<int>(RetentionElementFiles.size()))
        return -1;
    m_fDepth = std::clamp(m_fDepth, kMinDepth, kMaxDepth);
    SetCurSel(IDC_PART_LIBRARY, m_nLibrary);
    SetCurSel(IDC_PART_ITEM, m_nRetention);
    PrepareModelGrid();
    SaveAntagonist();
    if (m_pView)
        m_pView->EndInteractionState(false);
    StartPlacedPart(m_pEditedObject);
    // The stored mesh is taken over as it is. The library file is not read here, since m_Source
    // came from the record and serves later scaling and moving.
    TakeStoredPart(stored);
    EnableDlgItem(IDOK, true);
    return 0;
}

std::string CCastRetentionDlg::PlacedHint() const
{
    return CastLibraryPartTexts::kRetentionHint;
}

std::vector<std::string> CCastRetentionDlg::PlacedHelpLines() const
{
    return {"SHIFT + Mouse: Rotate / move / zoom view", "CTRL+LMB: Tilt retention", "Mouse: Rotate / move / zoom retention"};
}

bool CCastRetentionDlg::BuildsWall() const
{
    return false;
}

// ---- Placing -----------------------------------------------------------------------------------------

void CCastRetentionDlg::OnBeforePick(int x, int y, unsigned flags)
{
    // OnPick receives no screen position, so the cursor is kept here for the ray it may have to
    // send to the model.
    m_nPickX = x, m_nPickY = y;
}

// Handles only the first valid pick; once a part stands, later picks are ignored. The hit is
// copied, so that ModelUnderCursor can replace it with the point on the model without writing to
// the caller's array.
void CCastRetentionDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    auto* mesh = dynamic_cast<CObjTriMesh*>(object);
    if (m_bPlaced || !hit || !mesh || !m_pModel || code < 0 || code >= mesh->GetNumTriangles())
        return;
    float at[3] = {hit[0], hit[1], hit[2]};
    int triangle = code;
    // Stood on an element (a grid's strut, a connector) the part would follow that facet's
    // normal and end above the model, so that nothing of the model is cut from it.
    if (mesh != m_pModel && !ModelUnderCursor(m_nPickX, m_nPickY, at, triangle))
        return;
    const CQNLMeshTri& t = m_pModel->m_Triangles[static_cast<size_t>(triangle)];
    const float normal[3] = {t.nx, t.ny, t.nz};
    m_Frame.StandOnSurface(at, normal);
    m_fDepth = kFirstDepth;
    if (m_pView)
        m_pView->EndInteractionState(false);
    SetHint("");
    StartPlacedPart(nullptr);
    // If the part could not be started, OK stays disabled and nothing is loaded.
    if (!m_bPlaced)
        return;
    PlaceRetention(true);
    EnableDlgItem(IDOK, true);
}

// With reload the part is read afresh from the library, which also drops any scaling done with the
// wheel. Without it the current m_Source is used again. If loading fails, a message appears and
// the element keeps the shape it had.
void CCastRetentionDlg::PlaceRetention(bool reload)
{
    if (!m_bPlaced || !m_pElement)
        return;
    if (reload) {
        m_Source.Clear();
        const char* file = RetentionElementFiles[static_cast<size_t>(m_nRetention)];
        CCastIO io;
        if (io.LoadLibraryPart(file, &m_Source) != 0 || m_Source.m_Triangles.empty()) {
            m_Source.Clear();
            CastShowFailure(CastLibraryPartTexts::PartMissing(file, io.m_LibraryFault), "");
            return;
        }
    }
    m_Frame.PlaceRetention(m_Source, m_fDepth, *m_pElement);
    ElementChanged();
}

void CCastRetentionDlg::OnListChanged(int id)
{
    if (!StoreSelection(id, m_nLibrary, m_nRetention))
        return;
    // Before the first pick this returns at once, and the stored choice is simply the part that
    // OnPick will load.
    PlaceRetention(true);
    FocusView();
}

// ---- Mouse -----------------------------------------------------------------------------------------

int CCastRetentionDlg::DragModeAtStart(unsigned flags) const
{
    // CTRL is read when the drag starts, and TurnStep then goes by the stored mode.
    return (flags & MK_CONTROL) ? kTilting : kTurning;
}

void CCastRetentionDlg::TurnStep(float dx, float dy)
{
    if (m_nDragMode == kTilting)
        m_Frame.Tilt(*m_pElement, dx, dy, Camera(dx, dy));
    else
        m_Frame.RotateAboutNormal(*m_pElement, dx, dy, Camera(dx, dy));
}

// Finds the model triangle under the cursor, whatever else lies in front of it, because only the
// model's grid is searched. It returns false without a model, a grid or a cursor ray, and on a
// miss; hit and triangle are to be used only after true.
bool CCastRetentionDlg::ModelUnderCursor(int x, int y, float* hit, int& triangle) const
{
    float C[3], D[3];
    if (!m_pModel || !m_pModel->GetMeshGrid() || !QnlCursorRay(m_pView, x, y, C, D))
        return false;
    triangle = -1;
    m_pModel->GetMeshGrid()->FirstHitOnRay(C, D, triangle, hit);
    return triangle >= 0 && triangle < m_pModel->GetNumTriangles();
}

bool CCastRetentionDlg::SlideUnderCursor(int x, int y)
{
    int triangle = -1;
    float hit[3];
    // Off the model the part stays at its last place. On it, the part also takes the normal of the
    // new facet, keeping its depth and scale.
    if (!ModelUnderCursor(x, y, hit, triangle))
        return false;
    const CQNLMeshTri& t = m_pModel->m_Triangles[static_cast<size_t>(triangle)];
    const float normal[3] = {t.nx, t.ny, t.nz};
    m_Frame.SlideTo(hit, normal);
    PlaceRetention(false);
    return true;
}

void CCastRetentionDlg::OnRightDrag(int x, int y, unsigned flags)
{
    if (!m_bPlaced || !m_pElement)
        return;
    // The first event of a drag only records the start, so the part does not jump when the button
    // goes down. A drag already turning or tilting is left alone by the test below.
    if (m_nDragMode == kNoDrag) {
        m_nDragMode = kMoving;
        m_nLastX = x, m_nLastY = y;
        return;
    }
    if (m_nDragMode != kMoving || (x == m_nLastX && y == m_nLastY))
        return;
    m_nLastX = x, m_nLastY = y;
    SlideUnderCursor(x, y);
}

void CCastRetentionDlg::OnTransformEnd(int x, int y)
{
    if (m_nDragMode == kMoving)
        m_nDragMode = kNoDrag;
}

int CCastRetentionDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    if ((flags & (MK_SHIFT | MK_LBUTTON | MK_RBUTTON)) || !m_bPlaced || !m_pElement)
        return 0;
    // One notch of 120 changes the depth by 0.2 with CTRL; without it the part is scaled by 1.025,
    // or by 0.975 when turned back. The scaling is applied to m_Source itself, so the steps build
    // on each other.
    const auto signedDelta = static_cast<float>(static_cast<int16_t>(delta));
    if (flags & MK_CONTROL)
        m_fDepth = std::clamp(m_fDepth + signedDelta / 600.0f, kMinDepth, kMaxDepth);
    else
        CCastPartFrame::ScaleSource(m_Source, 1.0f + signedDelta / 4800.0f);
    PlaceRetention(false);
    return 1;
}

// Stores the placed mesh along with the scaled source, so that InitEdit can show the part at once
// and still move or scale it without the library.
void CCastRetentionDlg::WriteRecord(const CObjTriMesh& placed, int)
{
    m_pElement->m_ConstructionRecord.SetRetention(m_nLibrary, m_nRetention, m_fDepth, m_Frame.m_X, m_Frame.m_Y,
                                                  m_Frame.m_Z, m_Frame.m_SurfaceNormal, m_Frame.m_Pick, &placed,
                                                  &m_Source);
}
