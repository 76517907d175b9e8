// The connector between two crowns on the real scan: two adjacent teeth of upper_gap_16k cut out
// by their label colours are the "Telescopic Crown"s. The area defaults, picks on one and on two
// crowns, the wheel's bounds and ratio rule, typed areas, a failed rebuild taken back, Adjust /
// Finish, OK with the ends closed and the model subtracted, and Edit Element.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/commands/construction/CCastConnectorDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/support/DocumentObjectsState.h"
#include "tests/support/ToolWindowFields.h"

namespace {

// The two teeth on either side of the gap, by their label colours (facing surfaces were scanned).
constexpr int kToothA = 0x1E90FF;
constexpr int kToothB = 0x00FFFF;

class ConnectorDialog : public ConstructionSession {
protected:
    // The two crowns in "CastConst", their surfaces moved `standOff` mm out along their
    // normals (outer crowns over the teeth); false when the scan is missing.
    bool LoadCrowns(float standOff = 0.0f)
    {
        if (!LoadScans(false))
            return false;
        for (const int colour : {kToothA, kToothB}) {
            std::vector<CQNLMeshTri*> picked;
            for (CQNLMeshTri& t : m_pModel->m_Triangles)
                if (m_pModel->m_Points[static_cast<size_t>(t.v[0])].colour == colour &&
                    m_pModel->m_Points[static_cast<size_t>(t.v[1])].colour == colour &&
                    m_pModel->m_Points[static_cast<size_t>(t.v[2])].colour == colour)
                    picked.push_back(&t);
            auto* crown = new CObjTriMesh;
            m_pModel->ExtractTriangles(picked, crown);
            CQNLMeshFunc().RemoveSmallParts(crown, crown, -1);
            crown->CalcNormals();
            for (CQNLPt& p : crown->m_Points)
                p.x += standOff * p.nx, p.y += standOff * p.ny, p.z += standOff * p.nz;
            crown->CalcNormals();
            crown->CalcBoundingBox();
            Doc().AddObject(nullptr, crown, 0);
            crown->SetName("Telescopic Crown");
            crown->SetGroupName("CastConst");
            m_Crowns.push_back(crown);
        }
        return m_Crowns[0]->GetNumTriangles() > 100 && m_Crowns[1]->GetNumTriangles() > 100;
    }
    // The point of crown `of` that faces the other crown on a line between their centres.
    std::array<float, 3> FacingPoint(int of)
    {
        CObjTriMesh* self = m_Crowns[static_cast<size_t>(of)];
        CObjTriMesh* other = m_Crowns[static_cast<size_t>(1 - of)];
        float a[3], b[3];
        self->m_bCenterValid = other->m_bCenterValid = false;
        self->GetCenter(a);
        other->GetCenter(b);
        // Off the line between the centres by 0.875 mm towards the gum line (teeth down: up)
        // and 1.25 mm to the side of the ray (each crown's own side), where both facing
        // surfaces hold the whole section.
        a[2] += 0.875f, b[2] += 0.875f;
        float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float& c : d)
            c /= l;
        a[0] -= d[1] * 1.25f, a[1] += d[0] * 1.25f;
        b[0] -= d[1] * 1.25f, b[1] += d[0] * 1.25f;
        self->UpdateMeshGrid(self->GetAverageEdgeLength());
        int triangle = -1;
        std::array<float, 3> hit{};
        self->GetMeshGrid()->FirstHitOnRay(b, d, triangle, hit.data());
        EXPECT_GE(triangle, 0);
        m_Triangle[of] = triangle;
        return hit;
    }
    CCastConnectorDlg* Open()
    {
        EXPECT_TRUE(Doc().OnCommand(33692));
        return OpenDialog<CCastConnectorDlg>();
    }
    void Pick(CCastConnectorDlg& dlg, int crown)
    {
        std::array<float, 3> p = FacingPoint(crown);
        dlg.OnPick(m_Crowns[static_cast<size_t>(crown)], 0, m_Triangle[crown], p.data(), MK_SHIFT);
    }
    // Both crowns picked: a valid connector.
    CCastConnectorDlg* OpenWithConnector()
    {
        CCastConnectorDlg* dlg = Open();
        if (!dlg)
            return nullptr;
        Pick(*dlg, 0);
        Pick(*dlg, 1);
        EXPECT_TRUE(dlg->m_bValid);
        return dlg;
    }
    static int Wheel(CCastConnectorDlg& dlg, unsigned flags, int delta) { return dlg.OnMouseWheel(flags, delta, 0, 0); }

