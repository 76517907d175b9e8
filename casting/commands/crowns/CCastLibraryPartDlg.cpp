/*
 * Runs the common course of the dialogs that place a ready-made part on the model. Opening goes to
 * InitNew or InitEdit of the derived class; a pick or a stored record then creates the preview
 * element m_pElement. Mouse and wheel change its mesh through m_Frame, which holds the part's
 * origin and axes and has to stay in step with the mesh. CheckBuried compares part and model after
 * such changes and chooses the hint and the drawing. OnOK works on copies, hollows and cuts them,
 * and replaces the preview only when every step has succeeded.
 */
#include "casting/commands/crowns/CCastLibraryPartDlg.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/common/CastViewCamera.h"
#include "casting/construction/CCastSweptFinish.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "core/math/CQNLQTrafo.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/CQNLUserInterface.h"
#include "platform/CQNLViewHost.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tools/curves/CurveToolView.h"

namespace {
// Loose bits below this many triangles go in the repair of a finished part.
constexpr int kSmallPartTriangles = 100;
// A part of which less than this share of its volume stays outside the model lies in it: what
// the difference leaves is a sliver of its side or top, not the part.
constexpr float kLeastShareOutside = 0.5f;

// Whether the difference of the part with the model leaves less of it than kLeastShareOutside.
bool LeavesOnlyASliver(CObjTriMesh& part, CObjTriMesh& left)
{
    // Compares the volumes before and after the cut: of a part of 200, a rest of 90 is a sliver
    // and a rest of 110 is not. The centres are marked invalid first so that no outdated one is
    // used. A part without positive volume is never called a sliver.
    CQNLMeshFunc func;
    part.m_bCenterValid = false;
    left.m_bCenterValid = false;
    const float whole = func.Volume(&part);
    return whole > 0 && func.Volume(&left) < kLeastShareOutside * whole;
}
} // namespace

CCastLibraryPartDlg::CCastLibraryPartDlg(int templateId, std::string title, std::string name, float lift)
    : CCastConstructionDlg(templateId), m_Title(std::move(title)), m_ElementName(std::move(name)), m_fLift(lift)
{
    OnClicked(IDC_PART_SOLID, [this] { OnSolidClicked(); });
}

CCastLibraryPartDlg::~CCastLibraryPartDlg() = default;

// ---- Opening ---------------------------------------------------------------------------------------

