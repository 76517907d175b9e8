// The retention area dialog on the gap of the real upper scan: opening through the command and
// the curve definition, the pattern by wheel, field, combo and mouse, the stop mode, OK with the
// grid and its offset body under one link tag, the refusals that keep the dialog open, Edit
// Element and Undo.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "casting/commands/construction/CCastRetentionAreaDlg.h"
#include "casting/commands/common/CastLinkTag.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "core/model/CQNLDataStructure.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "resources/RetentionAndRestIds.h"
#include "tests/casting/AreaElementSession.h"

namespace {

// Fixture for the dialog tests: its helpers open the dialog, feed mouse input through the view as
// a user would, and read back the preview, the document's objects and the undo name. Tests drive
// the dialog through these and then look at its members directly.
class RetentionAreaDialog : public AreaElementSession {
protected:
    CCastRetentionAreaDlg* Open() { return OpenThroughCommand<CCastRetentionAreaDlg>(33628, GapBorder()); }
    // Open circular holes have 51 points, open squares 4.
    static int Holes(const CCastRetentionAreaDlg& dlg, int pointsPerHole = 51)
    {
        // A preview that does not divide evenly was counted with the wrong outline size or holds a
        // broken outline. Example: 153 points give 3 circular holes; after a switch to squares the
        // caller must pass 4. An empty preview passes and counts as 0.
        EXPECT_EQ(dlg.m_Preview.GetNumPoints() % pointsPerHole, 0);
        return dlg.m_Preview.GetNumPoints() / pointsPerHole;
    }
    // Length of the start point's shift away from the anchor, measured in the plane of the
    // pattern; the tests compare it with one hole diameter.
    static float StartShift(const CCastRetentionAreaDlg& dlg)
    {
        return std::hypot(dlg.m_Start[0] - dlg.m_Anchor[0], dlg.m_Start[1] - dlg.m_Anchor[1]);
    }
    // A drag in the view with the button's flag, from a to b in steps.
    void Drag(unsigned button, std::pair<int, int> a, std::pair<int, int> b, int steps = 4)
    {
        // Both ends are included, so steps + 1 moves are sent, the first exactly at a and the last
        // exactly at b. Multiplying before dividing keeps short drags alive in integers: 3 pixels
        // in 2 steps give 0, 1, 3. No button-down is sent; the flag on the moves alone has to
        // start the drag.
        for (int k = 0; k <= steps; ++k)
            View().OnMouseMove(a.first + (b.first - a.first) * k / steps, a.second + (b.second - a.second) * k / steps,
                               button);
        // The release carries no button flag, since the button is already up by then. It has to
        // match the button dragged with, because the tests expect the dialog's mouse state to be
        // back at kMouseNone afterwards.
        if (button == MK_RBUTTON)
            View().OnRButtonUp(b.first, b.second, 0);
        else
            View().OnLButtonUp(b.first, b.second, 0);
    }
    // Pixel at which the gap's surface point appears in the current view, so mouse events sent
    // there land on the model instead of at a fixed screen position.
    std::pair<int, int> GapPixel()
    {
        float hit[3];
        EXPECT_TRUE(SurfaceBelow(kGapX, kGapY, hit));
        return Pixel(hit);
    }
    // Collects every object with the name by walking the whole list, so a test can prove there is
    // exactly one; a lookup of a single object would not show a duplicate.
    std::vector<CQNLObject*> Named(const std::string& name)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetName() == name)
                out.push_back(o);
        return out;
    }
    // Name of the step that Undo would take back next. Reading it before and after an action shows
    // whether the action added a step.
    static std::string UndoName(CQNLDoc& doc)
    {
        std::string step;
        doc.m_Undo.GetMenuName(step);
        return step;
    }
};

// Full text of the refusal for the diameter field. It is compared as a whole, so the limits and
// their three decimals are part of what is checked.
const char kRange[] = "Please enter a value between 1.000 and 5.000";

} // namespace