    std::vector<CObjTriMesh*> m_Crowns;
    int m_Triangle[2] = {-1, -1};
};

#define QNL_REQUIRE_CROWNS_STANDING_OFF(standOff) QNL_LOAD_SHARED_SCANS(LoadCrowns(standOff), "dental/upper_gap_16k.ply")
#define QNL_REQUIRE_CROWNS() QNL_REQUIRE_CROWNS_STANDING_OFF(0.0f)

} // namespace

TEST_F(ConnectorDialog, AreaDefaultsAndTwoPicksOnOneCrownGiveNoConnector)
{
    QNL_REQUIRE_CROWNS();
    App().m_nStoreDimensions = 1;
    App().m_fDefConnectorXRad = 0.62f;
    App().m_fDefConnectorYRad = 1.03f;
    CCastConnectorDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CONNECTOR_AREA), "2.01");
    dlg->UserClick(IDCANCEL);
    App().m_nStoreDimensions = 0;
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CONNECTOR_AREA), "2.00");
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_CONNECTOR_ADJUST));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_CONNECTOR_FINISH));
    EXPECT_EQ(dlg->GetObjects().size(), 2u) << "picks land on the crowns only";
    EXPECT_EQ(dlg->m_pModel, m_pModel);
    // A wheel before the connector exists is left to the camera.
    EXPECT_EQ(Wheel(*dlg, MK_SHIFT, 120), 0);

    Pick(*dlg, 0);
    Pick(*dlg, 0);
    ASSERT_NE(dlg->m_pElement, nullptr);
    EXPECT_FALSE(dlg->m_bValid);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0],
              "No connector: both points lie on the same crown. Pick one point on each of two crowns.");
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_EQ(dlg->m_pElement->GetNumTriangles(), 0);
    EXPECT_EQ(View().GetInteractionState(), 2) << "after a refusal the picking goes on";
    // A pick on the other crown replaces one of the two and tries again.
    Pick(*dlg, 1);
    ASSERT_EQ(dlg->m_Connector.m_Picked.GetNumPoints(), 2);
    EXPECT_NE(dlg->m_Connector.m_Picked.m_Points[0].state, dlg->m_Connector.m_Picked.m_Points[1].state);
    dlg->UserClick(IDCANCEL);
    EXPECT_TRUE(Group("CastConstIP").empty());
}

