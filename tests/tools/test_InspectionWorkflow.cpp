// The inspection workflow (33217) and the single-pick pre-registration (33066) on a real scan
// and a copy moved by a known motion: pick pairs, the two kinds of pre-registration, best fit,
// the hand-over to the comparison, and the keys of each state.
#include "tests/app/ViewTestSupport.h"

#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MovedScan.h"
#include "tools/inspection/CCompareNewDlg.h"
#include "tools/inspection/CInspectionMetaDlg.h"
#include "tools/inspection/CRegSinglePickDlg.h"

namespace {

// The measured mesh is a copy of the nominal one under a known motion, so vertex i of one belongs
// to vertex i of the other, and the distance left between them after a registration is its error.
// RunOn puts the measured object into stage 1 and the nominal one into stage 2, then Pick feeds
// vertices to the tool that opened. The outcome is read from the tool's state, the document, the
// messages and the log captured during the test. AddScans must have succeeded before RunOn or
// LargestOffset is used; the sparse point list test needs no scan and fills the stages itself.
class InspectionWorkflow : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_pLog = std::make_unique<CMonitorLogCapture>();
    }
    void TearDown() override
    {
        if (auto* dlg = dynamic_cast<CInteractionDlg*>(View().GetActiveElement()))
            dlg->DestroyWindow();
        // Undoes SetUp in reverse: the tool is closed while the log is still captured, and the
        // capture ends before the base fixture is torn down.
        m_pLog.reset();
        ViewFixture::TearDown();
    }
    // The scan as the nominal object and its moved copy as the measured one.
    bool AddScans()
    {
        auto* nominal = new CObjTriMesh;
        // A result of 0 means the file was read. On failure the mesh has not reached the document
        // yet, so it is deleted here.
        if (CQNLImportData().ReadPLY(SharedDataPath("dental/upper_gap_16k.ply"), nominal) != 0) {
            delete nominal;
            return false;
        }
        nominal->CalcNormals();
        nominal->SetName("Nominal");
        auto* measured = new CObjTriMesh;
        MakeMovedCopy(*nominal, *measured, m_Motion);
        measured->SetName("Measured");
        Doc().AddObject(nullptr, nominal, 0);
        Doc().AddObject(nullptr, measured, 0);
        m_pNominal = nominal;
        m_pMeasured = measured;
        return true;
    }
    void RunOn(int command)
    {
        Doc().m_nPendingCommand = command;
        // Each SetStageSelection fills the stage set just before it. Swapping the two blocks'
        // objects would make the nominal scan the one that is moved.
        Doc().m_nStage = 1;
        Doc().SetStageSelection({m_pMeasured});
        Doc().m_nStage = 2;
        Doc().SetStageSelection({m_pNominal});
        Doc().ExecutePendingCommand();
    }
    template <class Tool> Tool* Active() { return dynamic_cast<Tool*>(View().GetActiveElement()); }
    // Picks vertex v of the mesh as the view hands a pick over.
    static void Pick(CInteractionDlg& tool, CObjTriMesh* mesh, int v)
    {
        // The hit lies exactly on the vertex, so picking the same index on both meshes gives an
        // exact pair.
        float hit[3] = {mesh->m_Points[v].x, mesh->m_Points[v].y, mesh->m_Points[v].z};
        tool.OnPick(mesh, v, TriangleOfVertex(*mesh, v), hit, 4);
    }
    // The largest distance of the mesh's vertices from the nominal ones they came from.
    float LargestOffset(const CObjTriMesh& mesh) const
    {
        float worst = 0;
        // Points are compared by index, which holds only while the registered copy keeps the
        // vertex count and order of the nominal mesh. Taking the maximum lets a single misplaced
        // vertex fail the test.
        for (size_t i = 0; i < mesh.m_Points.size(); ++i) {
            const CQNLPt& a = mesh.m_Points[i];
            const CQNLPt& b = m_pNominal->m_Points[i];
            worst = std::max(worst, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
        }
        return worst;
    }

    std::unique_ptr<CMonitorLogCapture> m_pLog;
    CKnownMotion m_Motion;
    CObjTriMesh* m_pNominal = nullptr;
    CObjTriMesh* m_pMeasured = nullptr;
};

} // namespace

