// The stabilizer on the real scan with two bars already built: the diameter by field and
// wheel, two picks that make the bar, OK with the model subtracted and its record, editing
// it again, and closing from outside.
#include <gtest/gtest.h>

#include <cmath>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/commands/construction/CCastAddStabilizerDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/support/ScanElements.h"

namespace {

class StabilizerDialog : public ConstructionSession {
protected:
    // Two bars on the model, left and right of its middle, in "CastConst".
    void AddBars()
    {
        float b[6];
        m_pModel->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        const float x[2] = {b[0] + 0.3f * (b[1] - b[0]), b[1] - 0.3f * (b[1] - b[0])};
        for (const float at : x) {
            const float target[3] = {at, (b[2] + b[3]) / 2, b[4]};
            const CQNLPt* nearest = &m_pModel->m_Points.front();
            float best = 1e30f;
            for (const CQNLPt& p : m_pModel->m_Points) {
                const float d = (p.x - target[0]) * (p.x - target[0]) + (p.y - target[1]) * (p.y - target[1]);
                if (d < best)
                    best = d, nearest = &p;
            }
            const float a[3] = {nearest->x, nearest->y, nearest->z};
            const float e[3] = {nearest->x, nearest->y + 4, nearest->z};
            auto* bar = new CObjTriMesh;
            ASSERT_EQ(MakeScanElement(*m_pModel, a, e, 1.5f, 0.8f, 0.2f, *bar), 0);
            Doc().AddObject(nullptr, bar, 0);
            bar->SetName("Clasp");
            bar->SetGroupName("CastConst");
            m_Bars.push_back(bar);
        }
    }
    // A point of a bar: its lowest vertex.
    static std::array<float, 3> PointOn(const CObjTriMesh& bar)
    {
        const CQNLPt* low = &bar.m_Points.front();
        for (const CQNLPt& p : bar.m_Points)
            if (p.z < low->z)
                low = &p;
        return {low->x, low->y, low->z};
    }
    CCastAddStabilizerDlg* Open()
    {
        EXPECT_TRUE(Doc().OnCommand(33654));
        return OpenDialog<CCastAddStabilizerDlg>();
    }
    // Both picks as the view reports them (SHIFT + LMB on the bars).
    void PickBoth(CCastAddStabilizerDlg& dlg)
    {
        for (CObjTriMesh* bar : m_Bars) {
            std::array<float, 3> p = PointOn(*bar);
            dlg.OnPick(&dlg.m_PickSurface, 0, 0, p.data(), MK_SHIFT);
        }
    }
    std::vector<CObjTriMesh*> m_Bars;
};

} // namespace

TEST_F(StabilizerDialog, DiameterByFieldAndWheel)
{
    QNL_REQUIRE_SCANS(false);
    AddBars();
    App().m_nStoreDimensions = 1;
    App().m_fDefStabilizerDiameter = 4;
    CCastAddStabilizerDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STABILIZER_DIAMETER), "4.00");
    dlg->UserClick(IDCANCEL);
    App().m_nStoreDimensions = 0;
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STABILIZER_DIAMETER), "2.50");
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    // Picks land on the bars only: the model is not among the tool's objects.
    EXPECT_EQ(dlg->GetObjects(), std::vector<CQNLObject*>{&dlg->m_PickSurface});
    EXPECT_EQ(dlg->m_pModel, m_pModel);
    EXPECT_EQ(dlg->m_PickSurface.GetNumTriangles(), m_Bars[0]->GetNumTriangles() + m_Bars[1]->GetNumTriangles());
    struct Typed {
        const char* text;
        const char* shown;
        float radius;
    };
    const Typed typed[] = {{"0.9", "2.500", 1.25f}, {"abc", "2.500", 1.25f}, {"10", "10", 5.0f}, {"10.5", "10.000", 5.0f}};
    for (const Typed& t : typed) {
        dlg->UserSetText(IDC_STABILIZER_DIAMETER, t.text);
        dlg->OnEditFocusLost(IDC_STABILIZER_DIAMETER);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_STABILIZER_DIAMETER), t.shown) << t.text;
        EXPECT_FLOAT_EQ(dlg->m_fRadius, t.radius) << t.text;
    }
    // SHIFT + wheel at 5 mm upwards changes nothing but is used; without SHIFT the view zooms.
    EXPECT_EQ(dlg->OnMouseWheel(MK_SHIFT, 120, 0, 0), 1);
    EXPECT_FLOAT_EQ(dlg->m_fRadius, 5.0f);
    EXPECT_EQ(dlg->OnMouseWheel(0, -120, 0, 0), 0);
    EXPECT_EQ(dlg->OnMouseWheel(MK_SHIFT, -240, 0, 0), 1);
    EXPECT_FLOAT_EQ(dlg->m_fRadius, 4.9f);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STABILIZER_DIAMETER), "9.80");
    dlg->UserClick(IDCANCEL);
}