TEST_F(ConnectorDialog, WheelAndTypedAreaKeepTheirBoundsAndAFailedRebuildIsTakenBack)
{
    QNL_REQUIRE_CROWNS();
    App().m_nStoreDimensions = 0;
    CCastConnectorDlg* dlg = OpenWithConnector();
    ASSERT_NE(dlg, nullptr);
    CCastConnector& c = dlg->m_Connector;
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_CONNECTOR_ADJUST));
    EXPECT_EQ(dlg->m_pElement->GetGroupName(), "CastConstIP");
    EXPECT_EQ(dlg->m_pElement->GetName(), "Connector");
    EXPECT_GT(dlg->m_pElement->GetNumTriangles(), 0);
    std::string step;
    Doc().m_Undo.GetMenuName(step);
    EXPECT_EQ(step, "Connector (Crowns)");

    // SHIFT: both radii by delta / 2400 mm.
    EXPECT_EQ(Wheel(*dlg, MK_SHIFT, 120), 1);
    EXPECT_NEAR(c.m_fRadiusX, 0.668f, 1e-5f);
    EXPECT_NEAR(c.m_fRadiusY, 1.08f, 1e-5f);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CONNECTOR_AREA), "2.27");
    // X held: the width, while the larger radius stays below four times the smaller.
    c.m_fRadiusX = 0.73f, c.m_fRadiusY = 0.2f;
    ASSERT_TRUE(dlg->UserPreviewKey('X'));
    EXPECT_EQ(Wheel(*dlg, 0, 120), 1);
    EXPECT_NEAR(c.m_fRadiusX, 0.78f, 1e-5f) << "3.9 times is taken";
    EXPECT_EQ(Wheel(*dlg, 0, 120), 1);
    EXPECT_NEAR(c.m_fRadiusX, 0.78f, 1e-5f) << "4.15 times is not";
    dlg->OnKeyUp('X', 1, 0);
    EXPECT_EQ(Wheel(*dlg, 0, 120), 0) << "without a modifier the view zooms";
    // SHIFT at 6 mm: nothing, even though the other radius could grow.
    c.m_fRadiusX = 6.0f, c.m_fRadiusY = 2.0f;
    EXPECT_EQ(Wheel(*dlg, MK_SHIFT, 120), 1);
    EXPECT_FLOAT_EQ(c.m_fRadiusX, 6.0f);
    EXPECT_FLOAT_EQ(c.m_fRadiusY, 2.0f);

    // A valid connector again; then a step whose rebuild fails (a section far wider than the
    // teeth) is taken back with the element.
    c.m_fRadiusX = 0.618f, c.m_fRadiusY = 1.03f;
    ASSERT_EQ(Wheel(*dlg, MK_CONTROL, -120), 1);
    EXPECT_NEAR(c.m_fTransition, 0.25f, 1e-5f);
    const int triangles = dlg->m_pElement->GetNumTriangles();
    ASSERT_GT(triangles, 0);
    EXPECT_EQ(Wheel(*dlg, MK_SHIFT | MK_CONTROL, 32000), 1);
    EXPECT_FLOAT_EQ(c.m_fRadiusX, 0.618f);
    EXPECT_NEAR(c.m_fTransition, 0.25f, 1e-5f);
    EXPECT_EQ(dlg->m_pElement->GetNumTriangles(), triangles);
    EXPECT_TRUE(dlg->m_bValid);

    // Typed areas: 0, negative, no number, or radii outside 0.2 .. 6 are refused with the
    // message naming the areas the radii allow (pi 0.618 1.03 (0.2 / 0.618)^2 = 0.209 up to
    // pi 0.618 1.03 (6 / 1.03)^2 = 67.86, inwards to two decimals), and the text comes back.
    const std::string shown = dlg->GetDlgItemText(IDC_CONNECTOR_AREA);
    for (const char* text : {"0", "-2", "abc", "1000"}) {
        HeadlessUI().m_Messages.clear();
        dlg->UserSetText(IDC_CONNECTOR_AREA, text);
        dlg->OnEditFocusLost(IDC_CONNECTOR_AREA);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_CONNECTOR_AREA), shown) << text;
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << text;
        EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a number between 0.21 and 67.85.") << text;
        EXPECT_FLOAT_EQ(c.m_fRadiusX, 0.618f) << text;
    }
    HeadlessUI().m_Messages.clear();
    dlg->UserSetText(IDC_CONNECTOR_AREA, "3");
    dlg->OnEditFocusLost(IDC_CONNECTOR_AREA);
    EXPECT_NEAR(3.1415927f * c.m_fRadiusX * c.m_fRadiusY, 3.0f, 1e-4f);
    EXPECT_NEAR(c.m_fRadiusY / c.m_fRadiusX, 1.03f / 0.618f, 1e-4f) << "the aspect stays";

    // Adjust hands the borders to the editors; Finish brings the size controls back, and the
    // next size change rebuilds the borders from the picks.
    dlg->UserClick(IDC_CONNECTOR_ADJUST);
    EXPECT_TRUE(dlg->m_bAdjust);
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_CONNECTOR_FINISH));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_CONNECTOR_ADJUST));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_CONNECTOR_AREA));
    EXPECT_EQ(dlg->m_Editor1.m_ControlPoints.GetNumPoints(), 8);
    EXPECT_EQ(Wheel(*dlg, MK_SHIFT, 120), 0) << "no size change while adjusting";
    dlg->m_Connector.m_Border1.m_Points[0].x += 0.5f;
    dlg->UserClick(IDC_CONNECTOR_FINISH);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_CONNECTOR_AREA));
    EXPECT_EQ(Wheel(*dlg, MK_SHIFT, -120), 1);
    EXPECT_FLOAT_EQ(c.m_Border1.m_Points[0].x, c.m_Curve1.m_Points[0].x);
    dlg->UserClick(IDCANCEL);
}