TEST_F(RetentionAreaDialog, OpensOverTheGapWithItsDefaultsAndAPatternInsideTheBorder)
{
    QNL_REQUIRE_SCANS(false);
    // With store 0 the fields must show the built-in values, with store 1 those kept in the
    // application. The application's values differ from the built-in ones in all three fields, so
    // each row proves which source was read.
    const struct {
        int store;
        const char *offset, *thickness, *diameter;
    } cases[] = {{0, "0.500", "0.600", "2.000"}, {1, "0.750", "0.450", "2.500"}};
    App().m_fDefOKRetAreaOffset = 0.75f;
    App().m_fDefOKRetAreaThickness = 0.45f;
    App().m_fDefOkRetAreaDiameter = 2.5f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        App().m_nStoreDimensions = c.store;
        CCastRetentionAreaDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_OFFSET), c.offset);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_THICKNESS), c.thickness);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_DIAMETER), c.diameter);
        EXPECT_EQ(dlg->GetLBText(IDC_AREA_PATTERN, dlg->GetCurSel(IDC_AREA_PATTERN)), "Circular Holes");
        EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
        EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_AREA_FINISH));
        EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateManipulation);
        EXPECT_EQ(HeadlessUI().m_StatusText[1], "Mouse to alter pattern, SHIFT + Mouse to transform view");
        // The patch is the inside of the border, not the rest of the jaw.
        float b[6], p[6];
        // Boxes come as x0, x1, y0, y1, z0, z1, so even indices are minima and odd ones maxima.
        // The patch may overshoot the border by less than 0.5 on each side in x and y; height is
        // not compared.
        dlg->m_pBorder->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        dlg->m_Patch.GetBoundingBox(p[0], p[1], p[2], p[3], p[4], p[5]);
        EXPECT_GT(p[0], b[0] - 0.5f);
        EXPECT_LT(p[1], b[1] + 0.5f);
        EXPECT_GT(p[2], b[2] - 0.5f);
        EXPECT_LT(p[3], b[3] + 0.5f);
        EXPECT_GE(Holes(*dlg), 3);
        for (const CQNLPt& h : dlg->m_Area.m_HoleCentres.m_Points)
            EXPECT_LT(std::hypot(h.x - kGapX, h.y - kGapY), 12.0f);
        // Cancelling also readies the session for the second pass, which opens the dialog again in
        // the same document.
        dlg->UserClick(IDCANCEL);
        EXPECT_EQ(QnlActiveElement(), nullptr);
        EXPECT_EQ(Doc().m_Objects.FindByName("RetentionBorder", 0), nullptr) << "Cancel removes the border";
        EXPECT_TRUE(Named("RetentionArea").empty());
        EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateNone);
    }
}

TEST_F(RetentionAreaDialog, DiameterByWheelAndFieldWithinItsRangeAndShapeByCombo)
{
    QNL_REQUIRE_SCANS(false);
    CCastRetentionAreaDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const std::pair<int, int> at = GapPixel();
    // One notch is 120 wheel units and changes the diameter by 0.1, so 2.000 becomes 2.100.
    View().OnMouseWheel(0, 120, at.first, at.second);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_DIAMETER), "2.100");
    // An open circle's outline starts with its centre, followed by 50 rim points, hence 51. The
    // distance between the first two points is therefore the radius: 2.1 / 2 = 1.05. The
    // references are used before the next wheel event, which rebuilds the preview.
    const CQNLPt& centre = dlg->m_Preview.m_Points[0];
    const CQNLPt& rim = dlg->m_Preview.m_Points[1];
    EXPECT_NEAR(std::hypot(std::hypot(rim.x - centre.x, rim.y - centre.y), rim.z - centre.z), 1.05, 1e-3)
        << "the outlines follow the diameter";
    // Called on the dialog itself and not through the view, because the return value matters: 0
    // reports the event as not handled.
    EXPECT_EQ(dlg->OnMouseWheel(MK_SHIFT, 120, 0, 0), 0) << "SHIFT leaves the wheel to the view";
    // Forty notches from 2.1 would reach 6.1, and the fifty back down from 5.0 would reach 0, so
    // both loops run past a limit and must stop on it.
    for (int i = 0; i < 40; ++i)
        View().OnMouseWheel(0, 120, at.first, at.second);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_DIAMETER), "5.000");
    for (int i = 0; i < 50; ++i)
        View().OnMouseWheel(0, -120, at.first, at.second);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_DIAMETER), "1.000");

    // Typed values outside [1, 5], or no number, are refused and the old value comes back.
    for (const char* typed : {"6", "0.5", "abc"}) {
        // Clears the messages of the previous entry, so the count of one below belongs to this
        // entry alone.
        HeadlessUI().Reset();
        dlg->UserSetText(IDC_AREA_DIAMETER, typed);
        // Setting the text does not judge it; the check comes when the field loses the focus, so
        // that has to be reported too.
        dlg->OnEditFocusLost(IDC_AREA_DIAMETER);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << typed;
        EXPECT_EQ(HeadlessUI().m_Messages[0], kRange);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_DIAMETER), "1.000");
    }
    const int small = Holes(*dlg);
    dlg->UserSetText(IDC_AREA_DIAMETER, "3");
    dlg->OnEditFocusLost(IDC_AREA_DIAMETER);
    EXPECT_FLOAT_EQ(dlg->m_fDiameter, 3.0f);
    EXPECT_LT(Holes(*dlg), small) << "wider holes at a wider spacing: fewer of them";
    // Without peek defaults the spacing is 1.25 times the diameter: 3 x 1.25 = 3.75.
    EXPECT_FLOAT_EQ(dlg->Spacing(), 3.75f);

    dlg->UserSelect(IDC_AREA_PATTERN, CCastRetentionAreaDlg::kRectangularHoles);
    // Squares have no centre point, just four corners and two triangles each, so the holes must be
    // counted with 4 points here.
    const int squares = Holes(*dlg, 4);
    EXPECT_GT(squares, 0);
    EXPECT_EQ(dlg->m_Preview.GetNumTriangles(), 2 * squares);
    dlg->UserClick(IDCANCEL);
}

