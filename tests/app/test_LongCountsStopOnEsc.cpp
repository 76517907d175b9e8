// A typed count that asks for hours of work stops on ESC: each command whose iteration count
// runs long at its field's highest value is started on a real scan at that bound; ESC is
// pressed once the work has called the event pump a few times, and the command must end within
// a few more calls, with the document, its objects and the undo list as they were and the
// progress bar emptied. Bound by pump calls, not by the clock.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/program/CVorlo_OptionsDlg.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLNumberFields.h"
#include "platform/StrFormat.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/coping/OffsetTableFixtures.h"
#include "tests/support/ScriptedEsc.h"
#include "tools/filters/CEditReduceNoiseDlg.h"
#include "tools/filters/CFilterMeshDlg.h"
#include "tools/filters/CLOPFilterParamDlg.h"
#include "tools/filters/CSharpenMeshDlg.h"
#include "tools/scanprocessing/CSPFilterCloudDlg.h"
#include "tools/smoothing/CSmoothGaussDlg.h"
#include "tools/smoothing/CSmoothLaplaceDlg.h"
#include "tools/smoothing/CSmoothMetaDlg.h"
#include "tools/smoothing/CSmoothPolylineDlg.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

namespace {

// What the command is given: the scan as a mesh, its points with normals, its points as an
// indexed cloud (the editing commands' kind), or its vertices in file order as one polyline.
enum class EScanAs { kMesh, kCloud, kIndexedCloud, kPolyline };

// A field of the dialog set before the count: a text, or with none a box clicked.
using CFieldSetting = std::pair<int, const char*>;

// The pump call that sees ESC, and how many more the command may make before it ends.
constexpr int kEscAtPump = 8;
constexpr int kPumpsAfterEsc = 4;

struct CLongCount {
    int command;
    const char* what;
    EScanAs as;
    int templateId; // the dialog and its count field
    int field;
    // Set first: where the dialog's defaults, made for a scanner's dense cloud, would skip the
    // loop or end the filter before it on this scan (radii below its point distance).
    std::vector<CFieldSetting> first = {};
    // Past the pumps of a short step before the loop (Reduce Noise's artifact filter fills the
    // holes of its rough mesh with a pump a hole), so that ESC comes in the loop.
    int escAtPump = kEscAtPump;
};
constexpr int kVeltSmoothing = CVeltSmoothingDlg::IDD;
constexpr int kVeltIterations = CVeltSmoothingDlg::IDC_ITERATIONS;
const CLongCount kLongCounts[] = {
    {33151, "Velt Smooth Cloud", EScanAs::kCloud, kVeltSmoothing, kVeltIterations},
    {33238, "Plenk Smooth Cloud", EScanAs::kCloud, kVeltSmoothing, kVeltIterations},
    {33429, "Smooth (shapes)", EScanAs::kMesh, kVeltSmoothing, kVeltIterations},
    {33278, "Laplacian Smoothing", EScanAs::kCloud, kVeltSmoothing, kVeltIterations},
    {33395, "Average Smoothing", EScanAs::kMesh, CSmoothLaplaceDlg::IDD, CSmoothLaplaceDlg::IDC_ITERATIONS},
    {33452, "Smooth General", EScanAs::kCloud, CSmoothMetaDlg::IDD, CSmoothMetaDlg::IDC_ITERATIONS},
    {33454, "Sharpen Mesh", EScanAs::kMesh, CSharpenMeshDlg::IDD, CSharpenMeshDlg::IDC_ITERATIONS},
    {33455, "Filter Mesh (normals)", EScanAs::kMesh, CFilterMeshDlg::IDD, CFilterMeshDlg::IDC_ITERATIONS_NRV},
    {33455, "Filter Mesh (vertices)", EScanAs::kMesh, CFilterMeshDlg::IDD, CFilterMeshDlg::IDC_ITERATIONS_VERTEX},
    {32914, "Laplacian Smoothing (editing)", EScanAs::kCloud, CSmoothLaplaceDlg::IDD,
     CSmoothLaplaceDlg::IDC_ITERATIONS},
    {33366, "Smooth Laplace (noise filter)", EScanAs::kCloud, CSmoothLaplaceDlg::IDD, CSmoothLaplaceDlg::IDC_ITERATIONS},
    {32915, "Gaussian Smoothing", EScanAs::kIndexedCloud, CSmoothGaussDlg::IDD, CSmoothGaussDlg::IDC_ITERATIONS},
    {33450, "Reduce Noise", EScanAs::kCloud, CEditReduceNoiseDlg::IDD, CEditReduceNoiseDlg::IDC_ITERATIONS, {}, 40},
    {33136, "Smooth Polyline", EScanAs::kPolyline, CSmoothPolylineDlg::IDD, CSmoothPolylineDlg::IDC_ITERATIONS},
    {33560, "Filter Cloud (smoothing)", EScanAs::kCloud, CSPFilterCloudDlg::IDD, CSPFilterCloudDlg::IDC_ITERATIONS,
     {{CSPFilterCloudDlg::IDC_SMOOTH_ON, nullptr},
      {CSPFilterCloudDlg::IDC_MEDIAN_ON, nullptr},
      {CSPFilterCloudDlg::IDC_SMOOTH_RADIUS, "2"}}},
    {33456, "LOP Filter", EScanAs::kCloud, CLOPFilterParamDlg::IDD, CLOPFilterParamDlg::IDC_ITERATIONS,
     {{CLOPFilterParamDlg::IDC_SAMPLE_RADIUS, "1"}, {CLOPFilterParamDlg::IDC_SEARCH_RADIUS, "4"}}},
};


// The scan as the command is given it.
CQNLObject* ScanAs(const CObjTriMesh& scan, EScanAs as)
{
    if (as == EScanAs::kMesh)
        return new CObjTriMesh(scan);
    if (as == EScanAs::kIndexedCloud) {
        auto* cloud = new CObjPointCloud(0, true);
        for (const CQNLPt& p : scan.m_Points)
            cloud->AddPoint(p.x, p.y, p.z);
        return cloud;
    }
    auto* cloud = new CObjPtCloud;
    cloud->m_Points = scan.m_Points;
    cloud->m_bHasNormals = true;
    return cloud;
}

// The positions of the object's points in order.
std::vector<float> Positions(const CQNLObject& object)
{
    std::vector<float> out;
    auto add = [&](float x, float y, float z) { out.insert(out.end(), {x, y, z}); };
    if (const auto* cloud = dynamic_cast<const CObjPointCloud*>(&object)) {
        for (int i = 0; i < cloud->GetNumPoints(); ++i)
            add(cloud->GetPoint(i)->x, cloud->GetPoint(i)->y, cloud->GetPoint(i)->z);
        return out;
    }
    const std::vector<CQNLPt>& points = dynamic_cast<const CObjTriMesh*>(&object)
                                            ? static_cast<const CObjTriMesh&>(object).m_Points
                                            : dynamic_cast<const CObjPtCloud&>(object).m_Points;
    for (const CQNLPt& p : points)
        add(p.x, p.y, p.z);
    return out;
}

class LongCountsStopOnEsc : public MeshCommandFixture {
protected:
    // Runs the command on the object with ESC noted at that event pump (its dialogs answered by
    // the modal script set before) and requires it to have stopped soon after: the bar moved
    // and emptied, nothing said, added or undoable, and the object's points as they were.
    void RunStoppedByEsc(int command, CQNLObject* object, int escAtPump)
    {
        const std::vector<float> before = Positions(*object);
        int pumps = 0;
        std::vector<int> bar;
        std::vector<std::string> messages;
        {
            CScriptedEsc esc(escAtPump);
            RunOn(command, {object});
            pumps = esc.m_UI.m_PumpCalls;
            bar = esc.m_UI.m_Progress;
            messages = esc.m_UI.m_Messages;
        }
        HeadlessDialogs().m_ModalScript.clear();
        EXPECT_GE(pumps, escAtPump) << "the work reached ESC";
        EXPECT_LE(pumps, escAtPump + kPumpsAfterEsc) << "the work went on after ESC";
        ASSERT_FALSE(bar.empty()) << "the bar moved";
        EXPECT_EQ(bar.back(), 0) << "the bar emptied";
        EXPECT_EQ(messages, std::vector<std::string>{}) << "a stopped command says nothing";
        EXPECT_EQ(Objects(), std::vector<CQNLObject*>{object}) << "nothing added, the object kept";
        std::string undo;
        EXPECT_FALSE(Doc().OnUpdateUndo(undo)) << "no undo step: " << undo;
        const std::vector<float> after = Positions(*object);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(after == before) << "the object's points as they were";
    }
};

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
        CQNLObject* object = ScanAs(scan, c.as);
        object->CalcBoundingBox();
        object->SetName("Scan");
        Doc().AddObject(nullptr, object, 0);
        bool typed = false;
        HeadlessDialogs().m_ModalScript.clear();
        HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
            typed = d.GetTemplateId() == c.templateId;
            for (const auto& [id, text] : c.first)
                typed = typed && (text ? d.UserSetText(id, text) && d.UserLeaveEdit(id) : (d.UserClick(id), true));
            typed = typed && d.UserSetText(c.field, highest) && d.UserLeaveEdit(c.field);
            d.UserClick(IDOK);
        });
        RunStoppedByEsc(c.command, object, c.escAtPump);
        ASSERT_TRUE(typed) << "the dialog took " << highest << " iterations";
    }
}

// The coping options' smoothing count (dialog 413) drives the passes of the fully reduced
// table, for the table command and the reduced coping alike: at its highest count over a 2 mm
// neighbourhood of a fine coping (10,800 points) they take many seconds.
TEST_F(LongCountsStopOnEsc, CopingTableSmoothingAtItsHighestCountEndsSoonAfterEsc)
{
    const CQNLNumberField* count = QnlFindNumberField(CVorlo_OptionsDlg::IDD, CVorlo_OptionsDlg::IDC_ITERATIONS);
    ASSERT_NE(count, nullptr);
    App().m_nFullyRedSmoothIterations = static_cast<int>(count->hi);
    App().m_fFullyRedSmoothNeighborhood = 2.0f;
    for (int command : {33378, 33382}) {
        SCOPED_TRACE(command);
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        auto* coping = new CObjTriMesh;
        tablefixtures::MakeDomeShape(*coping, 60, 180, 5.0f);
        coping->SetName("Coping");
        Doc().AddObject(nullptr, coping, 0);
        HeadlessDialogs().m_ModalScript.clear();
        // The region values of dialog 418 as they open.
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
        RunStoppedByEsc(command, coping, kEscAtPump);
    }
}
