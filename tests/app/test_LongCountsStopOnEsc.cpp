// A typed count that asks for hours of work stops on ESC: each command whose iteration count
// runs long at its field's highest value is started on a real scan at that bound; ESC is
// pressed once the work has called the event pump a few times, and the command must end within
// a few more calls, with the document, its objects and the undo list as they were and the
// progress bar emptied. Bound by pump calls, not by the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "platform/CQNLNumberFields.h"
#include "platform/StrFormat.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/ScriptedEsc.h"
#include "tools/filters/CFilterMeshDlg.h"
#include "tools/filters/CSharpenMeshDlg.h"
#include "tools/smoothing/CSmoothLaplaceDlg.h"
#include "tools/smoothing/CSmoothMetaDlg.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

namespace {

struct CLongCount {
    int command;
    const char* what;
    bool mesh; // the scan as a mesh, else its points with normals
    int templateId; // the dialog and its count field
    int field;
};
constexpr int kVeltSmoothing = CVeltSmoothingDlg::IDD;
constexpr int kVeltIterations = CVeltSmoothingDlg::IDC_ITERATIONS;
const CLongCount kLongCounts[] = {
    {33151, "Velt Smooth Cloud", false, kVeltSmoothing, kVeltIterations},
    {33238, "Plenk Smooth Cloud", false, kVeltSmoothing, kVeltIterations},
    {33429, "Smooth (shapes)", true, kVeltSmoothing, kVeltIterations},
    {33278, "Laplacian Smoothing", false, kVeltSmoothing, kVeltIterations},
    {33395, "Average Smoothing", true, CSmoothLaplaceDlg::IDD, CSmoothLaplaceDlg::IDC_ITERATIONS},
    {33452, "Smooth General", false, CSmoothMetaDlg::IDD, CSmoothMetaDlg::IDC_ITERATIONS},
    {33454, "Sharpen Mesh", true, CSharpenMeshDlg::IDD, CSharpenMeshDlg::IDC_ITERATIONS},
    {33455, "Filter Mesh (normals)", true, CFilterMeshDlg::IDD, CFilterMeshDlg::IDC_ITERATIONS_NRV},
    {33455, "Filter Mesh (vertices)", true, CFilterMeshDlg::IDD, CFilterMeshDlg::IDC_ITERATIONS_VERTEX},
};
// The pump call that sees ESC, and how many more the command may make before it ends.
constexpr int kEscAtPump = 8;
constexpr int kPumpsAfterEsc = 4;

class LongCountsStopOnEsc : public MeshCommandFixture {};

} // namespace

TEST_F(LongCountsStopOnEsc, EachCommandAtItsHighestCountEndsSoonAfterEscWithTheDataUnchanged)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const CLongCount& c : kLongCounts) {
        SCOPED_TRACE(c.what);
        const CQNLNumberField* count = QnlFindNumberField(c.templateId, c.field);
        ASSERT_NE(count, nullptr);
        const std::string highest = StrFormat("%.0f", count->hi);
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        CObjTriMesh scan;
        ReadScan("upper_gap_16k.ply", scan);
        scan.CalcNormals();
        CQNLObject* object = nullptr;
        if (c.mesh) {
            object = new CObjTriMesh(scan);
        } else {
            auto* cloud = new CObjPtCloud;
            cloud->m_Points = scan.m_Points;
            cloud->m_bHasNormals = true;
            cloud->CalcBoundingBox();
            object = cloud;
        }
        object->SetName("Scan");
        Doc().AddObject(nullptr, object, 0);
        const std::vector<CQNLPt> before = c.mesh ? static_cast<CObjTriMesh*>(object)->m_Points
                                                  : static_cast<CObjPtCloud*>(object)->m_Points;
        bool typed = false;
        HeadlessDialogs().m_ModalScript.clear();
        HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
            typed = d.GetTemplateId() == c.templateId && d.UserSetText(c.field, highest) && d.UserLeaveEdit(c.field);
            d.UserClick(IDOK);
        });
        int pumps = 0;
        std::vector<int> bar;
        {
            CScriptedEsc esc(kEscAtPump);
            RunOn(c.command, {object});
            pumps = esc.m_UI.m_PumpCalls;
            bar = esc.m_UI.m_Progress;
        }
        HeadlessDialogs().m_ModalScript.clear();
        ASSERT_TRUE(typed) << "the dialog took " << highest << " iterations";
        EXPECT_GE(pumps, kEscAtPump) << "the work reached ESC";
        EXPECT_LE(pumps, kEscAtPump + kPumpsAfterEsc) << "the work went on after ESC";
        ASSERT_FALSE(bar.empty()) << "the bar moved";
        EXPECT_EQ(bar.back(), 0) << "the bar emptied";
        EXPECT_EQ(Objects(), std::vector<CQNLObject*>{object}) << "nothing added, the scan kept";
        std::string undo;
        EXPECT_FALSE(Doc().OnUpdateUndo(undo)) << "no undo step: " << undo;
        const std::vector<CQNLPt>& after = c.mesh ? static_cast<CObjTriMesh*>(object)->m_Points
                                                  : static_cast<CObjPtCloud*>(object)->m_Points;
        ASSERT_EQ(after.size(), before.size());
        bool same = true;
        for (size_t i = 0; i < after.size() && same; ++i)
            same = after[i].x == before[i].x && after[i].y == before[i].y && after[i].z == before[i].z;
        EXPECT_TRUE(same) << "the scan's points as they were";
    }
}