TEST_F(InspectionWorkflow, PickPairsBestFitAndCompareOnTheLatestCopies)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(AddScans());
    RunOn(33217);
    auto* inspection = Active<CInspectionMetaDlg>();
    ASSERT_NE(inspection, nullptr);
    EXPECT_EQ(inspection->GetWindowText(), "Inspection");
    EXPECT_TRUE(inspection->IsWindowVisible());
    EXPECT_EQ(inspection->m_MeasuredObjects, std::vector<CQNLObject*>{m_pMeasured});
    // ESC while idle does nothing; ENTER before any pick goes back to idle.
    inspection->OnKeyDown(VK_ESCAPE, 1, 0);
    // An ASSERT, because the pointer is used further on and would be dangling if ESC had closed
    // the dialog.
    ASSERT_EQ(Active<CInspectionMetaDlg>(), inspection);
    inspection->UserClick(CInspectionMetaDlg::IDC_PRE_REGISTRATION);
    EXPECT_EQ(inspection->m_nState, 1);
    EXPECT_FALSE(inspection->IsDlgItemEnabled(CInspectionMetaDlg::IDC_BEST_FIT));
    // GetObjects follows the state: the measured objects in state 1, the nominal ones in state 2.
    EXPECT_EQ(inspection->GetObjects(), std::vector<CQNLObject*>{m_pMeasured});
    inspection->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(inspection->m_nState, 0);
    EXPECT_TRUE(inspection->IsDlgItemEnabled(CInspectionMetaDlg::IDC_BEST_FIT));

    // Three pairs far apart on the scan: the fixed-point pre-registration.
    const int n = m_pNominal->GetNumPoints();
    // With n = 7000 these are the vertices 1000, 3500 and 6000. Both meshes are picked in this
    // order, since the pairs are formed by order.
    const int picks[] = {n / 7, n / 2, 6 * n / 7};
    inspection->UserClick(CInspectionMetaDlg::IDC_PRE_REGISTRATION);
    for (int v : picks)
        Pick(*inspection, m_pMeasured, v);
    inspection->UserKey(VK_RETURN);
    EXPECT_EQ(inspection->m_nState, 2);
    EXPECT_EQ(inspection->GetObjects(), std::vector<CQNLObject*>{m_pNominal});
    for (int v : picks)
        Pick(*inspection, m_pNominal, v);
    // No ENTER is needed on the nominal side: the third nominal pick completes the pairs and
    // starts the registration at once.
    EXPECT_EQ(inspection->m_nState, 0);
    EXPECT_TRUE(m_pLog->Has("\n*** Total Time"));
    ASSERT_EQ(inspection->m_MeasuredObjects.size(), 1u);
    auto* pre = dynamic_cast<CObjTriMesh*>(inspection->m_MeasuredObjects[0]);
    ASSERT_NE(pre, nullptr);
    EXPECT_NE(pre, m_pMeasured);
    EXPECT_EQ(pre->GetGroupName(), "Pre-Registrated");
    EXPECT_LT(LargestOffset(*pre), 0.05f) << "exact pairs bring the copy back";

    inspection->UserClick(CInspectionMetaDlg::IDC_BEST_FIT);
    // The list entry is read again after each step, because each step puts its own new mesh there.
    auto* fitted = dynamic_cast<CObjTriMesh*>(inspection->m_MeasuredObjects[0]);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->GetGroupName(), "Registrated");
    EXPECT_LT(LargestOffset(*fitted), 0.05f);

    inspection->UserClick(CInspectionMetaDlg::IDC_COMPARE);
    auto* compare = Active<CCompareNewDlg>();
    ASSERT_NE(compare, nullptr);
    EXPECT_FLOAT_EQ(compare->m_fMaxDistance, 5.0f);
    // The comparison must receive the fitted mesh, neither the original scan nor the
    // pre-registered copy.
    EXPECT_EQ(compare->GetObjects(), std::vector<CQNLObject*>{fitted});
    EXPECT_EQ(compare->m_Nominal, std::vector<CQNLObject*>{m_pNominal});
    const CQNLDistanceStats& stats = compare->Distances()->Stats();
    // More than half of the vertices must have a distance; otherwise a low RMS could come from
    // just a few points.
    EXPECT_GT(stats.count, n / 2);
    EXPECT_LT(stats.Rms(), 0.02f);
}

TEST_F(InspectionWorkflow, TwoPairsUseTheFirstPairAndEscKeepsTheDialog)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(AddScans());
    RunOn(33217);
    auto* inspection = Active<CInspectionMetaDlg>();
    ASSERT_NE(inspection, nullptr);
    // A third of the count keeps the second pick, 2 * v, inside the mesh: with 10 points v is 3
    // and 2 * v is 6.
    const int v = m_pNominal->GetNumPoints() / 3;
    inspection->UserClick(CInspectionMetaDlg::IDC_PRE_REGISTRATION);
    Pick(*inspection, m_pMeasured, v);
    inspection->OnKeyDown(VK_RETURN, 1, 0);
    inspection->OnKeyDown(VK_ESCAPE, 1, 0); // ESC while picking: back to idle, dialog open
    EXPECT_EQ(inspection->m_nState, 0);
    ASSERT_EQ(Active<CInspectionMetaDlg>(), inspection);
    EXPECT_EQ(inspection->m_MeasuredObjects, std::vector<CQNLObject*>{m_pMeasured});

    // A new pre-registration starts with no picks: two pairs, the first one used.
    inspection->UserClick(CInspectionMetaDlg::IDC_PRE_REGISTRATION);
    // The cancelled attempt had already taken one measured pick; if it were kept, the pairs would
    // be shifted by one.
    EXPECT_EQ(inspection->m_MeasuredPicks.GetNumPoints(), 0);
    Pick(*inspection, m_pMeasured, v);
    Pick(*inspection, m_pMeasured, 2 * v);
    inspection->OnKeyDown(VK_RETURN, 1, 0);
    Pick(*inspection, m_pNominal, v);
    // As many nominal picks as measured ones are now in, so this pick runs the registration
    // without an ENTER.
    Pick(*inspection, m_pNominal, 2 * v);
    auto* pre = inspection->m_MeasuredObjects[0];
    EXPECT_NE(pre, m_pMeasured);
    EXPECT_EQ(pre->GetGroupName(), "Pre-Registrated");
}