TEST_F(RetentionAreaDialog, MouseRotatesAboutTheStartAndShiftsItLessThanOneDiameter)
{
    QNL_REQUIRE_SCANS(false);
    CCastRetentionAreaDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const std::pair<int, int> at = GapPixel();
    const float start[2] = {dlg->m_Start[0], dlg->m_Start[1]};

    // Left drag: the pattern turns, the start point stays.
    Drag(MK_LBUTTON, at, {at.first + 40, at.second});
    EXPECT_FLOAT_EQ(dlg->m_Start[0], start[0]);
    EXPECT_FLOAT_EQ(dlg->m_Start[1], start[1]);
    // The row direction is a unit vector, so an x part below 0.99 means it stands more than about
    // 8 degrees off the x axis.
    EXPECT_LT(dlg->m_RowDir[0], 0.99f) << "turned";
    // Turning must keep the two pattern directions at a right angle and the row direction at
    // length 1; otherwise the holes would drift apart or the grid would shear as drags add up.
    EXPECT_NEAR(std::hypot(dlg->m_RowDir[0], dlg->m_RowDir[1]), 1.0f, 1e-5);
    EXPECT_NEAR(dlg->m_RowDir[0] * dlg->m_ColDir[0] + dlg->m_RowDir[1] * dlg->m_ColDir[1], 0.0f, 1e-5);
    EXPECT_EQ(dlg->m_nMouseState, CCastRetentionAreaDlg::kMouseNone);

    // Right drag: a few pixels move the start; far drags stop within one diameter.
    const float rowDir[2] = {dlg->m_RowDir[0], dlg->m_RowDir[1]};
    // Two steps give moves at offsets (0, 0), (1, 1) and (3, 2): enough to shift the start, and
    // too little to reach the limit.
    Drag(MK_RBUTTON, at, {at.first + 3, at.second + 2}, 2);
    EXPECT_GT(StartShift(*dlg), 0.0f);
    EXPECT_LT(StartShift(*dlg), dlg->m_fDiameter);
    // Repeated because the limit counts from the anchor and not per drag: four long drags in a row
    // must still leave the start less than one diameter away.
    for (int i = 0; i < 4; ++i)
        Drag(MK_RBUTTON, at, {at.first + 150, at.second - 100}, 8);
    EXPECT_GT(StartShift(*dlg), 0.0f);
    EXPECT_LT(StartShift(*dlg), dlg->m_fDiameter);
    EXPECT_FLOAT_EQ(dlg->m_RowDir[0], rowDir[0]) << "a shift does not turn";
    EXPECT_EQ(dlg->m_nMouseState, CCastRetentionAreaDlg::kMouseNone);
    dlg->UserClick(IDCANCEL);
}

