// The occlusal rest dialog on a molar of the real lower scan: opening through the command and
// the curve definition with its defaults, OK building the plate on the tooth (lifted by the
// offset) without touching the model, the refusals and the failed build that keep the dialog,
// Edit Element and Undo.
#include <gtest/gtest.h>

#include <cmath>

#include "app/program/CQNLApp.h"
#include "casting/commands/construction/CCastOccRestDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "resources/RetentionAndRestIds.h"
#include "tests/casting/AreaElementSession.h"

namespace {

// The lower scan (teeth up) is the model the rest is built on; the upper one is put aside.
class OccRestDialog : public AreaElementSession {
protected:
    static constexpr float kMolarX = -17.9f, kMolarY = -25.1f;
    bool LoadLowerJaw()
    {
        if (!LoadScans(true))
            return false;
        m_pModel->SetName("UpperJaw");
        m_pModel->SetVisible(0);
        m_pAntagonist->SetName("FixedModel");
        m_pLower = m_pAntagonist;
        View().m_OpenGLFunc.SetTopView();
        // The occlusal surface of the first molar of one side (from the scan's tooth labels), met
        // from above.
        m_pLower->UpdateMeshGrid(3 * m_pLower->GetAverageEdgeLength());
        float box[6];
        m_pLower->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        const float from[3] = {kMolarX, kMolarY, box[5] + 20}, down[3] = {0, 0, -1};
        int triangle = -1;
        m_pLower->GetMeshGrid()->FirstHitOnRay(from, down, triangle, m_Cusp);
        if (triangle < 0)
            ADD_FAILURE() << "no molar under the point";
        return true;
    }
    CObjPtCloud MolarBorder(float radius = 1.5f)
    {
        return ArcOnModel(m_Cusp[0], m_Cusp[1], radius, 360.0f, m_pLower, false);
    }
    CCastOccRestDlg* Open() { return OpenThroughCommand<CCastOccRestDlg>(33634, MolarBorder()); }
    CQNLObject* Rest() { return Doc().m_Objects.FindByName("Occlusal Rest", 0); }
    // Mean and largest distance of the plate's vertices from the lower scan.
    void DistancesToModel(const CObjTriMesh& plate, float& mean, float& farthest)
    {
        m_pLower->UpdateMeshGrid(3 * m_pLower->GetAverageEdgeLength());
        double sum = 0;
        int n = 0;
        farthest = 0;
        for (const CQNLPt& p : plate.m_Points) {
            const float point[3] = {p.x, p.y, p.z};
            float s = 0, t = 0, d = 0;
            int code = 0;
            if (m_pLower->GetMeshGrid()->FindClosestTriangle(point, 5.0f, s, t, d, code, 0)) {
                sum += std::fabs(d);
                ++n;
                farthest = std::max(farthest, std::fabs(d));
            }
        }
        mean = n ? static_cast<float>(sum / n) : -1.0f;
    }
    CObjTriMesh* m_pLower = nullptr;
    float m_Cusp[3] = {0, 0, 0};
};

#define QNL_REQUIRE_LOWER_JAW()                                                                     \
    QNL_LOAD_SHARED_SCANS(LoadLowerJaw(), "dental/upper_gap_16k.ply", "dental/lower_full_16k.ply")

} // namespace

TEST_F(OccRestDialog, OpensWithItsDefaultsAndCancelAddsNothing)
{
    QNL_REQUIRE_LOWER_JAW();
    App().m_fDefOccRestThickness = 0.8f;
    App().m_fDefOccRestOffset = 0.1f;
    const struct {
        int store;
        const char *thickness, *offset;
    } cases[] = {{0, "0.600", "0.000"}, {1, "0.800", "0.100"}};
    for (const auto& c : cases) {
        App().m_nStoreDimensions = c.store;
        CCastOccRestDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWindowText(), "Occlusal Rest");
        EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_THICKNESS), c.thickness);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_OFFSET), c.offset);
        EXPECT_EQ(dlg->m_pModel, m_pLower);
        ASSERT_NE(dlg->m_pBorder, nullptr);
        EXPECT_EQ(dlg->m_pBorder->GetName(), "OccRestBorder");
        dlg->UserClick(IDCANCEL);
        EXPECT_EQ(QnlActiveElement(), nullptr);
        EXPECT_EQ(Doc().m_Objects.FindByName("OccRestBorder", 0), nullptr);
        EXPECT_EQ(Rest(), nullptr);
    }
}