TEST_F(InspectionWorkflow, SinglePickPreRegistersAndSaysWhenItFails)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(AddScans());
    const int v = m_pNominal->GetNumPoints() / 3;
    RunOn(33066);
    auto* pick = Active<CRegSinglePickDlg>();
    ASSERT_NE(pick, nullptr);
    // The tool works without a visible window, so only the active element shows that it is
    // running.
    EXPECT_FALSE(pick->IsWindowVisible());
    Pick(*pick, m_pMeasured, v);
    EXPECT_EQ(pick->m_nPickCount, 1);
    EXPECT_EQ(pick->GetObjects(), std::vector<CQNLObject*>{m_pNominal}) << "only nominal objects can be picked now";
    EXPECT_TRUE(m_pLog->Has("Measured pick, vertex index: " + std::to_string(v) + "\n"));
    Pick(*pick, m_pNominal, v);
    EXPECT_EQ(Active<CRegSinglePickDlg>(), nullptr) << "the tool closes itself";
    EXPECT_EQ(Doc().m_Objects.FindById(m_pMeasured->GetId()), nullptr) << "replaced by its moved copy";
    // Takes the last object of the list, where the newly added copy is expected. An empty list
    // leaves null, which the ASSERT catches.
    CQNLObject* copy = Doc().m_Objects.GetFirst();
    while (copy && copy->GetNext())
        copy = copy->GetNext();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetGroupName(), "Pre-Registrated");
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    // The first scan is no longer in the document, so the second part has to select the copy in
    // its place.
    m_pMeasured = static_cast<CObjTriMesh*>(copy);

    // A measured point list and mesh together cannot be pre-registered.
    auto* cloud = new CObjPtCloud;
    // The points keep the order of the mesh, so index v names the same position in both.
    for (const CQNLPt& p : m_pMeasured->m_Points)
        cloud->AddPoint(p);
    cloud->CalcBoundingBox();
    Doc().AddObject(nullptr, cloud, 0);
    // RunOn selects a single measured object, so the stages are filled by hand to get a mesh and a
    // point list into stage 1.
    Doc().m_nPendingCommand = 33066;
    Doc().m_nStage = 1;
    Doc().SetStageSelection({m_pMeasured, cloud});
    Doc().m_nStage = 2;
    Doc().SetStageSelection({m_pNominal});
    Doc().ExecutePendingCommand();
    pick = Active<CRegSinglePickDlg>();
    ASSERT_NE(pick, nullptr);
    // A point of the list is picked at the point itself.
    float far[3] = {0, 0, 0};
    // The hit handed over is the origin and there is no triangle, so the position checked next can
    // only come from the point with index v.
    pick->OnPick(cloud, v, -1, far, 4);
    EXPECT_FLOAT_EQ(pick->m_MeasuredPosition[0], cloud->m_Points[v].x);
    EXPECT_TRUE(m_pLog->Has("Measured pick, point index: " + std::to_string(v) + "\n"));
    HeadlessUI().m_Messages.clear();
    Pick(*pick, m_pNominal, v);
    // The order counts: the cause comes before the general failure. The outer parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(HeadlessUI().m_Messages,
              (std::vector<std::string>{"Incompatible measured types", "Pre-registration failed"}));
    EXPECT_EQ(Active<CRegSinglePickDlg>(), nullptr);
}

TEST_F(InspectionWorkflow, SparsePointListPickIsIgnored)
{
    auto* sparse = new CObjPtCloud;
    // Four points in a row at x = 0 to 3 leave the picked one with at most three others, too few
    // for a normal.
    for (int i = 0; i < 4; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i);
        sparse->AddPoint(p);
    }
    sparse->CalcBoundingBox();
    Doc().AddObject(nullptr, sparse, 0);
    auto* other = new CObjPtCloud;
    other->AddPoint(CQNLPt());
    Doc().AddObject(nullptr, other, 0);
    m_pMeasured = nullptr;
    Doc().m_nPendingCommand = 33066;
    Doc().m_nStage = 1;
    Doc().SetStageSelection({sparse});
    Doc().m_nStage = 2;
    Doc().SetStageSelection({other});
    Doc().ExecutePendingCommand();
    auto* pick = Active<CRegSinglePickDlg>();
    ASSERT_NE(pick, nullptr);
    float hit[3] = {1, 0, 0};
    pick->OnPick(sparse, 1, -1, hit, 4);
    EXPECT_EQ(pick->m_nPickCount, 0) << "fewer than five neighbours: no normal, the pick is ignored";
    // ESC closes the tool without a change.
    const int before = Doc().m_Objects.GetCount();
    pick->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Active<CRegSinglePickDlg>(), nullptr);
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
}