TEST_F(RetentionAreaDialog, GapKeysOnlyWithPeekDefaults)
{
    QNL_REQUIRE_SCANS(false);
    for (int peek : {0, 1}) {
        // Set before opening, since the dialog works with a peek value of its own.
        App().m_nPeekDefaults = peek;
        CCastRetentionAreaDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        // With peek defaults the spacing is diameter plus gap, 2.0 + 2.0 = 4.0; without them it is
        // 1.25 x 2.0 = 2.5 and the gap plays no part.
        EXPECT_FLOAT_EQ(dlg->Spacing(), peek ? 4.0f : 2.5f);
        dlg->UserKey(VK_PRIOR);
        EXPECT_FLOAT_EQ(dlg->m_fGap, peek ? 2.1f : 2.0f);
        // A key press moves the gap by 0.1. Twenty more from 2.1 would give 4.1 but stop at 3.0;
        // forty down from there would give -1.0 but stop at 0.9. Without peek defaults the gap
        // stays at 2.0 throughout.
        for (int i = 0; i < 20; ++i)
            dlg->UserKey(VK_PRIOR);
        EXPECT_NEAR(dlg->m_fGap, peek ? 3.0f : 2.0f, 1e-4);
        for (int i = 0; i < 40; ++i)
            dlg->UserKey(VK_NEXT);
        EXPECT_NEAR(dlg->m_fGap, peek ? 0.9f : 2.0f, 1e-4);
        EXPECT_EQ(QnlActiveElement(), dlg) << "the keys never close the dialog";
        dlg->UserKey(VK_ESCAPE);
        EXPECT_EQ(QnlActiveElement(), dlg) << "ESC outside the stop mode does nothing";
        dlg->UserClick(IDCANCEL);
    }
}

TEST_F(RetentionAreaDialog, StopModePicksOnThePatchAndAddsAndRemovesStops)
{
    QNL_REQUIRE_SCANS(false);
    CCastRetentionAreaDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const std::pair<int, int> at = GapPixel();
    ASSERT_TRUE(dlg->UserClick(IDC_AREA_ADD_STOPS));
    EXPECT_TRUE(dlg->m_bStopMode);
    // What would change the pattern or finish the element is locked while stops are placed. The
    // cast gives the list a single element type, which the loop needs to deduce it.
    for (int id : {int(IDOK), IDC_AREA_ADD_STOPS, IDC_AREA_DIAMETER, IDC_AREA_OFFSET, IDC_AREA_THICKNESS})
        EXPECT_FALSE(dlg->IsDlgItemEnabled(id)) << id;
    // Finish takes the place of Cancel, so the dialog cannot be cancelled by its button from
    // within the stop mode.
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_AREA_FINISH));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDCANCEL));
    EXPECT_EQ(dlg->m_Preview.GetDisplayMode(), CQNLObject::kPoints);

    // A click before the cursor was ever over the patch adds nothing.
    View().OnLButtonDown(at.first, at.second, 0);
    View().OnLButtonUp(at.first, at.second, 0);
    EXPECT_TRUE(dlg->m_Stops.empty());

    // A move without a button sets the pick. State 1 means the cursor is over the patch, and a
    // click then uses this pick.
    View().OnMouseMove(at.first, at.second, 0);
    ASSERT_EQ(dlg->m_Pick.state, 1);
    ASSERT_EQ(dlg->m_StopOutline.GetNumPoints(), 50);
    const float n[3] = {dlg->m_Pick.nx, dlg->m_Pick.ny, dlg->m_Pick.nz};
    // The outline's centre is the picked point raised by 0.5 along its normal. Each outline point
    // must lie 1.0 from that centre and have no part along the normal; the two together make it a
    // flat circle square to the surface.
    const float c[3] = {dlg->m_Pick.x + 0.5f * n[0], dlg->m_Pick.y + 0.5f * n[1], dlg->m_Pick.z + 0.5f * n[2]};
    for (const CQNLPt& p : dlg->m_StopOutline.m_Points) {
        EXPECT_NEAR(std::sqrt((p.x - c[0]) * (p.x - c[0]) + (p.y - c[1]) * (p.y - c[1]) + (p.z - c[2]) * (p.z - c[2])),
                    1.0f, 1e-3);
        EXPECT_NEAR((p.x - c[0]) * n[0] + (p.y - c[1]) * n[1] + (p.z - c[2]) * n[2], 0.0f, 1e-3);
    }
    // The wheel sizes the stop by 0.05 mm per notch within [0.5, 2.5] and leaves the diameter.
    View().OnMouseWheel(0, 120, at.first, at.second);
    EXPECT_FLOAT_EQ(dlg->m_fStopRadius, 1.05f);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_DIAMETER), "2.000");
    // Sixty notches are 3.0 in total, more than the whole range of 2.0, so each loop ends on a
    // limit whatever radius it starts from.
    for (int i = 0; i < 60; ++i)
        View().OnMouseWheel(0, 120, at.first, at.second);
    EXPECT_FLOAT_EQ(dlg->m_fStopRadius, 2.5f);
    for (int i = 0; i < 60; ++i)
        View().OnMouseWheel(0, -120, at.first, at.second);
    EXPECT_FLOAT_EQ(dlg->m_fStopRadius, 0.5f);

    // The pick from the earlier move still stands, as the wheel does not clear it, so the click
    // needs no new move.
    View().OnLButtonDown(at.first, at.second, 0);
    View().OnLButtonUp(at.first, at.second, 0);
    ASSERT_EQ(dlg->m_Stops.size(), 1u);
    const CObjTriMesh& stop = dlg->m_Stops[0];
    // The counts fit two rims of 50 points with a centre each, 2 x 50 + 2 = 102, and 50 triangles
    // per cap plus 100 around the side, 200 together.
    EXPECT_EQ(stop.GetNumPoints(), 102);
    EXPECT_EQ(stop.GetNumTriangles(), 200);
    // The check takes a mesh it may change, while the stop is held by a const reference, so it
    // runs on a copy. The counters are summed because a closed mesh has to have zero in each.
    CObjTriMesh closed(stop);
    const CCastMeshCheckResult check = CheckCastingMesh(&closed);
    EXPECT_EQ(check.openEdges + check.multiNeighbourEdges + check.inconsistentNormals, 0);
    dlg->UserKey(VK_DELETE);
    EXPECT_TRUE(dlg->m_Stops.empty());
    // A second Delete with no stops left must do nothing.
    dlg->UserKey(VK_DELETE);
    EXPECT_TRUE(dlg->m_Stops.empty());

    // ESC leaves the stop mode; the dialog stays.
    dlg->UserKey(VK_ESCAPE);
    EXPECT_FALSE(dlg->m_bStopMode);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDCANCEL));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_AREA_FINISH));
    EXPECT_EQ(dlg->m_Preview.GetDisplayMode(), CQNLObject::kFlat);
    EXPECT_EQ(QnlActiveElement(), dlg);
    dlg->UserClick(IDCANCEL);
}