// OK builds a closed plate of the thickness on the tooth, lifted by the offset, leaves the
// model as it was and goes into the undo step "Occlusal Rest".
TEST_F(OccRestDialog, OkBuildsThePlateOnTheToothLiftedByTheOffset)
{
    QNL_REQUIRE_LOWER_JAW();
    const int modelTriangles = m_pLower->GetNumTriangles();
    const struct {
        const char* offset;
        float lift;
    } cases[] = {{"0.000", 0.0f}, {"0.300", 0.3f}};
    float means[2] = {0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        CCastOccRestDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        dlg->UserSetText(IDC_AREA_OFFSET, c.offset);
        dlg->UserClick(IDOK);
        ASSERT_EQ(QnlActiveElement(), nullptr) << (HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages[0]);
        auto* rest = dynamic_cast<CObjTriMesh*>(Rest());
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(rest->GetGroupName(), "CastConst");
        EXPECT_EQ(rest->GetColor(), 0x4A9543);
        std::string step;
        Doc().m_Undo.GetMenuName(step);
        EXPECT_EQ(step, "Occlusal Rest");
        EXPECT_EQ(m_pLower->GetNumTriangles(), modelTriangles) << "nothing is subtracted from the model";
        EXPECT_EQ(Doc().m_Objects.FindByName("OccRestBorder", 0), nullptr);
        CObjTriMesh copy(*rest);
        const CCastMeshCheckResult check = CheckCastingMesh(&copy);
        EXPECT_EQ(check.openEdges + check.multiNeighbourEdges + check.inconsistentNormals, 0);
        // The plate lies on the cusp, between the lift and lift + thickness above the tooth.
        float box[6];
        rest->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        EXPECT_LT(std::hypot(0.5f * (box[0] + box[1]) - m_Cusp[0], 0.5f * (box[2] + box[3]) - m_Cusp[1]), 1.5f)
            << "within the border of radius 1.5 about the cusp";
        float farthest = 0;
        DistancesToModel(*rest, means[&c - cases], farthest);
        EXPECT_GT(farthest, c.lift + 0.45f) << "the plate is about as thick as asked";
        EXPECT_LT(farthest, c.lift + 0.6f + 0.3f);
        float thickness = 0, offset = -1;
        CObjPtCloud border;
        ASSERT_EQ(rest->m_ConstructionRecord.GetOcclusalRest(&thickness, &offset, &border), CQNLConstructionRecord::kRead);
        EXPECT_EQ(rest->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kOcclusalRest);
        EXPECT_FLOAT_EQ(thickness, 0.6f);
        EXPECT_FLOAT_EQ(offset, c.lift);
        EXPECT_GT(border.GetNumPoints(), 10);
        EXPECT_FLOAT_EQ(App().m_fDefOccRestOffset, c.lift);
        Doc().m_Undo.Undo();
        EXPECT_EQ(Rest(), nullptr) << "Undo removes the rest";
    }
    // The offset lifts the whole plate off the tooth.
    EXPECT_NEAR(means[1] - means[0], 0.3f, 0.1f);
}