bool CCastLibraryPartDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // The lists must be filled first, because InitNew and InitEdit select entries in them.
    FillLists();
    if (m_pEditedObject) {
        // When the record cannot be read the window is closed again, and no member is used after
        // DestroyWindow.
        if (InitEdit() != 0) {
            AfxMessageBox(CastConstructionTexts::kCannotEdit, MB_OK);
            DestroyWindow();
            return true;
        }
    } else {
        InitNew();
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

bool CCastLibraryPartDlg::StoreSelection(int id, int& library, int& item)
{
    const int selection = GetCurSel(id);
    // Any id other than IDC_PART_LIBRARY is taken as the item list.
    int& stored = id == IDC_PART_LIBRARY ? library : item;
    // No selection (negative) and an unchanged one both give false, which spares the caller
    // loading the same part again.
    if (selection < 0 || selection == stored)
        return false;
    stored = selection;
    return true;
}

void CCastLibraryPartDlg::FocusView()
{
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
}

void CCastLibraryPartDlg::TakeModel()
{
    const std::vector<CQNLObject*>& objects = GetObjects();
    // The first object is taken as the model. If there is none or it is not a triangle mesh,
    // m_pModel is null: OnOK then does nothing and CheckBuried finds no buried part.
    m_pModel = objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(objects.front());
    if (m_pApp)
        m_Frame.m_fAlignFactor = m_pApp->m_fAlignFactor;
}

void CCastLibraryPartDlg::ShowThickness(float thickness, bool solid)
{
    m_fThickness = thickness;
    SetDlgItemText(IDC_PART_THICKNESS, StrFormat("%.3f", thickness));
    CheckDlgButton(IDC_PART_SOLID, solid ? 1 : 0);
    // The field keeps showing the value while Solid is checked; it just cannot be edited.
    EnableDlgItem(IDC_PART_THICKNESS, !solid);
    CheckRadioButton(IDC_PART_AXIS_X, IDC_PART_FREE, IDC_PART_FREE);
}

void CCastLibraryPartDlg::OnSolidClicked()
{
    EnableDlgItem(IDC_PART_THICKNESS, IsDlgButtonChecked(IDC_PART_SOLID) != 1);
}

std::string CCastLibraryPartDlg::PlacedHint() const
{
    return CastLibraryPartTexts::kToothHint;
}

const char* CCastLibraryPartDlg::PartWord() const
{
    return "tooth";
}

std::string CCastLibraryPartDlg::BuriedHint() const
{
    return StrFormat(m_bPastBorder ? CastLibraryPartTexts::kPastBorderHint : CastLibraryPartTexts::kBuriedHint,
                     PartWord(), PlacedHint().c_str());
}

std::string CCastLibraryPartDlg::OcclusionHint(bool on) const
{
    // The warning about a buried part takes precedence over the occlusion hint.
    return m_bBuried ? BuriedHint() : CCastConstructionDlg::OcclusionHint(on);
}

void CCastLibraryPartDlg::CheckBuried()
{
    const bool placed = m_bPlaced && m_pElement && m_pModel && !m_pElement->m_Triangles.empty();
    // ReachesPastBorder is asked only when the part is not mostly behind the model, so at most one
    // of the two results is true.
    const bool inside = placed && CCastSweptFinish::MostlyBehind(*m_pElement, m_pModel);
    const bool past = placed && !inside && CCastSweptFinish::ReachesPastBorder(*m_pElement, m_pModel);
    if (inside == m_bBuried && past == m_bPastBorder)
        return;
    // Both flags are stored before the hint is set: BuriedHint chooses its text by m_bPastBorder,
    // and OcclusionHint keeps returning the warning while m_bBuried is true.
    m_bPastBorder = past;
    const bool buried = inside || past;
    m_bBuried = buried;
    SetHint(buried ? BuriedHint() : m_bOcclusionOn ? OcclusionHint(true) : PlacedHint());
}

std::vector<std::string> CCastLibraryPartDlg::PlacedHelpLines() const
{
    return {"SHIFT + Mouse: Rotate / move / zoom view", "Mouse: Rotate / move / zoom tooth"};
}

bool CCastLibraryPartDlg::BuildsWall() const
{
    return true;
}

bool CCastLibraryPartDlg::WheelScales() const
{
    return true;
}

void CCastLibraryPartDlg::StartPlacedPart(CQNLObject* edited)
{
    // On failure m_bPlaced stays false, which is how OnPick notices that there is no element.
    if (!AddPreviewElement(m_Title, m_ElementName, kPreviewColour, edited, false))
        return;
    m_pElement->m_fTransparency = 0.1f;
    m_bPlaced = true;
    SetHint(PlacedHint());
    SetHelpLines(PlacedHelpLines());
    if (m_pView)
        m_pView->SetInteractionState(5);
    SetOcclusionState(kOcclusionOff);
}

void CCastLibraryPartDlg::TakeStoredPart(const CObjTriMesh& stored)
{
    if (!m_pElement)
        return;
    // Only points and triangles are taken over, so everything derived from the old mesh (edges,
    // box, centre) is dropped or worked out again.
    m_pElement->m_Points = stored.m_Points;
    m_pElement->m_Triangles = stored.m_Triangles;
    m_pElement->DeleteEdges();
    m_pElement->CalcBoundingBox();
    m_pElement->m_bCenterValid = false;
    // The centre of the stored mesh becomes the frame's origin, about which later turns and
    // scalings work.
    m_pElement->GetCenter(m_Frame.m_Origin);
    CheckBuried();
    ElementChanged();
}

void CCastLibraryPartDlg::PartChanged(bool box)
{
    // While a drag is running only the display is refreshed. The box, the centre and the
    // comparison with the model wait for the end of the drag, so they are not repeated at every
    // mouse move.
    if (box && m_pElement) {
        m_pElement->CalcBoundingBox();
        m_pElement->m_bCenterValid = false;
        CheckBuried();
    }
    ElementChanged();
}

// ---- Placing -----------------------------------------------------------------------------------------

bool CCastLibraryPartDlg::LoadSource(CObjTriMesh& mesh)
{
    if (m_Source.m_Triangles.empty())
        return false;
    // The element gets a copy, so turning and scaling it leaves m_Source as it was read.
    mesh.m_Points = m_Source.m_Points;
    mesh.m_Triangles = m_Source.m_Triangles;
    mesh.DeleteEdges();
    mesh.CalcBoundingBox();
    mesh.m_bCenterValid = false;
    return true;
}

void CCastLibraryPartDlg::PlacePart(bool first)
{
    if (!m_bPlaced || !m_pElement)
        return;
    // The old mesh goes before the new one is loaded. If loading fails the element stays empty but
    // placed, and another part can still take its position.
    m_pElement->Clear();
    if (!LoadSource(*m_pElement)) {
        ElementChanged();
        return;
    }
    float reference[3];
    // The first placement brings the point that TopReference finds with m_fLift onto the pick.
    // Later ones bring the new part's centre onto the frame's origin, so it appears where the user
    // had moved the previous part.
    if (first)
        CCastPartFrame::TopReference(*m_pElement, m_fLift, reference);
    else
        m_pElement->GetCenter(reference);
    float target[3] = {m_Frame.m_Origin[0], m_Frame.m_Origin[1], m_Frame.m_Origin[2]};
    if (first)
        QnlCopy3(target, m_Frame.m_Pick);
    m_Frame.Pose(*m_pElement, reference, target);
    CheckBuried();
    ElementChanged();
}

void CCastLibraryPartDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    // Only the first pick places the part; once it is placed, further picks change nothing.
    if (m_bPlaced || !hit)
        return;
    // The frame is reset before the pick is stored in it, so the reset cannot wipe the pick.
    m_Frame.Reset();
    QnlCopy3(m_Frame.m_Pick, hit);
    if (m_pView)
        m_pView->EndInteractionState(false);
    SetHint("");
    StartPlacedPart(nullptr);
    // Without an element OK must stay disabled.
    if (!m_bPlaced)
        return;
    PlacePart(true);
    EnableDlgItem(IDOK, true);
}