// OK: the grid and its offset body in one undo step with their own link tag; the border
// leaves; Undo takes both away.
TEST_F(RetentionAreaDialog, OkBuildsTheGridAndItsOffsetBodyUnderOneLinkTag)
{
    QNL_REQUIRE_SCANS(false);
    CCastRetentionAreaDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const std::pair<int, int> at = GapPixel();
    dlg->UserClick(IDC_AREA_ADD_STOPS);
    // The move has to come before the click, or there is no pick and no stop would be added.
    View().OnMouseMove(at.first, at.second, 0);
    View().OnLButtonDown(at.first, at.second, 0);
    View().OnLButtonUp(at.first, at.second, 0);
    dlg->UserClick(IDC_AREA_FINISH);
    ASSERT_EQ(dlg->m_Stops.size(), 1u);
    // No focus loss is reported here: OK itself has to read the text still standing in the field.
    dlg->UserSetText(IDC_AREA_THICKNESS, "0.700");
    ASSERT_TRUE(dlg->UserClick(IDOK));
    // If the dialog is still open, its first message is printed as the reason.
    ASSERT_EQ(QnlActiveElement(), nullptr) << (HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages[0]);

    const std::vector<CQNLObject*> grids = Named("RetentionArea"), bodies = Named("RetentionOffset");
    ASSERT_EQ(grids.size(), 1u);
    ASSERT_EQ(bodies.size(), 1u);
    auto* grid = dynamic_cast<CObjTriMesh*>(grids[0]);
    auto* body = dynamic_cast<CObjTriMesh*>(bodies[0]);
    ASSERT_TRUE(grid && body);
    EXPECT_EQ(grid->GetGroupName(), "CastConst");
    EXPECT_EQ(grid->GetColor(), 0x4A9543);
    EXPECT_EQ(body->GetGroupName(), "Calculated");
    EXPECT_EQ(body->GetColor(), 0x10C2EF);
    EXPECT_TRUE(std::regex_match(grid->GetLinkTag(), std::regex("[0-9]+_tag")));
    EXPECT_EQ(body->GetLinkTag(), grid->GetLinkTag());
    EXPECT_EQ(Doc().m_Objects.FindPartner("RetentionOffset", grid), body);
    EXPECT_EQ(UndoName(Doc()), "Retention Area");
    EXPECT_EQ(Doc().m_Objects.FindByName("RetentionBorder", 0), nullptr);
    // A successful OK writes the values back as the application's next defaults: the typed 0.7,
    // and the untouched offset and diameter as they were shown.
    EXPECT_FLOAT_EQ(App().m_fDefOKRetAreaThickness, 0.7f);
    EXPECT_FLOAT_EQ(App().m_fDefOKRetAreaOffset, 0.5f);
    EXPECT_FLOAT_EQ(App().m_fDefOkRetAreaDiameter, 2.0f);
    for (CObjTriMesh* mesh : {grid, body}) {
        CObjTriMesh copy(*mesh);
        const CCastMeshCheckResult check = CheckCastingMesh(&copy);
        EXPECT_EQ(check.openEdges + check.multiNeighbourEdges + check.inconsistentNormals, 0) << mesh->GetName();
    }
    float diameter = 0, thickness = 0;
    std::vector<CObjTriMesh> stops;
    // Null is passed for the values not wanted; diameter, thickness and stops are read back. Edit
    // Element depends on this record to reopen the pattern.
    ASSERT_EQ(grid->m_ConstructionRecord.GetRetentionArea(&diameter, nullptr, nullptr, nullptr, &thickness, nullptr,
                                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &stops),
              CQNLConstructionRecord::kRead);
    EXPECT_EQ(grid->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kRetentionArea);
    EXPECT_FLOAT_EQ(diameter, 2.0f);
    EXPECT_FLOAT_EQ(thickness, 0.7f);
    EXPECT_EQ(stops.size(), 1u);

    // A single Undo must remove both objects, which shows that grid and offset body were added as
    // one step.
    Doc().m_Undo.Undo();
    EXPECT_TRUE(Named("RetentionArea").empty());
    EXPECT_TRUE(Named("RetentionOffset").empty());
}