TEST_F(StabilizerDialog, TwoPicksMakeTheBarAndOkFinishesIt)
{
    QNL_REQUIRE_SCANS(false);
    AddBars();
    App().m_nStoreDimensions = 0;
    CCastAddStabilizerDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    PickBoth(*dlg);
    ASSERT_EQ(dlg->m_Picked.GetNumPoints(), 2);
    ASSERT_NE(dlg->m_pElement, nullptr);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_EQ(dlg->m_pElement->GetGroupName(), "CastConstIP");
    EXPECT_EQ(dlg->m_pElement->GetColor(), 0xFFE2A6);
    EXPECT_FLOAT_EQ(dlg->m_pElement->m_fTransparency, 0.5f);
    // The bar runs from 1 mm before the first point to 1 mm beyond the second (and its round
    // ends a radius further).
    const CQNLPt &p0 = dlg->m_Picked.m_Points[0], &p1 = dlg->m_Picked.m_Points[1];
    float u[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const float length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (float& c : u)
        c /= length;
    float lo = 1e9f, hi = -1e9f;
    for (const CQNLPt& q : dlg->m_pElement->m_Points) {
        const float s = (q.x - p0.x) * u[0] + (q.y - p0.y) * u[1] + (q.z - p0.z) * u[2];
        lo = std::min(lo, s), hi = std::max(hi, s);
    }
    EXPECT_NEAR(lo, -1.0f - 1.25f, 0.02f);
    EXPECT_NEAR(hi, length + 1.0f + 1.25f, 0.02f);
    EXPECT_TRUE(CheckCastingMesh(dlg->m_pElement).Passes());

    CObjTriMesh* element = dlg->m_pElement;
    const double before = EnclosedVolume(*element);
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    EXPECT_EQ(element->GetColor(), 0x4A9543);
    EXPECT_LE(EnclosedVolume(*element), before);
    // Closed and manifold (the difference is not healed; a crossing it leaves is the Boolean's).
    const CCastMeshCheckResult checks = CheckCastingMesh(element);
    EXPECT_EQ(checks.openEdges + checks.multiNeighbourEdges + checks.singleVertexConnections + checks.inconsistentNormals, 0);
    EXPECT_FALSE(checks.empty);
    EXPECT_FLOAT_EQ(App().m_fDefStabilizerDiameter, 2.5f);
    float radius = 0;
    CObjPtCloud points;
    ASSERT_EQ(element->m_ConstructionRecord.GetStabilizer(&radius, &points), 0);
    EXPECT_FLOAT_EQ(radius, 1.25f) << "the record holds the radius";
    EXPECT_EQ(points.GetNumPoints(), 2);

    // Reopened, it shows the same diameter and builds the bar from its points; Cancel keeps
    // the finished one.
    const int id = element->GetId();
    Doc().EditConstructionElement(element);
    CCastAddStabilizerDlg* edit = OpenDialog<CCastAddStabilizerDlg>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetDlgItemText(IDC_STABILIZER_DIAMETER), "2.50");
    EXPECT_TRUE(edit->IsDlgItemEnabled(IDOK));
    EXPECT_EQ(edit->m_PickSurface.GetNumTriangles(), m_Bars[0]->GetNumTriangles() + m_Bars[1]->GetNumTriangles())
        << "the edited stabilizer is no pick surface";
    ASSERT_NE(edit->m_pElement, nullptr);
    EXPECT_GT(edit->m_pElement->GetNumTriangles(), 0);
    edit->UserClick(IDCANCEL);
    EXPECT_EQ(Doc().m_Objects.FindById(id), element);
    EXPECT_TRUE(Group("CastConstIP").empty());
}

TEST_F(StabilizerDialog, ClosingFromOutsideLeavesNoPreviewAndNoStep)
{
    QNL_REQUIRE_SCANS(false);
    AddBars();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "ESC in the view" : "another command closes the tool");
        CCastAddStabilizerDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        PickBoth(*dlg);
        ASSERT_EQ(Group("CastConstIP").size(), 1u);
        if (escape)
            View().OnKeyDown(VK_ESCAPE, 1, 0);
        else
            dlg->CloseTool();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        EXPECT_TRUE(Group("CastConstIP").empty());
        std::string step;
        EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << "no open undo step";
        EXPECT_EQ(Group("CastConst").size(), 2u);
    }
}