// ---- Mouse -----------------------------------------------------------------------------------------

int CCastLibraryPartDlg::CheckedAdjust() const
{
    switch (GetCheckedRadioButton(IDC_PART_AXIS_X, IDC_PART_FREE)) {
    case IDC_PART_AXIS_X: return CCastPartFrame::kAxisX;
    case IDC_PART_AXIS_Y: return CCastPartFrame::kAxisY;
    case IDC_PART_AXIS_Z: return CCastPartFrame::kAxisZ;
    // With no axis button checked the part moves freely as well.
    default: return CCastPartFrame::kFree;
    }
}

CCastTelCrownView CCastLibraryPartDlg::Camera(float dx, float dy) const
{
    return CastViewCamera(m_pView, m_Frame.m_Origin, dx, dy);
}

int CCastLibraryPartDlg::DragModeAtStart(unsigned flags) const
{
    return kTurning;
}

void CCastLibraryPartDlg::TurnStep(float dx, float dy)
{
    const int adjust = CheckedAdjust();
    // A free turn needs only the mouse step, while a turn about a checked axis also needs the
    // cursor position at which the step began.
    if (adjust == CCastPartFrame::kFree)
        m_Frame.RotateFree(*m_pElement, dx, dy, Camera(dx, dy));
    else
        m_Frame.RotateAboutAxis(*m_pElement, adjust, dx, dy, static_cast<float>(m_nLastX),
                                static_cast<float>(m_nLastY), Camera(dx, dy));
}