TEST_F(OccRestDialog, RefusedOrFailedOkKeepsTheDialogAndAddsNothing)
{
    QNL_REQUIRE_LOWER_JAW();
    CCastOccRestDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ExpectOkRefuses(*dlg, {{IDC_AREA_THICKNESS, "0.600"}, {IDC_AREA_OFFSET, "0.000"}},
                    {{IDC_AREA_THICKNESS, "0", "Please enter a value between 0.100 and 5.000"},
                     {IDC_AREA_THICKNESS, "thin", "Please enter a value between 0.100 and 5.000"},
                     {IDC_AREA_OFFSET, "-0.2", "Please enter a value between 0.000 and 5.000"}});
    // A border that cuts nothing: too short for the rest, and said so with the length it needs.
    const std::vector<CQNLPt> kept = dlg->m_pBorder->m_Points;
    dlg->m_pBorder->m_Points.resize(2);
    HeadlessUI().Reset();
    dlg->UserClick(IDOK);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0].rfind("Finalizing failed!\nThe border is too short for the Occlusal Rest: it "
                                               "is ", 0), 0u) << HeadlessUI().m_Messages[0];
    EXPECT_NE(HeadlessUI().m_Messages[0].find("needs a border of at least 3.8 mm round"), std::string::npos)
        << HeadlessUI().m_Messages[0];
    EXPECT_EQ(QnlActiveElement(), dlg);
    EXPECT_NE(Doc().m_Objects.FindByName("OccRestBorder", 0), nullptr) << "the border stays";
    EXPECT_EQ(Rest(), nullptr);
    dlg->m_pBorder->m_Points = kept;
    dlg->UserClick(IDOK);
    EXPECT_EQ(QnlActiveElement(), nullptr) << "the corrected border builds";
    EXPECT_NE(Rest(), nullptr);
}

// Edit Element shows the stored values and re-creates the border; OK replaces the rest and
// Undo brings the old one back.
TEST_F(OccRestDialog, EditElementReplacesTheRestAndUndoBringsItBack)
{
    QNL_REQUIRE_LOWER_JAW();
    CCastOccRestDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    dlg->UserSetText(IDC_AREA_THICKNESS, "0.700");
    dlg->UserClick(IDOK);
    CQNLObject* old = Rest();
    ASSERT_NE(old, nullptr);
    Doc().EditConstructionElement(old);
    dlg = OpenDialog<CCastOccRestDlg>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_THICKNESS), "0.700");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_AREA_OFFSET), "0.000");
    EXPECT_NE(Doc().m_Objects.FindByName("OccRestBorder", 0), nullptr);
    EXPECT_EQ(Rest(), nullptr) << "locked while edited";
    dlg->UserSetText(IDC_AREA_THICKNESS, "0.500");
    dlg->UserClick(IDOK);
    ASSERT_EQ(QnlActiveElement(), nullptr);
    CQNLObject* replaced = Rest();
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, old);
    float thickness = 0;
    replaced->m_ConstructionRecord.GetOcclusalRest(&thickness, nullptr, nullptr);
    EXPECT_FLOAT_EQ(thickness, 0.5f);
    Doc().m_Undo.Undo();
    ASSERT_NE(Rest(), nullptr);
    Rest()->m_ConstructionRecord.GetOcclusalRest(&thickness, nullptr, nullptr);
    EXPECT_FLOAT_EQ(thickness, 0.7f);
}

// A border a little off the cusp, where the plate's top bends by nearly 60 degrees between
// neighbouring triangles: the plate is closed (the refinement of its top once folded there and
// the plate came out with dozens of open edges).
TEST_F(OccRestDialog, PlateOverTheSideOfTheCuspIsClosed)
{
    QNL_REQUIRE_LOWER_JAW();
    CCastOccRestDlg* dlg =
        OpenThroughCommand<CCastOccRestDlg>(33634, ArcOnModel(m_Cusp[0] - 0.3f, m_Cusp[1], 1.5f, 360.0f, m_pLower, false));
    ASSERT_NE(dlg, nullptr);
    dlg->UserClick(IDOK);
    auto* rest = dynamic_cast<CObjTriMesh*>(Rest());
    ASSERT_NE(rest, nullptr);
    CObjTriMesh copy(*rest);
    const CCastMeshCheckResult check = CheckCastingMesh(&copy);
    EXPECT_EQ(check.openEdges + check.multiNeighbourEdges + check.inconsistentNormals, 0);
}