// Offset and thickness outside their ranges and a failed build keep the dialog, its border and
// the document as they were, and say why.
TEST_F(RetentionAreaDialog, RefusedOrFailedOkKeepsTheDialogAndAddsNothing)
{
    QNL_REQUIRE_SCANS(false);
    CCastRetentionAreaDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const std::string undoBefore = UndoName(Doc());
    // The first list holds valid field values, the second the bad entries with the message each
    // must raise: 0 is below 0.010, x is no number and -0.6 is below 0.100.
    ExpectOkRefuses(*dlg, {{IDC_AREA_OFFSET, "0.500"}, {IDC_AREA_THICKNESS, "0.600"}},
                    {{IDC_AREA_OFFSET, "0", "Please enter a value between 0.010 and 5.000"},
                     {IDC_AREA_OFFSET, "x", "Please enter a value between 0.010 and 5.000"},
                     {IDC_AREA_THICKNESS, "-0.6", "Please enter a value between 0.100 and 5.000"}});
    // A patch the build cannot use.
    dlg->m_Patch.Clear();
    HeadlessUI().Reset();
    dlg->UserClick(IDOK);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Finalizing failed!");
    EXPECT_EQ(QnlActiveElement(), dlg);
    // The border must survive a failed build, since the dialog stays open and still works on it.
    EXPECT_NE(Doc().m_Objects.FindByName("RetentionBorder", 0), nullptr);
    EXPECT_TRUE(Named("RetentionArea").empty());
    EXPECT_TRUE(Named("RetentionOffset").empty());
    EXPECT_EQ(UndoName(Doc()), undoBefore);
    dlg->UserClick(IDCANCEL);
}