void CCastLibraryPartDlg::OnDrag(int x, int y, unsigned flags)
{
    if (!m_bPlaced || !m_pElement)
        return;
    // The first event of a drag only records the position. If it comes at x = 100 and the next at
    // x = 104, the part turns by a step of 4 and does not jump.
    if (m_nDragMode == kNoDrag) {
        m_nDragMode = DragModeAtStart(flags);
        m_nLastX = x, m_nLastY = y;
        return;
    }
    // While the right button is moving the part the mode is kMoving, so left drag events are
    // ignored.
    if ((m_nDragMode != kTurning && m_nDragMode != kTilting) || (x == m_nLastX && y == m_nLastY))
        return;
    // TurnStep reads m_nLastX and m_nLastY as the start of the step, so they are advanced only
    // after it.
    TurnStep(static_cast<float>(x - m_nLastX), static_cast<float>(y - m_nLastY));
    m_nLastX = x, m_nLastY = y;
    PartChanged(false);
}

void CCastLibraryPartDlg::OnDragEnd(int x, int y)
{
    // Only a turn or tilt is ended here; a move in progress belongs to OnTransformEnd.
    if (m_nDragMode != kTurning && m_nDragMode != kTilting)
        return;
    m_nDragMode = kNoDrag;
    PartChanged(true);
}

void CCastLibraryPartDlg::OnRightDrag(int x, int y, unsigned flags)
{
    if (!m_bPlaced || !m_pElement)
        return;
    float C[3], D[3];
    if (m_nDragMode == kNoDrag) {
        m_nDragMode = kMoving;
        // The move is measured between points on the cursor rays, so the starting point is kept
        // here and nothing moves yet.
        if (QnlCursorRay(m_pView, x, y, C, D))
            QnlCopy3(m_LastPoint, C);
        m_nLastX = x, m_nLastY = y;
        return;
    }
    if (m_nDragMode != kMoving || (x == m_nLastX && y == m_nLastY))
        return;
    m_nLastX = x, m_nLastY = y;
    // If no ray is found m_LastPoint stays as it is, and the next step that succeeds makes up the
    // whole distance.
    if (!QnlCursorRay(m_pView, x, y, C, D))
        return;
    const int adjust = CheckedAdjust();
    if (adjust == CCastPartFrame::kFree)
        m_Frame.MoveFree(*m_pElement, m_LastPoint, C);
    else
        m_Frame.MoveAlongAxis(*m_pElement, adjust, m_LastPoint, C);
    QnlCopy3(m_LastPoint, C);
    PartChanged(false);
}

void CCastLibraryPartDlg::OnTransformEnd(int x, int y)
{
    if (m_nDragMode != kMoving)
        return;
    m_nDragMode = kNoDrag;
    PartChanged(true);
}

int CCastLibraryPartDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    // With SHIFT or a mouse button held, or before placement, the result is 0 and the part is left
    // alone. Otherwise it is 1, even where the part may not be scaled.
    if ((flags & (MK_SHIFT | MK_LBUTTON | MK_RBUTTON)) || !m_bPlaced || !m_pElement)
        return 0;
    if (!WheelScales())
        return 1;
    // The cast restores the sign of a delta passed as an unsigned 16-bit value: 65416 becomes
    // -120. A delta of 120 gives the factor 1.025 and -120 gives 0.975, so one step up and one
    // down end slightly below the starting size (0.999375).
    const float factor = 1.0f + static_cast<float>(static_cast<int16_t>(delta)) / 4800.0f;
    m_Frame.Scale(*m_pElement, factor, CheckedAdjust());
    // The wheel has no end event as a drag has, so the comparison with the model is made at every
    // step.
    CheckBuried();
    ElementChanged();
    return 1;
}

