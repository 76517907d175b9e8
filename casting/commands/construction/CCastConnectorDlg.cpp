/*
 * Builds a connector between two crowns from one picked point on each, lets the user reshape it,
 * and on OK closes the tube and subtracts the model from it. Picks, drags, wheel turns and a typed
 * area change m_Connector and then go through Rebuild. Success leads to BecomeValid; failure leads
 * to Refuse while no connector stands, or puts the last good values and mesh back while one does.
 * m_bValid separates those two phases, and m_bAdjust marks a third one in which the mouse drives
 * two curve editors instead of the picked points. The state of each picked point is its crown's
 * index in m_Crowns, on which dragging, adjusting and drawing depend.
 */
#include "casting/commands/construction/CCastConnectorDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/construction/CCastSweptFinish.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tools/curves/CurveToolView.h"

namespace {

constexpr float kPi = 3.1415927f;
// How far a stored point may lie from its crown when the connector is edited again.
constexpr float kEditTolerance = 0.03f;
// Loose parts of fewer triangles go when a finished connector is repaired.
constexpr int kSmallPartTriangles = 100;

// The points of the cloud as one GL primitive of the mode.
void DrawPoints(const CObjPtCloud& points, GLenum mode)
{
    glBegin(mode);
    for (const CQNLPt& p : points.m_Points)
        glVertex3f(p.x, p.y, p.z);
    glEnd();
}

} // namespace

CCastConnectorDlg::CCastConnectorDlg() : CCastConstructionDlg(602)
{
    m_nInteractionKind = 1;
    m_bWheelToView = true; // the wheel over the window acts as over the view
    OnClicked(IDC_CONNECTOR_ADJUST, [this] { OnAdjust(); });
    OnClicked(IDC_CONNECTOR_FINISH, [this] { OnFinish(); });
}

CCastConnectorDlg::~CCastConnectorDlg() = default;

// ---- Opening ---------------------------------------------------------------------------------------

