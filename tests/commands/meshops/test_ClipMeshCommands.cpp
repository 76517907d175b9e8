// "Clip Mesh With Curve" and "Project Curve Onto Mesh" on a real scan through the document's
// selection road (two stages), their search radius dialog driven by control id: results, groups,
// colours, palette indices, keep-old-data, failures per curve, Cancel and Undo.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "tests/meshops/CurveOnMeshChecks.h"

namespace {

class ClipMeshCommands : public MeshCommandFixture {
protected:
    void SetUp() override
    {
        MeshCommandFixture::SetUp();
        if (!std::filesystem::exists(SharedDataPath("dental/lower_full_16k.stl")))
            GTEST_SKIP() << "shared scan folder absent";
        scan = AddScan("lower_full_16k.stl", "Lower");
        scan->SetDisplayMode(CQNLObject::kGouraud);
    }

    // A closed polyline on the scan around its highest cusp, added to the document.
    CObjPtCloud* AddLoopAroundCusp(const char* name)
    {
        auto* loop = new CObjPtCloud;
        EXPECT_TRUE(curve_checks::LoopAroundCusp(*scan, *loop));
        loop->SetName(name);
        loop->SetDisplayMode(CQNLObject::kPolyline);
        Doc().AddObject(nullptr, loop, 0);
        return loop;
    }
    // A polyline far away from the scan: nothing of it can be projected.
    CObjPtCloud* AddFarLine(const char* name)
    {
        auto* line = new CObjPtCloud;
        for (int i = 0; i < 5; ++i) {
            CQNLPt p{};
            p.x = 500.0f + i, p.y = 500.0f, p.z = 500.0f;
            line->m_Points.push_back(p);
        }
        line->SetName(name);
        Doc().AddObject(nullptr, line, 0);
        return line;
    }

    // The next search radius dialog: texts recorded, the keep box set, OK (or Cancel).
    void AnswerRadius(int keep, bool ok = true)
    {
        HeadlessDialogs().m_ModalScript.push_back([this, keep, ok](CQNLDialog& d) {
            m_Texts = {d.GetWindowText(), d.GetDlgItemText(1136), d.GetDlgItemText(1248)};
            d.GetDlgItemFloat(1137, m_fShownRadius);
            m_nKeepStart = d.IsDlgButtonChecked(1087);
            if (m_nKeepStart != keep)
                d.UserClick(1087);
            d.UserClick(ok ? IDOK : IDCANCEL);
        });
    }
    void StartClip(const std::vector<CQNLObject*>& curves)
    {
        Doc().SetupCommandByTypes("Select Mesh", {2}, 33205, -1);
        Choose("Select Curve", curves);
    }

    static double Area(const CObjTriMesh& m)
    {
        double sum = 0;
        for (const CQNLMeshTri& t : m.m_Triangles) {
            const CQNLPt &a = m.m_Points[t.v[0]], &b = m.m_Points[t.v[1]], &c = m.m_Points[t.v[2]];
            const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
            const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
            sum += 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
        }
        return sum;
    }

    CObjTriMesh* scan = nullptr;
    std::vector<std::string> m_Texts;
    float m_fShownRadius = 0;
    int m_nKeepStart = -1;
};

} // namespace

// Two curves, the first of which cannot be projected: one message, the parts of the second curve
// with palette indices 2 and 3, and the scan in the undo step (keep old data off). Undo brings
// the scan back alone.
TEST_F(ClipMeshCommands, ClipWithTwoCurvesTheFirstFailing)
{
    CObjPtCloud* far = AddFarLine("Far");
    CObjPtCloud* loop = AddLoopAroundCusp("Loop");
    const double total = Area(*scan);
    const float expectedRadius = 5.0f * CObjTriMesh(*scan).GetAverageEdgeLength();
    App().m_nKOD = 1;
    AnswerRadius(0);
    StartClip({far, loop});
    EXPECT_EQ(m_Texts, (std::vector<std::string>{"Clip Mesh With Curve", "Search Radius:", "mm              "}));
    EXPECT_NEAR(m_fShownRadius, expectedRadius, 1e-3f);
    EXPECT_EQ(m_nKeepStart, 1);
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Clipping failed!"});

    const std::vector<CObjTriMesh*> in = InGroup("In"), out = InGroup("Out");
    ASSERT_EQ(in.size(), 1u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(in[0]->GetColor(), 65280u);
    EXPECT_EQ(in[0]->GetColorIndex(), 2);
    EXPECT_EQ(out[0]->GetColor(), 255u);
    EXPECT_EQ(out[0]->GetColorIndex(), 3);
    for (CObjTriMesh* part : {in[0], out[0]}) {
        EXPECT_EQ(part->GetName(), "Lower");
        EXPECT_EQ(part->GetDisplayMode(), CQNLObject::kGouraud);
    }
    EXPECT_NEAR(Area(*in[0]) + Area(*out[0]), total, 1e-4 * total);
    EXPECT_LT(Area(*in[0]), 0.1 * total) << "the patch inside the loop";
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{far, loop, in[0], out[0]})) << "the scan left";
    EXPECT_EQ(UndoText(), "Undo Clip Mesh With Curve\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");

    Doc().OnUndo();
    EXPECT_EQ(Objects().size(), 3u);
    EXPECT_TRUE(InGroup("In").empty());
    EXPECT_EQ(InGroup("Scan"), std::vector<CObjTriMesh*>{scan});
}