TEST_F(ConnectorDialog, OkClosesTheTubeSubtractsTheModelAndEditElementReopensIt)
{
    QNL_REQUIRE_CROWNS();
    App().m_nStoreDimensions = 0;
    CCastConnectorDlg* dlg = OpenWithConnector();
    ASSERT_NE(dlg, nullptr);
    CObjTriMesh* element = dlg->m_pElement;
    const int tubeTriangles = element->GetNumTriangles();
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    EXPECT_EQ(element->GetColor(), 0x4A9543);
    const CCastMeshCheckResult checks = CheckCastingMesh(element);
    EXPECT_EQ(checks.openEdges + checks.multiNeighbourEdges + checks.singleVertexConnections, 0);
    EXPECT_FALSE(checks.empty);
    EXPECT_FLOAT_EQ(App().m_fDefConnectorXRad, 0.618f);
    EXPECT_FLOAT_EQ(App().m_fDefConnectorYRad, 1.03f);
    float rx = 0, ry = 0, transition = 0;
    CObjPtCloud picked, c1, c2, middle, w1, w2;
    CObjPtCloud* lists[6] = {&picked, &c1, &c2, &middle, &w1, &w2};
    CObjTriMesh tube;
    ASSERT_EQ(element->m_ConstructionRecord.GetConnector(&rx, &ry, &transition, lists, &tube), 0);
    EXPECT_FLOAT_EQ(transition, 0.3f);
    EXPECT_EQ(picked.GetNumPoints(), 2);
    EXPECT_EQ(c1.GetNumPoints(), 100);
    EXPECT_EQ(tube.GetNumTriangles(), tubeTriangles) << "the open tube is stored";

    // Reopened: valid at once; Cancel brings the finished element back.
    const int id = element->GetId();
    Doc().EditConstructionElement(element);
    auto* edit = OpenDialog<CCastConnectorDlg>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->m_bValid);
    EXPECT_TRUE(edit->IsDlgItemEnabled(IDOK));
    EXPECT_EQ(edit->GetDlgItemText(IDC_CONNECTOR_AREA), "2.00");
    EXPECT_EQ(Wheel(*edit, MK_SHIFT, 120), 1);
    EXPECT_GT(edit->m_pElement->GetNumTriangles(), 0);
    edit->UserClick(IDCANCEL);
    EXPECT_EQ(Doc().m_Objects.FindById(id), element);

    // A crown moved away from the stored points: editing is refused and nothing changes.
    for (CQNLPt& p : m_Crowns[1]->m_Points)
        p.x += 0.5f;
    m_Crowns[1]->CalcBoundingBox();
    m_Crowns[1]->DeleteMeshGrid();
    Doc().EditConstructionElement(element);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages.front(), "Editing not possible!\nPlease delete and create the element once again.");
    EXPECT_EQ(Doc().m_Objects.FindById(id), element);
    EXPECT_TRUE(Group("CastConstIP").empty());
}