bool CCastConnectorDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    const int result = m_pEditedObject ? InitEdit() : InitNew();
    // InitNew returns 0 throughout, so this path belongs to an edited connector whose record or
    // crowns do not serve.
    if (result < 0) {
        AfxMessageBox(CastConnectorTexts::kEditImpossible, MB_OK);
        DestroyWindow();
        return true;
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CCastConnectorDlg::TakeObjects()
{
    // The order of crowns taken here is what the state of the picked points refers to, so it must
    // be settled before a point is given its crown.
    m_Connector.m_Crowns = TakeModelAndMeshes();
    SetObjects(std::vector<CQNLObject*>(m_Connector.m_Crowns.begin(), m_Connector.m_Crowns.end()));
    // Picking and the matching of stored points both work through the crowns' mesh grids and pass
    // over a crown that has none.
    CCastConnector::PrepareCrownGrids(m_Connector.m_Crowns);
}

void CCastConnectorDlg::ShowArea()
{
    // The area of an ellipse from its two radii: 0.618 and 1.03 show as 2.00.
    SetDlgItemText(IDC_CONNECTOR_AREA, StrFormat("%.2f", kPi * m_Connector.m_fRadiusX * m_Connector.m_fRadiusY));
}

void CCastConnectorDlg::ShowStage(int stage)
{
    // Stage 0 is picking, 1 a connector that can be dragged and resized, and any other value the
    // adjusting of the border curves.
    switch (stage) {
    case 0:
        SetHelpLines({"Mouse: Transform view", "SHIFT + Wheel: Alter area", "SHIFT + LMB: Pick Position"});
        SetHint("SHIFT + LMB to pick, SHIFT + Wheel to alter area, Mouse to transform view");
        break;
    case 1:
        SetHelpLines({"Mouse: Transform view", "CTRL + Wheel: Alter transition", "X + Wheel: Alter width",
                      "Y + Wheel: Alter height", "SHIFT + Wheel: Alter area", "LMB: Drag Points"});
        SetHint("LMB to drag, SHIFT + Wheel to alter area, CTRL + Wheel to alter transition, Mouse to transform view");
        break;
    default:
        SetHelpLines({"Mouse: Transform view", "LMB: Drag control points"});
        SetHint("LMB to drag contol points, Mouse to transform view");
        break;
    }
}

int CCastConnectorDlg::InitNew()
{
    const CQNLApp* app = m_pApp;
    const bool stored = app && app->m_nStoreDimensions == 1;
    m_Connector.m_fRadiusX = stored ? app->m_fDefConnectorXRad : 0.618f;
    m_Connector.m_fRadiusY = stored ? app->m_fDefConnectorYRad : 1.03f;
    ShowArea();
    // OK and Adjust stay off until BecomeValid finds a connector standing.
    EnableDlgItem(IDOK, false);
    EnableDlgItem(IDC_CONNECTOR_ADJUST, false);
    ShowDlgItem(IDC_CONNECTOR_FINISH, false);
    TakeObjects();
    ShowStage(0);
    return 0;
}

int CCastConnectorDlg::InitEdit()
{
    // The order of these six lists must match the one OnOK passes to SetConnector.
    CObjPtCloud* lists[6] = {&m_Connector.m_Picked, &m_Connector.m_Curve1, &m_Connector.m_Curve2,
                             &m_Connector.m_Middle, &m_Connector.m_Border1, &m_Connector.m_Border2};
    // Receives the tube as it was before closing and subtraction, which OnOK stores for this
    // purpose, so editing resumes from the open shape and not from the finished one.
    CObjTriMesh tube;
    if (m_pEditedObject->m_ConstructionRecord.GetConnector(&m_Connector.m_fRadiusX, &m_Connector.m_fRadiusY,
                                                           &m_Connector.m_fTransition, lists, &tube) != 0)
        return -1;
    ShowArea();
    TakeObjects();
    // The rest of the dialog takes points 0 and 1 for granted once a connector stands, so any
    // other count ends the edit.
    if (m_Connector.m_Picked.GetNumPoints() != 2)
        return -1;
    // Each stored point belongs to the nearest crown within 0.03 mm (the earlier on a tie).
    for (CQNLPt& p : m_Connector.m_Picked.m_Points) {
        const float at[3] = {p.x, p.y, p.z};
        int best = -1;
        float bestDistance = 0;
        for (size_t c = 0; c < m_Connector.m_Crowns.size(); ++c) {
            // Distances are compared by absolute value, so their sign does not matter in the
            // choice of crown.
            const CQNLMeshGrid* grid = m_Connector.m_Crowns[c]->GetMeshGrid();
            float s, t, distance;
            int code;
            if (grid && grid->FindClosestTriangle(at, kEditTolerance, s, t, distance, code, 0) &&
                (best < 0 || std::fabs(distance) < bestDistance))
                best = static_cast<int>(c), bestDistance = std::fabs(distance);
        }
        // One point without a crown in reach makes the whole edit fail; OnInitDialog then reports
        // it and closes the window.
        if (best < 0)
            return -1;
        // Overwrites the stored index with one that fits the crowns as they are listed now.
        p.state = best;
    }
    // Both points exist already, so picking ends; they are moved by dragging from here on.
    if (m_pView)
        m_pView->EndInteractionState(false);
    SetHint("");
    if (!AddPreviewElement(CastConnectorTexts::kTitle, "Connector", kPreviewColour, m_pEditedObject, false))
        return -1;
    // The stored tube is shown as it is, without a Rebuild. Points and triangles are replaced
    // directly, so edges and bounding box of the former mesh have to be renewed after them.
    m_pElement->m_Points = tube.m_Points;
    m_pElement->m_Triangles = tube.m_Triangles;
    m_pElement->DeleteEdges();
    m_pElement->CalcBoundingBox();
    m_pElement->m_fTransparency = 0.5f;
    ShowStage(1);
    EnableDlgItem(IDOK, true);
    EnableDlgItem(IDC_CONNECTOR_ADJUST, true);
    ShowDlgItem(IDC_CONNECTOR_FINISH, false);
    // Set by hand because BecomeValid is not called here; the buttons and the stage above are what
    // it would have set.
    m_bValid = true;
    return 0;
}

// ---- Picking and the picked points ----------------------------------------------------------------

void CCastConnectorDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    // Picks count in interaction state 2 alone. BecomeValid ends that state and Refuse brings it
    // back.
    if (!hit || !m_pView || m_pView->GetInteractionState() != 2 || m_bClosing || m_bAdjust)
        return;
    // A hit on an object that is not one of the crowns is ignored.
    const auto found = std::find(m_Connector.m_Crowns.begin(), m_Connector.m_Crowns.end(), object);
    if (found == m_Connector.m_Crowns.end())
        return;
    CQNLPt p;
    p.x = hit[0], p.y = hit[1], p.z = hit[2];
    // The normal's x carries the object's id. The added 0.1 leaves room for rounding: an id of 7
    // is kept as 7.1 and gives 7 again when cut to an integer.
    p.nx = static_cast<float>(object->GetId()) + 0.1f, p.ny = p.nz = 0.0f;
    p.colour = 0xC0C0C0;
    p.state = static_cast<int>(found - m_Connector.m_Crowns.begin());
    CObjPtCloud& picked = m_Connector.m_Picked;
    if (picked.GetNumPoints() == 2) {
        // A pick after a refusal replaces the pick on the same crown, else the nearer one.
        if (m_bValid)
            return;
        // The same crown comes first, so that the two picks stay on different crowns where
        // possible. With picks on crowns 0 and 2, a new one on 2 replaces the second, while one on
        // crown 1 replaces whichever pick lies nearer.
        int replaced = picked.m_Points[0].state == p.state ? 0 : picked.m_Points[1].state == p.state ? 1 : -1;
        if (replaced < 0) {
            auto d2 = [&](const CQNLPt& q) { return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z); };
            replaced = d2(picked.m_Points[0]) <= d2(picked.m_Points[1]) ? 0 : 1;
        }
        picked.m_Points[static_cast<size_t>(replaced)] = p;
        if (Rebuild(true))
            BecomeValid();
        else
            Refuse(true);
    } else {
        picked.AddPoint(p);
        if (picked.GetNumPoints() == 2) {
            SetHint("");
            // The element is made at the second pick and must exist before Rebuild, which returns
            // false without one.
            if (AddPreviewElement(CastConnectorTexts::kTitle, "Connector", kPreviewColour, nullptr, false)) {
                m_pElement->m_fTransparency = 0.5f;
                // Gives the still empty element the extent of the two picks before the first
                // build.
                picked.CalcBoundingBox();
                float b[6];
                picked.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
                m_pElement->SetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
                ShowStage(1);
                if (Rebuild(true))
                    BecomeValid();
                else
                    Refuse(true);
            }
        }
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

bool CCastConnectorDlg::Rebuild(bool search)
{
    // With search the connector may be placed some way off the picks, without it the picks are
    // taken as they are. In both cases the element is emptied first and stays empty after a
    // failure, so a caller that wants to return to the former tube must copy it beforehand.
    if (!m_pElement)
        return false;
    m_pElement->Clear();
    CCastConnector& c = m_Connector;
    const bool built = (search ? c.BuildNearPicks(m_pElement) : c.Build(m_pElement)) == 0;
    if (!built)
        m_pElement->Clear();
    ElementChanged();
    // Tells the user about the shift, since the connector then does not stand exactly where it was
    // picked.
    if (built && search && c.m_fShift > 0 && m_pApp)
        m_pApp->SetStatusText(StrFormat("The connector was placed %.2f mm from the picks, where its section fits on "
                                        "both crowns.",
                                        c.m_fShift),
                              0);
    return built;
}

void CCastConnectorDlg::Refuse(bool ask)
{
    // Without ask just the buttons, the state and the hint change, which suits calls made during a
    // drag or a wheel turn. With ask the user gets a message box and, where a smaller section
    // fits, the choice to take it.
    EnableDlgItem(IDOK, false);
    EnableDlgItem(IDC_CONNECTOR_ADJUST, false);
    m_bValid = false;
    // The picks stay; a new SHIFT + click replaces one of them, a drag moves one.
    if (m_pView && m_pView->GetInteractionState() != 2)
        m_pView->SetInteractionState(2);
    const std::string why = FailureText();
    SetHint(why);
    if (!ask)
        return;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CCastConnector& c = m_Connector;
    float rx = 0, ry = 0, shift = 0;
    // With both points on one crown no size of section would help, so the search for a smaller one
    // is skipped.
    const bool fits = c.m_nFailure != CCastConnector::kSameCrown && c.LargestFit(kMinRadius, rx, ry, shift);
    if (!fits) {
        AfxMessageBox(why + (c.m_nFailure == CCastConnector::kSameCrown ? "" : "\nNo smaller section fits near the picks either."),
                      MB_OK);
        return;
    }
    // Widths and heights are given at the crowns, where the transition widens the section on both
    // sides: a radius of 0.6 with a transition of 0.3 reads 1.80 mm. The areas use the radii
    // alone, like the field.
    const std::string smaller =
        StrFormat("\nThe largest section that fits near the picks has %.2f mm² (%.2f mm wide, %.2f mm high at the "
                  "crowns), %.2f mm from the picks; the typed area is %.2f mm².\n\nTake the smaller section?",
                  kPi * rx * ry, 2 * (rx + c.m_fTransition), 2 * (ry + c.m_fTransition), shift,
                  kPi * c.m_fRadiusX * c.m_fRadiusY);
    if (AfxMessageBox(why + smaller, MB_YESNO) != IDYES)
        return;
    // The smaller radii become the connector's own before the build, and after a success the area
    // field is refreshed to show them in place of the typed area.
    c.m_fRadiusX = rx, c.m_fRadiusY = ry;
    if (!Rebuild(true))
        return;
    BecomeValid();
    ShowArea();
    if (m_pApp)
        m_pApp->SetStatusText(StrFormat("The connector's section was made smaller, as confirmed: %.2f mm wide, %.2f "
                                        "mm high at the crowns, area %.2f mm².",
                                        2 * (rx + c.m_fTransition), 2 * (ry + c.m_fTransition), kPi * rx * ry),
                              0);
}

std::string CCastConnectorDlg::FailureText() const
{
    const CCastConnector& c = m_Connector;
    // The text reads the radii, the transition and the failure as they stand in m_Connector, so it
    // must be fetched before a caller puts older radii back. Without a known failure it is empty.
    const char* which = c.m_nFailedPick == 0 ? "first" : "second";
    const float width = 2 * (c.m_fRadiusX + c.m_fTransition), height = 2 * (c.m_fRadiusY + c.m_fTransition);
    switch (c.m_nFailure) {
    case CCastConnector::kSameCrown:
        return "No connector: both points lie on the same crown. Pick one point on each of two crowns.";
    case CCastConnector::kSectionPastCrown:
        return StrFormat("No connector: its section (%.2f mm wide, %.2f mm high at the crowns) reaches past the "
                         "edge of the %s crown picked (the red points in the view, beside the section drawn between "
                         "the picks). Pick on the sides of the two crowns that face each other, farther from the "
                         "crowns' edges, so that the whole section lies on each crown.",
                         width, height, which);
    case CCastConnector::kSectionBehindFace:
        return StrFormat("No connector: part of its section (%.2f mm wide, %.2f mm high at the crowns) falls "
                         "behind the facing side of the %s crown picked (the red points in the view, beside the section "
                         "drawn between the picks). Pick on the sides of the two crowns that face each other, where "
                         "they face each other squarely.",
                         width, height, which);
    case CCastConnector::kCrownsOverlap:
        return "No connector: the two crowns overlap where picked, so a connector there would run from one crown "
               "back into the other. Pick on the sides of the two crowns that face each other, where a gap stands "
               "between them beside their contact.";
    case CCastConnector::kTubeCrosses:
        return StrFormat("No connector: its tube (%.2f mm wide, %.2f mm high at the crowns) would cross itself "
                         "there, where the crowns overlap or stand too close. Pick on the sides of the two crowns "
                         "that face each other, where a gap stands between them beside their contact.",
                         width, height);
    default:
        return {};
    }
}

void CCastConnectorDlg::BecomeValid()
{
    // A standing connector takes no further picks (its points are dragged).
    if (m_pView && m_pView->GetInteractionState() == 2)
        m_pView->EndInteractionState(false);
    // Runs after each successful drag step or wheel turn, so it stops here when the buttons and
    // help lines are already set.
    if (m_bValid)
        return;
    ShowStage(1);
    EnableDlgItem(IDOK, true);
    EnableDlgItem(IDC_CONNECTOR_ADJUST, true);
    m_bValid = true;
}

bool CCastConnectorDlg::PickOnCrowns(int x, int y, float* hit, int& crown, float& tolerance2)
{
    float P[3], Q[3], D[3];
    if (!QnlCursorRay(m_pView, x, y, P, D))
        return false;
    // A second ray, ten pixels further in x and y, gives the tolerance: the squared distance
    // between the two ray origins, which UpdateHover hands on to find the point under the cursor.
    QnlCursorRay(m_pView, x + 10, y + 10, Q, D);
    tolerance2 = QnlDistance2(P, Q);
    crown = -1;
    float nearest = 0;
    for (size_t c = 0; c < m_Connector.m_Crowns.size(); ++c) {
        const CObjTriMesh* mesh = m_Connector.m_Crowns[c];
        // Hidden crowns are passed over, so a point cannot land on a surface the user does not
        // see.
        if (!mesh->IsVisible() || !mesh->GetMeshGrid())
            continue;
        int triangle = -1;
        float at[3];
        mesh->GetMeshGrid()->FirstHitOnRay(P, D, triangle, at);
        if (triangle < 0)
            continue;
        const float distance = QnlDistance2(P, at);
        // The hit nearest to the ray's origin wins, so a crown in front covers the one behind. Hit
        // is written for a crown found and means nothing when the result is false.
        if (crown < 0 || distance < nearest) {
            crown = static_cast<int>(c), nearest = distance;
            QnlCopy3(hit, at);
        }
    }
    return crown >= 0;
}

void CCastConnectorDlg::UpdateHover(int x, int y)
{
    float hit[3], tolerance2 = 0;
    int crown = -1;
    // Off the crowns a null position is passed. The hovered index decides which point a press of
    // the left button grabs.
    const bool onCrown = PickOnCrowns(x, y, hit, crown, tolerance2);
    HoverPoint(m_Connector.m_Picked, onCrown ? hit : nullptr, tolerance2, m_nHovered);
}

void CCastConnectorDlg::DragPickedPoint(int x, int y)
{
    if (!m_bDragging || m_nHovered < 0 || m_nHovered >= m_Connector.m_Picked.GetNumPoints())
        return;
    float hit[3], tolerance2 = 0;
    int crown = -1;
    // While the cursor is off the crowns the point waits at its last place.
    if (!PickOnCrowns(x, y, hit, crown, tolerance2))
        return;
    CQNLPt& p = m_Connector.m_Picked.m_Points[static_cast<size_t>(m_nHovered)];
    // Point and mesh are copied before the attempt, because Rebuild empties the element even when
    // it then fails.
    const CQNLPt before = p;
    const CObjTriMesh saved = m_pElement ? *m_pElement : CObjTriMesh();
    p.x = hit[0], p.y = hit[1], p.z = hit[2];
    // The point may change crowns during a drag, so its index follows the crown that was hit.
    p.state = crown;
    // Until a connector stands, a point dragged looks for the nearest place where the section
    // fits as the picks do; afterwards a drag keeps the place it is given.
    if (m_bStepStarted && Rebuild(!m_bValid)) {
        BecomeValid();
    } else if (m_bValid) {
        // A standing connector does not give way to a failed step: the point goes back to where it
        // was and the former mesh is shown again, so the drag seems to halt at the last place that
        // works.
        p = before;
        if (m_pElement) {
            m_pElement->m_Points = saved.m_Points;
            m_pElement->m_Triangles = saved.m_Triangles;
            m_pElement->DeleteEdges();
            m_pElement->CalcBoundingBox();
            ElementChanged();
        }
    } else {
        // Why not, while the point moves; the question comes when it is let go.
        Refuse(false);
        // Makes OnLButtonUp ask once at the end instead of at each move.
        m_bDragRefused = true;
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Mouse -----------------------------------------------------------------------------------------

CObjTriMesh* CCastConnectorDlg::CrownOf(int point) const
{
    // Null for a point not picked yet or a state that names no crown; callers test for it before
    // they use the crown.
    if (point < 0 || point >= m_Connector.m_Picked.GetNumPoints())
        return nullptr;
    const int c = m_Connector.m_Picked.m_Points[static_cast<size_t>(point)].state;
    return c >= 0 && c < static_cast<int>(m_Connector.m_Crowns.size()) ? m_Connector.m_Crowns[static_cast<size_t>(c)]
                                                                       : nullptr;
}

void CCastConnectorDlg::RebuildTubeFromBorders()
{
    if (!m_pElement)
        return;
    // Makes the mesh from the two borders and the middle as they are, without Build and its test
    // of the section, so changes made by hand to a border go straight into the tube.
    m_pElement->Clear();
    CCastConnector::BuildTubeMesh(m_Connector.m_Border1, m_Connector.m_Border2, m_Connector.m_Middle, m_pElement);
    ElementChanged();
}

void CCastConnectorDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    if (m_bClosing || m_Connector.m_Picked.GetNumPoints() != 2)
        return;
    if (m_bAdjust) {
        // A press first inserts a control point in the highlighted editor, and the correction
        // begins only if that gives an index of 0 or more. With nothing highlighted r stays -1 and
        // the press does nothing.
        int r = -1;
        for (CQNLControlPointCorrection* editor : {&m_Editor1, &m_Editor2})
            if (editor->m_nHighlight >= 0)
                r = editor->InsertControlPoint();
        if (r < 0)
            return;
        for (CQNLControlPointCorrection* editor : {&m_Editor1, &m_Editor2})
            if (editor->m_nHighlight >= 0)
                editor->BeginCorrection();
        return;
    }
    if (m_nHovered < 0 || m_bDragging || !m_pView)
        return;
    m_bDragging = true;
    // The view's own mouse mode is kept aside for the length of the drag and put back by
    // OnLButtonUp.
    m_nSavedMouseMode = m_pView->GetMouseMode();
    m_pView->SetMouseMode(1);
}

void CCastConnectorDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    if (m_bAdjust) {
        int r = -1;
        for (CQNLControlPointCorrection* editor : {&m_Editor1, &m_Editor2})
            if (editor->m_nHighlight >= 0)
                r = editor->EndCorrection();
        // Without a highlighted editor r is still -1, so a release after an idle press also ends
        // here.
        if (r != 0)
            return;
        // The sides are crossed: the first editor and curve belong to the crown of point 1, the
        // second ones to the crown of point 0. Swapping them would rebuild a border on the wrong
        // crown.
        if (m_Editor1.m_nHighlight >= 0 && CrownOf(1)) {
            // The editor takes up the corrected curve again first; then the border is rebuilt from
            // the curve on its crown, and last the tube from both borders.
            m_Editor1.SetCurve(&m_Connector.m_Curve1, true);
            CCastConnector::RebuildBorder(m_Connector.m_Curve1, *CrownOf(1), m_Connector.m_Border1);
            RebuildTubeFromBorders();
        }
        if (m_Editor2.m_nHighlight >= 0 && CrownOf(0)) {
            m_Editor2.SetCurve(&m_Connector.m_Curve2, true);
            CCastConnector::RebuildBorder(m_Connector.m_Curve2, *CrownOf(0), m_Connector.m_Border2);
            RebuildTubeFromBorders();
        }
        return;
    }
    if (!m_bDragging)
        return;
    m_bDragging = false;
    if (m_pView)
        m_pView->SetMouseMode(m_nSavedMouseMode);
    // A drag that ends without a connector says why (and offers a smaller section that fits).
    if (m_bDragRefused && !m_bValid)
        Refuse(true);
    // Cleared after the question, so the next drag starts without an old refusal.
    m_bDragRefused = false;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastConnectorDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (m_bClosing || m_Connector.m_Picked.GetNumPoints() != 2)
        return;
    if (m_bAdjust) {
        // Keeps editor, curve, border and point index together, with the same crossing of sides as
        // in OnLButtonUp.
        struct Side {
            CQNLControlPointCorrection& editor;
            CObjPtCloud& curve;
            CObjPtCloud& border;
            int point;
        } sides[2] = {{m_Editor1, m_Connector.m_Curve1, m_Connector.m_Border1, 1},
                      {m_Editor2, m_Connector.m_Curve2, m_Connector.m_Border2, 0}};
        // The border and the tube follow the curve at each move for which Drag returns 0, so the
        // user sees the result before letting go.
        for (Side& side : sides)
            if (side.editor.m_nHighlight >= 0 && side.editor.Drag(x, y, flags) == 0 && CrownOf(side.point)) {
                CCastConnector::RebuildBorder(side.curve, *CrownOf(side.point), side.border);
                RebuildTubeFromBorders();
            }
        // While a button is held the highlight must stay as it is, since it says which editor is
        // being dragged.
        if (flags & (MK_LBUTTON | MK_RBUTTON))
            return;
        m_Editor1.m_nHighlight = m_Editor2.m_nHighlight = -1;
        int h1 = -1, h2 = -1;
        if (CrownOf(1) && CrownOf(1)->IsVisible())
            h1 = m_Editor1.Hover(x, y, true);
        // The second curve is tried only when the first is not under the cursor, so that a press
        // does not act on both at once.
        if (h1 < 0 && CrownOf(0) && CrownOf(0)->IsVisible())
            h2 = m_Editor2.Hover(x, y, true);
        if (h1 < 0)
            m_Editor1.ClearHighlight();
        if (h2 < 0)
            m_Editor2.ClearHighlight();
        return;
    }
    // Returns at once unless a point is being dragged. The hover is left alone while a button is
    // down, or the drag could pass to the other point.
    DragPickedPoint(x, y);
    if (!(flags & (MK_LBUTTON | MK_RBUTTON)))
        UpdateHover(x, y);
}

// ---- Size ------------------------------------------------------------------------------------------

int CCastConnectorDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    // The result tells whether the turn was used here. A turn without a modifier or a held X or Y
    // returns 0; one that meets a limit further down changes nothing but still returns 1.
    if (!(flags & (MK_SHIFT | MK_CONTROL)) && !m_bXHeld && !m_bYHeld)
        return 0;
    if (m_bAdjust || !m_bStepStarted || !m_pElement)
        return 0;
    CCastConnector& c = m_Connector;
    const float rx = c.m_fRadiusX, ry = c.m_fRadiusY, transition = c.m_fTransition;
    const CObjTriMesh saved(*m_pElement);
    // The cast restores the sign of a delta that arrives as an unsigned 16-bit value. One notch of
    // 120 makes a step of 0.05 mm.
    const float step = static_cast<float>(static_cast<int16_t>(delta)) / 2400.0f;
    auto clamp = [](float r) { return std::clamp(r, kMinRadius, kMaxRadius); };
    auto ratioHolds = [](float a, float b) { return std::max(a, b) < kMaxRatio * std::min(a, b); };
    bool taken = false;
    // SHIFT goes before X and X before Y, while CTRL is tested separately below, so one turn can
    // change both the area and the transition.
    if (flags & MK_SHIFT) {
        // Both radii take the same step: one notch turns 0.618 and 1.03 into 0.668 and 1.08. If
        // either is already at its limit, or the ratio would reach kMaxRatio, neither moves.
        const float nx = clamp(rx + step), ny = clamp(ry + step);
        if (nx != rx && ny != ry && ratioHolds(nx, ny))
            c.m_fRadiusX = nx, c.m_fRadiusY = ny, taken = true;
    } else if (m_bXHeld) {
        const float nx = clamp(rx + step);
        if (nx != rx && ratioHolds(nx, ry))
            c.m_fRadiusX = nx, taken = true;
    } else if (m_bYHeld) {
        const float ny = clamp(ry + step);
        if (ny != ry && ratioHolds(rx, ny))
            c.m_fRadiusY = ny, taken = true;
    }
    if (flags & MK_CONTROL) {
        const float nt = std::clamp(transition + step, kMinTransition, kMaxTransition);
        if (nt != transition)
            c.m_fTransition = nt, taken = true;
    }
    if (!taken)
        return 1;
    // The search for a nearby place is allowed only while no connector stands; a standing one is
    // resized where it is.
    if (Rebuild(!m_bValid)) {
        BecomeValid();
        ShowArea();
        return 1;
    }
    if (m_bValid) {
        // Sizes and mesh go back together, so that the numbers still describe the tube on view.
        c.m_fRadiusX = rx, c.m_fRadiusY = ry, c.m_fTransition = transition;
        m_pElement->m_Points = saved.m_Points;
        m_pElement->m_Triangles = saved.m_Triangles;
        m_pElement->DeleteEdges();
        m_pElement->CalcBoundingBox();
        ElementChanged();
    } else {
        // With no connector standing the refused sizes are kept, so that further turns can reach
        // one that fits. No message box appears, as it would interrupt the turning.
        ShowArea();
        Refuse(false);
    }
    return 1;
}