// Keep old data on: the scan stays beside the parts. Cancel and a curve that fails alone change
// nothing and open no undo step.
TEST_F(ClipMeshCommands, ClipKeepsTheScanCancelAndFailureChangeNothing)
{
    CObjPtCloud* loop = AddLoopAroundCusp("Loop");
    CObjPtCloud* far = AddFarLine("Far");
    const std::vector<CQNLObject*> before = Objects();
    const std::string undoBefore = UndoText();
    AnswerRadius(0, false);
    StartClip({loop});
    EXPECT_EQ(Objects(), before);
    AnswerRadius(0);
    StartClip({far});
    EXPECT_EQ(Objects(), before) << "the scan stays when nothing was clipped";
    EXPECT_EQ(UndoText(), undoBefore) << "no undo step";

    AnswerRadius(1);
    StartClip({loop});
    EXPECT_EQ(Objects().size(), before.size() + 2);
    EXPECT_EQ(InGroup("In").size(), 1u);
    EXPECT_EQ(InGroup("In")[0]->GetColorIndex(), 0);
    EXPECT_EQ(InGroup("Out")[0]->GetColorIndex(), 1);
    EXPECT_EQ(InGroup("Scan"), std::vector<CObjTriMesh*>{scan});
}

// Project Curve: the curves first, then the mesh ("Select Mesh"); each projected curve lies on
// the scan's edges, group "Projected", drawn as a 3-D polyline without point numbers, replacing
// its source; a curve far away is reported and stays.
TEST_F(ClipMeshCommands, ProjectCurvesOntoTheScan)
{
    CObjPtCloud* loop = AddLoopAroundCusp("Loop");
    loop->m_DisplayFlags |= CObjPtCloud::kFlagPointNumbers;
    // Lifted 0.2 mm off the surface: the projection brings it back.
    for (CQNLPt& p : loop->m_Points)
        p.y += 0.2f, p.state = -1;
    CObjPtCloud* far = AddFarLine("Far");
    App().m_nForceObjSel = 1; // the lone mesh is offered in the dialog too
    AnswerRadius(0);
    Doc().SetupCommandByTypes("Select Curves", {1}, 33206, -1);
    Choose("Select Curves", {loop, far});
    Choose("Select Mesh", {scan});
    EXPECT_EQ(m_Texts[0], "Project Curve Onto Mesh");
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Projection failed!"});

    std::vector<CObjPtCloud*> projected;
    for (CQNLObject* o : Objects())
        if (o->GetGroupName() == "Projected")
            projected.push_back(dynamic_cast<CObjPtCloud*>(o));
    ASSERT_EQ(projected.size(), 1u);
    CObjPtCloud* curve = projected[0];
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetName(), "Loop");
    EXPECT_EQ(curve->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_EQ(curve->m_DisplayFlags & CObjPtCloud::kFlagPointNumbers, 0);
    EXPECT_NE(curve->m_DisplayFlags & CObjPtCloud::kFlag3D, 0);
    ASSERT_GT(curve->GetNumPoints(), 20);
    curve_checks::ExpectPointsOnTheirEdges(*scan, *curve);
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{scan, far, curve})) << "the loop replaced, the far line kept";
    EXPECT_EQ(UndoText(), "Undo Project Curve Onto Mesh\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{scan, far, loop}));
}