namespace {

// Crowns over the teeth (their surfaces moved out, as outer crowns stand) or on them, and the
// SHIFT notches from the default area.
struct CFinishCase {
    float standOff;
    int notches;
    const char* area;
};

class ConnectorFinish : public ConnectorDialog, public ::testing::WithParamInterface<CFinishCase> {};

} // namespace

// OK gives one sound closed bar that touches both crowns at the picks, reaches into a crown no
// further than the tooth under it, and keeps out of the model.
TEST_P(ConnectorFinish, OkGivesASoundBarThatTouchesBothCrownsAtThePicks)
{
    const CFinishCase& c = GetParam();
    QNL_REQUIRE_CROWNS_STANDING_OFF(c.standOff);
    App().m_nStoreDimensions = 0;
    CCastConnectorDlg* dlg = OpenWithConnector();
    ASSERT_NE(dlg, nullptr);
    if (c.notches) {
        EXPECT_EQ(Wheel(*dlg, MK_SHIFT, 120 * c.notches), 1);
    }
    ASSERT_EQ(dlg->GetDlgItemText(IDC_CONNECTOR_AREA), c.area);
    const CObjPtCloud picked = dlg->m_Connector.m_Picked;
    CObjTriMesh* element = dlg->m_pElement;
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    const CCastMeshCheckResult checks = CheckCastingMesh(element);
    EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", multi " << checks.multiNeighbourEdges
                                 << ", single " << checks.singleVertexConnections << ", inconsistent "
                                 << checks.inconsistentNormals << ", crossing " << checks.selfIntersections;
    std::array<float, 3> at[2];
    for (int i = 0; i < 2; ++i) {
        const CQNLPt& pick = picked.m_Points[static_cast<size_t>(i)];
        at[i] = {pick.x, pick.y, pick.z};
        const CPlace place = PlaceOf(*element, *m_Crowns[static_cast<size_t>(pick.state)], at[i]);
        EXPECT_LT(place.contactOffset, 1.0f) << "it touches crown " << pick.state << " at the pick";
        EXPECT_LT(place.deepest, c.standOff + 0.02f) << "its end in crown " << pick.state << " stops at the tooth";
    }
    EXPECT_LT(PlaceOf(*element, *m_pModel, at[0]).deepest, 0.02f) << "the model was subtracted";
}

INSTANTIATE_TEST_SUITE_P(CrownsOverAndOnTheTeeth, ConnectorFinish,
                         ::testing::Values(CFinishCase{0.3f, 0, "2.00"}, CFinishCase{0.3f, 1, "2.27"},
                                           CFinishCase{0.0f, 1, "2.27"}),
                         [](const ::testing::TestParamInfo<CFinishCase>& info) {
                             return std::string(info.param.standOff > 0 ? "Over" : "On") + "TheTeethArea" +
                                    std::string(info.param.area).replace(1, 1, "_");
                         });

// The connector's window held to the rules of dialogs (tests/support/ToolWindowFields.h): with a
// connector between the two crowns, the area (whose range follows the section's shape) takes a
// number far outside at the nearest end and says so, refuses text, "" and "nan" on leaving and
// on every button, and no button acts on a refused value.
TEST_F(ConnectorDialog, TheAreaRefusesTextOnLeavingAndOnEveryButton)
{
    QNL_REQUIRE_CROWNS();
    CCastConnectorDlg* dlg = OpenWithConnector();
    ASSERT_NE(dlg, nullptr);
    CToolWindowFieldDriver driver([this] { return DocumentObjectsState(Doc()); });
    std::vector<std::string> undeclared;
    EXPECT_EQ(driver.DriveWindow(*dlg, undeclared), 1);
    EXPECT_TRUE(undeclared.empty());
    if (CToolWindowFieldDriver::StillOpen(dlg))
        dlg->UserClick(IDCANCEL);
}
