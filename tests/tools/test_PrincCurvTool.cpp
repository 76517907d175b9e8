// The principal curvature tool opened through its dispatcher row: the texts before a pick,
// after picks on a sphere cloud (curvatures of about 1 / radius, the second pick replacing the
// first) and after a failed calculation; closing leaves the document as it was. The kitten
// scan is picked as a real cloud.
#include "tests/app/ViewTestSupport.h"

#include <cmath>
#include <regex>

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPointCloud.h"
#include "objects/io/CQNLImportData.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tests/support/TestSupport.h"
#include "tools/measuring/CPrincCurvDlg.h"

namespace {

class PrincCurvTool : public ViewFixture {
protected:
    CPrincCurvDlg* Open(CQNLObject* object)
    {
        Doc().m_Selection1 = {object};
        Doc().m_nPendingCommand = 32985;
        Doc().ExecutePendingCommand();
        return dynamic_cast<CPrincCurvDlg*>(View().GetActiveElement());
    }
    // n points spread evenly over the sphere of radius r (a Fibonacci lattice).
    CObjPointCloud* AddSphereCloud(int n, float r)
    {
        auto* cloud = new CObjPointCloud(0, true);
        const double golden = M_PI * (3.0 - std::sqrt(5.0));
        for (int i = 0; i < n; ++i) {
            const double z = 1.0 - 2.0 * (i + 0.5) / n, s = std::sqrt(1.0 - z * z), a = golden * i;
            cloud->AddPoint(static_cast<float>(r * s * std::cos(a)), static_cast<float>(r * s * std::sin(a)),
                            static_cast<float>(r * z));
        }
        cloud->CalcBoundingBox();
        cloud->SetName("Sphere");
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    static void Pick(CPrincCurvDlg& tool, CQNLObject* object, int index)
    {
        float hit[3] = {0, 0, 0};
        tool.OnPick(object, index, 0, hit, 4);
    }
};

TEST_F(PrincCurvTool, PicksOnASphereShowItsCurvatureAndReplaceEachOther)
{
    CObjPointCloud* sphere = AddSphereCloud(3000, 10.0f);
    CPrincCurvDlg* tool = Open(sphere);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 291);
    EXPECT_EQ(tool->GetDlgItemText(CPrincCurvDlg::IDC_SEARCH_RADIUS), "3.5");
    EXPECT_EQ(tool->StatusText(), "LMB to move/rotate/zoom and RMB to pick");

    Pick(*tool, sphere, 1500);
    ASSERT_TRUE(tool->m_bSuccess);
    EXPECT_TRUE(std::regex_match(tool->StatusText(),
                                 std::regex(R"(Idx: 1500, kmin = -?[0-9.]+, kmax = -?[0-9.]+, kavg = -?[0-9.]+)")))
        << tool->StatusText();
    EXPECT_NEAR(std::fabs(tool->m_fMax), 0.1f, 0.02f);
    EXPECT_NEAR(std::fabs(tool->m_fMin), 0.1f, 0.02f);
    const int used = tool->m_pNeighbourhood->GetNumPoints();
    EXPECT_GT(used, 5);

    Pick(*tool, sphere, 700);
    EXPECT_EQ(tool->StatusText().rfind("Idx: 700, ", 0), 0u);
    EXPECT_NEAR(tool->m_pNeighbourhood->GetNumPoints(), used, used / 2) << "the new neighbourhood replaces the old";

    // A radius that reaches no neighbour fails and keeps the index.
    tool->SetDlgItemText(CPrincCurvDlg::IDC_SEARCH_RADIUS, "0.01");
    Pick(*tool, sphere, 42);
    EXPECT_FALSE(tool->m_bSuccess);
    EXPECT_EQ(tool->StatusText(), "Idx: 42, curvature calculation failed");

    tool->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(Doc().m_Objects.GetFirst(), sphere);
    EXPECT_EQ(sphere->GetNext(), nullptr);
    EXPECT_EQ(sphere->GetNumPoints(), 3000);
}

TEST_F(PrincCurvTool, APickOnTheKittenScanGivesCurvatures)
{
    const std::string file = SharedDataPath("general/kitten_normals.xyz");
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent: " << file;
    auto* kitten = new CObjPointCloud(0, true);
    ASSERT_EQ(CQNLImportData().ReadASCIIPoints(file, kitten), 0);
    kitten->CalcBoundingBox();
    Doc().AddObject(nullptr, kitten, 0);
    CPrincCurvDlg* tool = Open(kitten);
    ASSERT_NE(tool, nullptr);
    Pick(*tool, kitten, kitten->GetNumPoints() / 2);
    EXPECT_TRUE(tool->m_bSuccess) << tool->StatusText();
    EXPECT_EQ(tool->StatusText().rfind(StrFormat("Idx: %d, kmin = ", kitten->GetNumPoints() / 2), 0), 0u);
    Fit();
    Paint();
    tool->OnButtonClicked(IDCANCEL);
}

} // namespace