void CCastConnectorDlg::OnEditFocusLost(int id)
{
    if (id != IDC_CONNECTOR_AREA)
        return;
    CCastConnector& c = m_Connector;
    const float rx = c.m_fRadiusX, ry = c.m_fRadiusY;
    const float shownArea = kPi * rx * ry;
    const std::string old = StrFormat("%.2f", shownArea);
    // The areas whose radii (the aspect kept) stay within 0.2 .. 6 mm, rounded inwards to the
    // field's two decimals so that every area the message names is taken.
    const double lowest = shownArea * std::pow(kMinRadius / std::min(rx, ry), 2.0f);
    // With radii of 0.618 and 1.03 the smaller one sets the lower bound, 0.21 mm² after rounding
    // up, and the larger one the upper bound, 67.85 mm² after rounding down.
    const double highest = shownArea * std::pow(kMaxRadius / std::max(rx, ry), 2.0f);
    double area = 0;
    if (!TakeFieldInRange(id, std::ceil(lowest * 100.0) / 100.0, std::floor(highest * 100.0) / 100.0, false, "%.2f",
                          shownArea, false, area))
        return;
    // Area grows with the square of the radii, so both are scaled by the root of the ratio: going
    // from 2 to 8 mm² doubles them and keeps the aspect. The clamp catches what rounding may push
    // past a limit.
    const float k = std::sqrt(static_cast<float>(area) / shownArea);
    const float nx = std::clamp(k * rx, kMinRadius, kMaxRadius), ny = std::clamp(k * ry, kMinRadius, kMaxRadius);
    if (nx == rx && ny == ry)
        return;
    c.m_fRadiusX = nx, c.m_fRadiusY = ny;
    // Before there is an element to build, the new radii are simply kept for the first build.
    if (!m_bStepStarted || !m_pElement)
        return;
    const CObjTriMesh saved(*m_pElement);
    if (Rebuild(!m_bValid)) {
        BecomeValid();
        return;
    }
    if (!m_bValid) {
        // Still no connector: why, and the largest section that fits, to take or not.
        Refuse(true);
        return;
    }
    // The standing connector keeps its area, and the technician hears why the typed one was
    // not taken.
    const std::string why = FailureText();
    // The refusal text is already made at this point, since it has to name the radii that failed
    // and these lines put the former ones back.
    c.m_fRadiusX = rx, c.m_fRadiusY = ry;
    m_pElement->m_Points = saved.m_Points;
    m_pElement->m_Triangles = saved.m_Triangles;
    m_pElement->DeleteEdges();
    m_pElement->CalcBoundingBox();
    ElementChanged();
    SetDlgItemText(id, old);
    AfxMessageBox(why + StrFormat("\nThe connector keeps its area of %s mm².", old.c_str()), MB_OK);
}