TEST_F(RetentionAreaDialog, BorderOffTheModelCannotBeCut)
{
    QNL_REQUIRE_SCANS(false);
    auto* border = new CObjPtCloud;
    // Forty steps of 0.157 make 6.28 radians, just short of a full turn, so the ring closes
    // without a repeated point. It has radius 3 and lies about (200, 200), far away from the jaw.
    for (int i = 0; i < 40; ++i) {
        CQNLPt p{};
        p.x = 200 + 3 * std::cos(i * 0.157f), p.y = 200 + 3 * std::sin(i * 0.157f), p.z = 50;
        border->AddPoint(p);
    }
    Doc().AddObject(nullptr, border, 0);
    border->SetName("RetentionBorder");
    HeadlessUI().Reset();
    // Opened through the entry point with this border, since the fixture's own way of opening
    // always uses the border around the gap.
    CQNLToolEntryPoints::Get().Open(Doc(), {EQnlTool::kRetentionArea, "Retention Area", 3, {m_pModel, border}});
    auto* dlg = OpenDialog<CCastRetentionAreaDlg>();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error defining retention area!");
    // The dialog still opens after the error, but OK is disabled, and clicking it anyway must not
    // close the dialog.
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    dlg->UserClick(IDOK);
    EXPECT_EQ(QnlActiveElement(), dlg);
    dlg->UserClick(IDCANCEL);
    EXPECT_EQ(QnlActiveElement(), nullptr);
}

// Edit Element reopens with the stored values (the element's pitch rule without touching the
// application's), and OK replaces both objects; Undo brings the old pair back.
TEST_F(RetentionAreaDialog, EditElementReopensTheStoredPatternAndReplacesThePair)
{
    QNL_REQUIRE_SCANS(false);
    App().m_nPeekDefaults = 1;
    CCastRetentionAreaDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    dlg->UserSetText(IDC_AREA_DIAMETER, "2.500");
    dlg->OnEditFocusLost(IDC_AREA_DIAMETER);
    dlg->UserClick(IDOK);
    ASSERT_EQ(QnlActiveElement(), nullptr);
    CQNLObject* grid = Doc().m_Objects.FindByName("RetentionArea", 0);
    CQNLObject* body = Doc().m_Objects.FindByName("RetentionOffset", 0);
    ASSERT_TRUE(grid && body);
    const std::string oldTag = grid->GetLinkTag();

    // The setting is switched after the element was built with 1, so a 1 in the reopened dialog
    // can come only from the element's record.
    App().m_nPeekDefaults = 0;
    Doc().EditConstructionElement(grid);
    dlg = OpenDialog<CCastRetentionAreaDlg>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_DIAMETER), "2.500");
    EXPECT_EQ(dlg->m_nPeekDefaults, 1);
    EXPECT_EQ(App().m_nPeekDefaults, 0) << "editing leaves the application's setting";
    // Diameter plus gap, 2.5 + 2.0 = 4.5; the application's present rule would give 1.25 x 2.5 =
    // 3.125.
    EXPECT_FLOAT_EQ(dlg->Spacing(), 4.5f);
    EXPECT_EQ(Doc().m_Objects.FindByName("RetentionArea", 0), nullptr) << "locked while edited";
    ASSERT_NE(Doc().m_Objects.FindByName("RetentionBorder", 0), nullptr);
    dlg->UserClick(IDOK);
    ASSERT_EQ(QnlActiveElement(), nullptr);
    ASSERT_EQ(Named("RetentionArea").size(), 1u);
    ASSERT_EQ(Named("RetentionOffset").size(), 1u);
    CQNLObject* newGrid = Named("RetentionArea")[0];
    EXPECT_NE(newGrid, grid);
    EXPECT_NE(newGrid->GetLinkTag(), oldTag) << "a new pair gets a tag of its own";
    EXPECT_EQ(Named("RetentionOffset")[0]->GetLinkTag(), newGrid->GetLinkTag());

    Doc().m_Undo.Undo();
    // One grid and not two: Undo has to take the new one out as well as put the old one back.
    ASSERT_EQ(Named("RetentionArea").size(), 1u);
    EXPECT_EQ(Named("RetentionArea")[0]->GetLinkTag(), oldTag);
    EXPECT_EQ(Named("RetentionOffset")[0]->GetLinkTag(), oldTag);
}

TEST(CastLinkTag, TwoPairsInOneSecondGetTwoTags)
{
    CQNLDataStructure objects;
    const std::string first = NewLinkTag(objects);
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9]+_tag")));
    auto* taken = new CObjPtCloud;
    objects.Add(taken);
    // The tag counts as taken once an object in the structure carries it, so the next call has to
    // move on to another number.
    taken->SetLinkTag(first);
    const std::string second = NewLinkTag(objects);
    EXPECT_NE(second, first);
    // Reading stops at the first character that is no digit, so just the number before _tag is
    // compared: 100_tag is followed by 101_tag.
    EXPECT_EQ(std::stoul(second), std::stoul(first) + 1) << "unless the clock moved meanwhile";
}