void CCastLibraryPartDlg::OnMouseMove(int x, int y, unsigned flags)
{
    // The distance label follows the cursor only while the occlusion display is on and no button
    // is held.
    if (!m_bPlaced || !m_bOcclusionOn || (flags & (MK_LBUTTON | MK_RBUTTON)))
        return;
    UpdateDistanceLabel(x, y);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Keys and drawing ----------------------------------------------------------------------------

bool CCastLibraryPartDlg::PreTranslateKey(unsigned key)
{
    // Enter is used up here to switch the antagonist display, so it does not act as OK.
    if (key == VK_RETURN) {
        CycleAntagonist();
        return true;
    }
    if (key == 'I' || key == 'i') {
        ToggleHelpText();
        return true;
    }
    return false;
}

void CCastLibraryPartDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (!PreTranslateKey(key))
        CCastConstructionDlg::OnKeyDown(key, repeat, flags);
}

void CCastLibraryPartDlg::DrawOverlay()
{
    if (!m_bPlaced)
        return;
    const float* o = m_Frame.m_Origin;
    glDisable(GL_LIGHTING);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    // Each axis is drawn ten times its vector to both sides of the origin, the first in red, the
    // second in green and the third in blue.
    for (int axis = 0; axis < 3; ++axis) {
        const float* a = m_Frame.Axis(axis);
        glColor3f(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
        glVertex3f(o[0] - 10 * a[0], o[1] - 10 * a[1], o[2] - 10 * a[2]);
        glVertex3f(o[0] + 10 * a[0], o[1] + 10 * a[1], o[2] + 10 * a[2]);
    }
    glEnd();
    glLineWidth(1.0f);
}

void CCastLibraryPartDlg::DrawInScene()
{
    if (!m_bPlaced)
        return;
    // A part inside the model is hidden by it: drawn once more over everything drawn so far,
    // shaded in its preview colour.
    if (m_bBuried && m_pElement)
        DrawShadedOverModel();
    DrawLabelAndHelp(true);
}

void CCastLibraryPartDlg::DrawShadedOverModel() const
{
    // Shaded by the view's own head light worked out here (the view's lights are off once its
    // objects are drawn): each facet in the preview colour, darker the more it turns away from
    // the viewer, so that the part's shape is seen and not one flat patch.
    float v[3] = {0, 0, -1};
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(v);
    // The colour holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
    const float r = static_cast<float>(kPreviewColour & 0xFF) / 255.0f;
    const float g = static_cast<float>((kPreviewColour >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((kPreviewColour >> 16) & 0xFF) / 255.0f;
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
    // With the depth values cleared the model no longer hides the part, while the part's own
    // facets still hide each other. glPopAttrib restores the depth settings but not the cleared
    // values, so whatever is drawn later is no longer hidden by the model either.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    const std::vector<CQNLPt>& points = m_pElement->m_Points;
    glBegin(GL_TRIANGLES);
    for (const CQNLMeshTri& t : m_pElement->m_Triangles) {
        // The absolute value lights a facet the same from both sides. Seen edge-on it gets 0.25 of
        // the colour, at 60 degrees 0.25 + 0.75 * 0.5 = 0.625, and face-on the full colour.
        const float facing = std::fabs(t.nx * v[0] + t.ny * v[1] + t.nz * v[2]);
        const float light = 0.25f + 0.75f * facing;
        glColor3f(r * light, g * light, b * light);
        for (const int i : t.v) {
            const CQNLPt& p = points[static_cast<size_t>(i)];
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
    glPopAttrib();
}

// ---- OK, Cancel and closing ----------------------------------------------------------------------

void CCastLibraryPartDlg::OnOK()
{
    if (!m_bPlaced || !m_pElement || !m_pModel || m_pElement->m_Triangles.empty())
        return;
    // The part as placed, for the record; the wall and the difference work on copies, so a
    // failure leaves the preview as it was.
    const CObjTriMesh placed(*m_pElement);
    CObjTriMesh walled(placed);
    // A part type that builds no wall counts as solid, and is recorded as solid too.
    const bool solid = !BuildsWall() || IsDlgButtonChecked(IDC_PART_SOLID) == 1;
    if (!solid) {
        // The thickness is read into a local variable, so an attempt that fails further down
        // leaves m_fThickness unchanged.
        float thickness = m_fThickness;
        GetDlgItemFloat(IDC_PART_THICKNESS, thickness);
        if (CCastPartFrame::Hollow(walled, thickness, walled) != 0) {
            AfxMessageBox(CastConstructionTexts::kFinalizingFailed, MB_OK);
            return;
        }
    }
    // Nothing of a part inside the model would remain: the user is told to move it out.
    if (CCastSweptFinish::LiesBehind(placed, m_pModel)) {
        AfxMessageBox(StrFormat(CastLibraryPartTexts::kBuriedPart, PartWord()), MB_OK);
        return;
    }
    CObjTriMesh result;
    // The order of the tests on this result matters: a part with nothing or only a sliver left
    // must be caught before the general failure test, which would show a different message.
    const int code = CCastSweptFinish::SubtractAround(&walled, m_pModel, &result);
    // Nothing of it would be left, or of a tooth only a sliver that reaches out of the model:
    // the same fault as a part wholly inside.
    if (code == CCastSweptFinish::kNothingOutside || (code == 0 && RefusesSlivers() && LeavesOnlyASliver(walled, result))) {
        AfxMessageBox(StrFormat(CastLibraryPartTexts::kBuriedPart, PartWord()), MB_OK);
        return;
    }
    if (code != 0 || result.m_Triangles.empty()) {
        // A part mostly inside the model often leaves it where the model is open (below its
        // border), where the model cannot be cut from it: the user is told to move it out.
        if (CCastSweptFinish::ReachesPastBorder(walled, m_pModel))
            AfxMessageBox(StrFormat(CastLibraryPartTexts::kPastBorderPart, PartWord()), MB_OK);
        else if (CCastSweptFinish::MostlyBehind(placed, m_pModel))
            AfxMessageBox(StrFormat(CastLibraryPartTexts::kMostlyBuriedPart, PartWord()), MB_OK);
        else
            AfxMessageBox(CastConstructionTexts::kFinalizingFailed, MB_OK);
        return;
    }
    // Where the part stands on a slope the difference can leave triangles that cross each
    // other at the cut: the finished element is repaired until it passes the casting checks,
    // and an element that does not is not finished.
    if (!CCastMeshHealing().HealUntilClean(&result, kSmallPartTriangles)) {
        AfxMessageBox(StrFormat(CastLibraryPartTexts::kNotClean, PartWord()), MB_OK);
        return;
    }
    // Every step has succeeded by now, so the thickness can be kept. This has to come before
    // StoreDefaults and WriteRecord, which both use m_fThickness.
    if (BuildsWall())
        GetDlgItemFloat(IDC_PART_THICKNESS, m_fThickness);
    StoreDefaults();
    *m_pElement = result;
    m_pElement->CalcBoundingBox();
    m_pElement->CalcNormals();
    m_pElement->m_fTransparency = 0.5f;
    // The record gets the part before hollowing and cutting. Editing therefore starts from the
    // whole part, and OK makes the wall and the cut afresh.
    WriteRecord(placed, solid ? 1 : 0);
    FinishElement(kElementColour);
}

void CCastLibraryPartDlg::OnCancel()
{
    // The step is undone while it still counts as started; PostNcDestroy clears m_bStepStarted.
    UndoStep();
    DestroyWindow();
}

void CCastLibraryPartDlg::PostNcDestroy()
{
    // This runs however the window was closed, so the antagonist and the display mode are put back
    // here and not in OnOK or OnCancel.
    RestoreAntagonist();
    SetOcclusionState(0);
    if (m_pDoc) {
        m_pDoc->SetCastConstDisplayMode(CQNLObject::kGouraud);
        m_pDoc->UpdateAllViews(1);
    }
    // Cleared before the base class runs, so that it finds no open step.
    m_bStepStarted = false;
    CCastConstructionDlg::PostNcDestroy();
}

std::string CastLibraryPartTexts::PartMissing(const char* part, const std::string& fault)
{
    // A fault reported by the archive is shown as it is; the general text naming the part is used
    // only when there is none.
    return fault.empty() ? StrFormat(kPartMissing, part) : fault;
}