// ---- Adjusting the borders -------------------------------------------------------------------------

void CCastConnectorDlg::OnAdjust()
{
    // Each editor needs the crown its curve lies on, so both points must have one.
    if (!m_bValid || !CrownOf(0) || !CrownOf(1))
        return;
    // While this is set, picks and wheel turns are turned away and the area field is off, so the
    // section cannot be resized under the curves being edited.
    m_bAdjust = true;
    ShowDlgItem(IDC_CONNECTOR_ADJUST, false);
    ShowDlgItem(IDC_CONNECTOR_FINISH, true);
    EnableDlgItem(IDC_CONNECTOR_AREA, false);
    // The first curve is attached to the crown of point 1 and the second to that of point 0, the
    // crossing that the mouse methods and DrawOverlay also use.
    m_Editor1.Attach(&m_Connector.m_Curve1, CrownOf(1), true);
    m_Editor1.SetCurve(&m_Connector.m_Curve1, true);
    m_Editor2.Attach(&m_Connector.m_Curve2, CrownOf(0), true);
    m_Editor2.SetCurve(&m_Connector.m_Curve2, true);
    // Both borders start as plain copies of their curves; RebuildBorder replaces a copy once its
    // curve is changed.
    m_Connector.m_Border1 = m_Connector.m_Curve1;
    m_Connector.m_Border2 = m_Connector.m_Curve2;
    ShowStage(2);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastConnectorDlg::OnFinish()
{
    // Just leaves the mode. The tube was rebuilt with each change of a curve, so there is nothing
    // left to compute.
    m_bAdjust = false;
    ShowDlgItem(IDC_CONNECTOR_ADJUST, true);
    ShowDlgItem(IDC_CONNECTOR_FINISH, false);
    EnableDlgItem(IDC_CONNECTOR_AREA, true);
    ShowStage(1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Keys and drawing ----------------------------------------------------------------------------

bool CCastConnectorDlg::PreTranslateKey(unsigned key)
{
    switch (key) {
    // Outside adjusting the key is reported as handled although nothing is deleted, which is why
    // OnKeyDown sends that case to the base class before it asks here.
    case VK_DELETE:
        if (m_bAdjust) {
            m_Editor1.DeleteControlPoint();
            m_Editor2.DeleteControlPoint();
        }
        return true;
    case 'I':
    case 'i': ToggleHelpText(); return true;
    case 'X':
    case 'x': m_bXHeld = true; return true;
    case 'Y':
    case 'y': m_bYHeld = true; return true;
    default: return false;
    }
}

void CCastConnectorDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == VK_DELETE && !m_bAdjust) {
        CCastConstructionDlg::OnKeyDown(key, repeat, flags);
        return;
    }
    if (!PreTranslateKey(key))
        CCastConstructionDlg::OnKeyDown(key, repeat, flags);
}

void CCastConnectorDlg::OnKeyUp(unsigned key, int repeat, unsigned flags)
{
    // X and Y count as held from key down to key up; OnMouseWheel reads the two flags to choose
    // the radius.
    if (key == 'X' || key == 'x')
        m_bXHeld = false;
    else if (key == 'Y' || key == 'y')
        m_bYHeld = false;
}

void CCastConnectorDlg::DrawOverlay()
{
    if (m_bClosing || !m_pView)
        return;
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
    // The face and property are chosen before colour tracking is enabled, because enabling it
    // applies the current colour at once to whatever is selected then.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    if (m_bAdjust) {
        struct Side {
            CObjPtCloud& curve;
            CQNLControlPointCorrection& editor;
            int point;
        } sides[2] = {{m_Connector.m_Curve1, m_Editor1, 1}, {m_Connector.m_Curve2, m_Editor2, 0}};
        for (Side& side : sides) {
            if (!CrownOf(side.point) || !CrownOf(side.point)->IsVisible())
                continue;
            // Lines and points carry no useful normals, so lighting is off and they show in their
            // plain colour.
            glDisable(GL_LIGHTING);
            glColor3f(1.0f, 1.0f, 0.0f);
            glPointSize(3.0f);
            DrawPoints(side.curve, GL_LINE_LOOP);
            DrawPoints(side.curve, GL_POINTS);
            glPointSize(1.0f);
            side.editor.Draw();
        }
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    const CObjPtCloud& picked = m_Connector.m_Picked;
    if (picked.GetNumPoints() == 2) {
        const CQNLPt &a = picked.m_Points[0], &b = picked.m_Points[1];
        glDisable(GL_LIGHTING);
        // The line between the picks is yellow for a standing connector and orange for a refused
        // one.
        if (m_bValid)
            glColor3f(1.0f, 0.8f, 0.2f);
        else
            glColor3f(1.0f, 0.5f, 0.2f);
        glBegin(GL_LINES);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glEnd();
        // A section that does not fit: drawn where it stood between the picks, and the points
        // where it misses the crown (or falls behind its facing side) in red.
        const CCastConnector& c = m_Connector;
        if (!m_bValid && c.m_FailedSection.GetNumPoints() > 0) {
            // Over the crowns, which hide the section's middle and lie round the missed points.
            glDisable(GL_DEPTH_TEST);
            glLineWidth(2.0f);
            DrawPoints(c.m_FailedSection, GL_LINE_LOOP);
            glLineWidth(1.0f);
            glColor3f(1.0f, 0.0f, 0.0f);
            glPointSize(6.0f);
            DrawPoints(c.m_Missed, GL_POINTS);
            glPointSize(1.0f);
            // Depth testing returns before the markers are drawn, so that crowns can hide them
            // again.
            glEnable(GL_DEPTH_TEST);
        }
    }
    // Six pixels turned into world length, so the markers keep their size on screen when the view
    // is zoomed.
    const float radius = m_pView->PixelsToWorldLength(6);
    // Also runs with a single pick, which is marked while the second is awaited. A point on a
    // hidden crown is left out.
    for (int i = 0; i < picked.GetNumPoints(); ++i) {
        if (!CrownOf(i) || !CrownOf(i)->IsVisible())
            continue;
        const bool hovered = i == m_nHovered;
        // Markers are blue and turn green under the cursor when the connector stands; otherwise
        // they are red and turn magenta.
        if (m_bValid)
            glColor3f(0.0f, hovered ? 1.0f : 0.1f, hovered ? 0.1f : 1.0f);
        else
            glColor3f(1.0f, hovered ? 0.25f : 0.1f, hovered ? 1.0f : 0.0f);
        const CQNLPt& p = picked.m_Points[static_cast<size_t>(i)];
        const float at[3] = {p.x, p.y, p.z};
        m_pView->DrawSphere(at, radius, true);
    }
    glDisable(GL_COLOR_MATERIAL);
}

// ---- OK, Cancel and closing ----------------------------------------------------------------------

void CCastConnectorDlg::OnOK()
{
    if (!m_bValid || !m_pElement || !m_pModel || m_pElement->m_Triangles.empty())
        return;
    // The open tube is needed twice: as input for the closing and, after success, in the
    // construction record, from which InitEdit shows it again.
    const CObjTriMesh tube(*m_pElement);
    // Keeps picks, mouse handling and the overlay out while the result is computed; a failure
    // lifts it again.
    m_bClosing = true;
    BeginFinalizing();
    // Both ends closed and the model subtracted on copies: a failure leaves the open tube.
    CObjTriMesh closed;
    // Closing, subtraction and repair follow in this order, and each runs only if the one before
    // returned 0.
    int code = m_Connector.CloseTube(tube, &closed);
    CObjTriMesh result;
    if (code == 0)
        code = CCastSweptFinish::SubtractAround(&closed, m_pModel, &result);
    // Where the model's surface is flawed under the connector (an edge of three triangles in
    // the scan) the cut can leave the connector open there: it is repaired until it passes the
    // casting checks, and one that does not is not finished.
    if (code == 0 && !result.m_Triangles.empty() && !CCastMeshHealing().HealUntilClean(&result, kSmallPartTriangles))
        code = -1;
    // Reached on success and failure alike, so that it pairs with BeginFinalizing.
    EndFinalizing();
    // An empty result counts as a failure even with code 0. The element has not been touched up to
    // here.
    if (code != 0 || result.m_Triangles.empty()) {
        // The markers and the picked points stay usable for another try.
        m_bClosing = false;
        AfxMessageBox(CastConstructionTexts::kFinalizingFailed, MB_OK);
        return;
    }
    if (m_pApp) {
        // Kept without a look at m_nStoreDimensions; InitNew tests that flag before it uses them.
        // The transition is not among these defaults.
        m_pApp->m_fDefConnectorXRad = m_Connector.m_fRadiusX;
        m_pApp->m_fDefConnectorYRad = m_Connector.m_fRadiusY;
    }
    *m_pElement = result;
    // The element now holds another mesh, so its box and normals are computed anew and the
    // transparency is set again.
    m_pElement->CalcBoundingBox();
    m_pElement->CalcNormals();
    m_pElement->m_fTransparency = 0.5f;
    // InitEdit reads the lists back by position, so both places must change together.
    const CObjPtCloud* lists[6] = {&m_Connector.m_Picked, &m_Connector.m_Curve1, &m_Connector.m_Curve2,
                                   &m_Connector.m_Middle, &m_Connector.m_Border1, &m_Connector.m_Border2};
    m_pElement->m_ConstructionRecord.SetConnector(m_Connector.m_fRadiusX, m_Connector.m_fRadiusY,
                                                  m_Connector.m_fTransition, lists, &tube);
    FinishElement(kElementColour);
}

void CCastConnectorDlg::OnCancel()
{
    // Set before the step is undone, so that mouse and drawing calls arriving meanwhile return
    // early.
    m_bClosing = true;
    UndoStep();
    DestroyWindow();
}

void CCastConnectorDlg::PostNcDestroy()
{
    m_bClosing = true;
    // Clears the pick flag on the crowns, which outlive the dialog, and then gives the document
    // its display mode back, whichever way the window was closed.
    for (CObjTriMesh* crown : m_Connector.m_Crowns)
        crown->m_bPickFlag = false;
    if (m_pDoc) {
        m_pDoc->SetCastConstDisplayMode(CQNLObject::kGouraud);
        m_pDoc->UpdateAllViews(1);
    }
    m_bStepStarted = false;
    CCastConstructionDlg::PostNcDestroy();
}
