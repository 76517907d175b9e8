// The small parameter dialogs by control id: what their range checks refuse and accept, the
// enabled states the scan-processing dialogs keep, and the arguments they hand to their openers.
#include <gtest/gtest.h>

#include "tests/tools/DialogSession.h"

#include <functional>
#include <memory>

#include "app/document/CQNLHeadlessSession.h"
#include "app/program/CQNLApp.h"
#include "platform/CQNLProfile.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/TestSupport.h"
#include "tools/coping/CVorlo_PartlyRedCopingDlg.h"
#include "tools/ct/CResizeVoxelModelDlg.h"
#include "tools/meshing/CRefineFactorDlg.h"
#include "tools/meshing/CSurfRecDlg.h"
#include "tools/reduction/CReduceSTLDlg.h"
#include "tools/reduction/CThinObjDlg.h"
#include "tools/scanprocessing/CSPAddScanNormalsDlg.h"
#include "tools/scanprocessing/CSPFilterCloudDlg.h"
#include "tools/scanprocessing/CSPFilterMeshDlg.h"
#include "tools/scanprocessing/CSPMergeScansDlg.h"
#include "tools/smoothing/CSmoothLaplaceDlg.h"
#include "tools/smoothing/CSmoothPolylineDlg.h"

namespace {

// Adds nothing to DialogSession but a suite name. The tests share one pattern: Answer takes the
// user's part as a callback first, then DoModal runs the dialog and the callback acts on it while
// it is open.
class ParameterDialogs : public DialogSession {};

// A dialog of one kind, its member behind one field as a double.
struct RangeCase {
    const char* name;
    int id;
    // The function type hides the dialog class and the member's type, so int and float fields fit
    // in one table.
    std::function<std::pair<int, double>()> run; // DoModal's result and the member afterwards
    // Texts that must each keep the dialog open with one message.
    std::vector<const char*> refused;
    // Typed text and the member value expected after OK.
    std::vector<std::pair<const char*, double>> accepted;
};

// Runs a Dlg whose other fields the preset fills validly and reads the member back.
template <class Dlg, class Member>
std::function<std::pair<int, double>()> RunReading(Member Dlg::*member, void (*preset)(Dlg&) = nullptr)
{
    // Captured by value, because the returned function runs long after RunReading's parameters are
    // gone. Each call builds a new dialog, so no text carries over from the previous try.
    return [member, preset] {
        Dlg dlg;
        // No preset is given for dialogs whose start values already pass their own checks.
        if (preset)
            preset(dlg);
        const int result = dlg.DoModal();
        // The member is read on cancel too, but the refused cases look only at the result.
        return std::pair{result, static_cast<double>(dlg.*member)};
    };
}

TEST_F(ParameterDialogs, RangesRefuseAndAcceptByControlId)
{
    // A stack's resolution as the CT opener presets it.
    void (*stack)(CResizeVoxelModelDlg&) = [](CResizeVoxelModelDlg& d) { d.m_nResX = d.m_nResY = d.m_nResZ = 512; };
    // Most rows try both sides of a limit: for the X-Resolution 1 is refused and 2 accepted, 10000
    // accepted and 10001 refused. The stack preset fills all three resolutions with 512, so only
    // the field under test can be the one refused. The Reduction Distance row has no limit to try,
    // only a text that is no number.
    const RangeCase cases[] = {
        {"Triangle Quality", CReduceSTLDlg::IDC_QUALITY, RunReading(&CReduceSTLDlg::m_fQuality), {"1.5", "-0.1"},
         {{"0", 0.0}, {"1", 1.0}}},
        {"Thinfactor", CThinObjDlg::IDC_FACTOR, RunReading(&CThinObjDlg::m_nThinFactor), {"0", "1000001"},
         {{"1", 1.0}, {"1000000", 1000000.0}}},
        {"X-Resolution", CResizeVoxelModelDlg::IDC_RES_X, RunReading(&CResizeVoxelModelDlg::m_nResX, stack), {"1", "10001"},
         {{"2", 2.0}, {"10000", 10000.0}}},
        {"Y-Resolution", CResizeVoxelModelDlg::IDC_RES_Y, RunReading(&CResizeVoxelModelDlg::m_nResY, stack), {"1", "10001"},
         {{"2", 2.0}}},
        {"Z-Resolution", CResizeVoxelModelDlg::IDC_RES_Z, RunReading(&CResizeVoxelModelDlg::m_nResZ, stack), {"1", "10001"},
         {{"10000", 10000.0}}},
        {"Factor", CRefineFactorDlg::IDC_FACTOR, RunReading(&CRefineFactorDlg::m_fFactor), {"100.5", "-0.5"},
         {{"0", 0.0}, {"100", 100.0}}},
        {"Polyline Iterations", CSmoothPolylineDlg::IDC_ITERATIONS, RunReading(&CSmoothPolylineDlg::m_nIterations),
         {"100001", "-1"}, {{"0", 0.0}, {"100000", 100000.0}}},
        {"Reduction Distance", CVorlo_PartlyRedCopingDlg::IDC_DISTANCE,
         RunReading(&CVorlo_PartlyRedCopingDlg::m_fDistance), {"x"}, {{"0.45", 0.45f}}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* bad : c.refused) {
            SCOPED_TRACE(bad);
            // Every try starts with an empty message list, so the count below belongs to this one
            // text.
            HeadlessUI().Reset();
            // Starts false, so a callback that never ran fails the test.
            bool stayedOpen = false;
            Answer([&](CQNLDialog& d) {
                d.UserSetText(c.id, bad);
                d.UserClick(IDOK);
                stayedOpen = d.IsWindow();
                // A refused OK leaves the dialog running; closing it is what lets DoModal return,
                // with IDCANCEL.
                d.UserClose();
            });
            EXPECT_EQ(c.run().first, IDCANCEL);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u) << "the standard message";
        }
        for (const auto& [good, value] : c.accepted) {
            SCOPED_TRACE(good);
            HeadlessUI().Reset();
            // The name is captured by an initializer because C++17 does not let a lambda capture a
            // structured binding directly.
            Answer([&, good = good](CQNLDialog& d) {
                d.UserSetText(c.id, good);
                d.UserClick(IDOK);
            });
            const auto [result, member] = c.run();
            EXPECT_EQ(result, IDOK);
            // The comparison is made in float, which holds the whole numbers of the table, up to
            // 1000000, exactly.
            EXPECT_FLOAT_EQ(member, value);
            EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        }
    }
}

TEST_F(ParameterDialogs, OpenWithTheirCaptionsAndStartValues)
{
    // Each row opens a dialog in a lambda and lists its caption and the start texts by control id,
    // written as plain numbers. The three voxel resolutions differ (512, 256, 90), so two swapped
    // fields would show.
    ExpectStarts({
        {[] { CThinObjDlg d; return d.DoModal(); }, 134, "Thin", {{1017, "3"}, {1015, "0"}}},
        {[] { CRefineFactorDlg d; return d.DoModal(); }, 432, "Refinement", {{1542, "1.500"}}},
        {[] { CResizeVoxelModelDlg d; d.m_nResX = 512; d.m_nResY = 256; d.m_nResZ = 90; return d.DoModal(); }, 361,
         "Re-Sample Voxelmodel", {{1010, "512"}, {1011, "256"}, {1012, "90"}}},
        {[] { CVorlo_PartlyRedCopingDlg d; return d.DoModal(); }, 419, "Partly Reduced Coping", {{1087, "0.300"}}},
        {[] {
             CSurfRecDlg d;
             // Three members are preset, but only the cube size is looked up here, as "1.200" with
             // three decimals.
             d.m_fCubeSize = 1.2f, d.m_fCalcDistRadius = 3.0f, d.m_fFitPlaneRadius = 4.0f;
             return d.DoModal();
         },
         183, "Mesh Points Using Normals",
         {{1080, "1.200"}, {1015, "0"}}},
        {[] { CSPFilterMeshDlg d; return d.DoModal(); }, 479, "Filter Mesh",
         {{1005, "1"}, {1614, "3"}, {1615, "0.010"}, {1006, "0"}, {1616, "65.000"}, {1007, "1"}, {1617, "1000"},
          {1008, "1"}, {1087, "0"}}},
        {[] { CSPMergeScansDlg d; d.m_bNormals = true; return d.DoModal(); }, 477, "Merge Scans",
         {{1005, "1"}, {1608, "0.070"}, {1609, "0.200"}, {1087, "0"}}},
    });
}

TEST_F(ParameterDialogs, LaplaceWithoutRadiusShowsZeroDisabled)
{
    // A negative radius means none: -1 must show "0" in a disabled field, while 3.5 shows "3.500"
    // in an enabled one.
    for (const float start : {-1.0f, 3.5f}) {
        SCOPED_TRACE(start);
        bool enabled = false;
        std::string shown;
        Answer([&](CQNLDialog& d) {
            // State and text are taken inside the callback, while the dialog is open, and compared
            // after DoModal has returned.
            enabled = d.IsDlgItemEnabled(CSmoothLaplaceDlg::IDC_SEARCH_RADIUS);
            shown = d.GetDlgItemText(CSmoothLaplaceDlg::IDC_SEARCH_RADIUS);
            d.UserClick(IDOK);
        });
        CSmoothLaplaceDlg dlg;
        // Must be set before DoModal, which fills the fields from it.
        dlg.m_fSearchRadius = start;
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(enabled, start >= 0);
        EXPECT_EQ(shown, start < 0 ? "0" : "3.500");
        // The -1 does not survive an OK, so a caller that needs to know there was no radius must
        // remember it itself.
        EXPECT_EQ(dlg.m_fSearchRadius, start < 0 ? 0.0f : start) << "the disabled field reads back as 0";
    }
}

TEST_F(ParameterDialogs, FilterCloudWithoutNormalsPassesNoCylinders)
{
    using Dlg = CSPFilterCloudDlg;
    // The same clicks run without and with normals, so any difference in the arguments comes from
    // m_bNormals alone.
    for (const bool normals : {false, true}) {
        SCOPED_TRACE(normals);
        Answer([&](CQNLDialog& d) {
            // Only median sampling is on at the start.
            EXPECT_FALSE(d.IsDlgItemEnabled(Dlg::IDC_GROW_RADIUS));
            EXPECT_FALSE(d.IsDlgItemEnabled(Dlg::IDC_SPACE_RADIUS));
            EXPECT_TRUE(d.IsDlgItemEnabled(Dlg::IDC_MEDIAN_RADIUS));
            // Three clicks switch on the stages that start off. Their radii follow at once, but
            // the cylinder controls need normals as well.
            d.UserClick(Dlg::IDC_OUTLIERS_ON);
            d.UserClick(Dlg::IDC_SPACE_ON);
            d.UserClick(Dlg::IDC_SMOOTH_ON);
            EXPECT_TRUE(d.IsDlgItemEnabled(Dlg::IDC_GROW_RADIUS));
            EXPECT_TRUE(d.IsDlgItemEnabled(Dlg::IDC_ITERATIONS));
            for (int id : {Dlg::IDC_SPACE_CYLINDER, Dlg::IDC_SMOOTH_CYLINDER, Dlg::IDC_SPACE_CYL_LENGTH,
                           Dlg::IDC_SMOOTH_CYL_LENGTH})
                EXPECT_EQ(d.IsDlgItemEnabled(id), normals) << id;
            if (normals) {
                // Unchecking a cylinder box disables its length only.
                d.UserClick(Dlg::IDC_SMOOTH_CYLINDER);
                EXPECT_FALSE(d.IsDlgItemEnabled(Dlg::IDC_SMOOTH_CYL_LENGTH));
                EXPECT_TRUE(d.IsDlgItemEnabled(Dlg::IDC_SPACE_CYL_LENGTH));
                // Checked again, otherwise the smoothing cylinder argument below would not be its
                // 0.2.
                d.UserClick(Dlg::IDC_SMOOTH_CYLINDER);
            }
            d.UserClick(IDOK);
        });
        Dlg dlg;
        dlg.m_bNormals = normals;
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_FLOAT_EQ(dlg.GrowRadiusArg(), 0.15f);
        EXPECT_FLOAT_EQ(dlg.SpaceRadiusArg(), 0.05f);
        // Without normals both cylinders are passed as -1, although their stages are on and their
        // radii go through.
        EXPECT_FLOAT_EQ(dlg.SpaceCylinderArg(), normals ? 0.2f : -1.0f);
        EXPECT_FLOAT_EQ(dlg.SmoothCylinderArg(), normals ? 0.2f : -1.0f);
        EXPECT_EQ(dlg.IterationsArg(), 3);
        EXPECT_FLOAT_EQ(dlg.MedianRadiusArg(), 0.1f);
    }
    // Stages left off pass -1 and no iterations.
    Answer([](CQNLDialog& d) { d.UserClick(IDOK); });
    // A new dialog with nothing clicked but OK shows what the openers get from untouched stages.
    Dlg off;
    ASSERT_EQ(off.DoModal(), IDOK);
    EXPECT_EQ(off.GrowRadiusArg(), -1.0f);
    EXPECT_EQ(off.SpaceRadiusArg(), -1.0f);
    // The iteration count says off with 0, not with the -1 of the radii.
    EXPECT_EQ(off.IterationsArg(), 0);
}

TEST_F(ParameterDialogs, FilterMeshAndMergeScansFollowTheirSwitches)
{
    using Mesh = CSPFilterMeshDlg;
    Answer([](CQNLDialog& d) {
        EXPECT_FALSE(d.IsDlgItemEnabled(Mesh::IDC_MIN_PARTSIZE)) << "only the largest part is kept";
        // This unchecks the box: with more than the largest part kept, a minimum size has a
        // meaning and its field opens.
        d.UserClick(Mesh::IDC_KEEP_LARGEST);
        EXPECT_TRUE(d.IsDlgItemEnabled(Mesh::IDC_MIN_PARTSIZE));
        // Switching the stage off overrides the box. Keep-largest is unchecked at this point, yet
        // both controls are disabled.
        d.UserClick(Mesh::IDC_SMALL_PARTS_ON);
        EXPECT_FALSE(d.IsDlgItemEnabled(Mesh::IDC_MIN_PARTSIZE)) << "the stage is off, whatever the box shows";
        EXPECT_FALSE(d.IsDlgItemEnabled(Mesh::IDC_KEEP_LARGEST));
        d.UserClick(Mesh::IDC_SPIKE_ON);
        EXPECT_TRUE(d.IsDlgItemEnabled(Mesh::IDC_ANGLE));
        // Typed in degrees; the argument checked below is in radians, 90 giving half of pi,
        // 1.5707964.
        d.UserSetText(Mesh::IDC_ANGLE, "90");
        d.UserClick(IDOK);
    });
    Mesh mesh;
    ASSERT_EQ(mesh.DoModal(), IDOK);
    // The value for a stage that is off. The keep-largest box was already unchecked, so it does
    // not come from there.
    EXPECT_EQ(mesh.SmallPartsArg(), -2);
    EXPECT_FLOAT_EQ(mesh.SpikeAngleArg(), 1.5707964f);
    EXPECT_EQ(mesh.IterationsArg(), 3);

    for (const bool normals : {false, true}) {
        SCOPED_TRACE(normals);
        Answer([&](CQNLDialog& d) {
            // Without normals the overlap box is unchecked as well as disabled, so the user cannot
            // turn merging on.
            EXPECT_EQ(d.IsDlgButtonChecked(CSPMergeScansDlg::IDC_OVERLAPS_ON), normals ? 1 : 0);
            EXPECT_EQ(d.IsDlgItemEnabled(CSPMergeScansDlg::IDC_OVERLAPS_ON), normals);
            EXPECT_EQ(d.IsDlgItemEnabled(CSPMergeScansDlg::IDC_MERGE_RADIUS), normals);
            d.UserClick(IDOK);
        });
        CSPMergeScansDlg merge;
        merge.m_bNormals = normals;
        ASSERT_EQ(merge.DoModal(), IDOK);
        EXPECT_FLOAT_EQ(merge.m_fMergeRadius, 0.07f);
        // The member keeps its 0.07 either way; only MergeRadiusArg turns it into -1. An opener
        // that read the member would miss that the stage is off.
        EXPECT_FLOAT_EQ(merge.MergeRadiusArg(), normals ? 0.07f : -1.0f);
    }
}

TEST_F(ParameterDialogs, AddScanNormalsMergesOnlySeveralScans)
{
    m_pSession->App().m_nKOD = 1;
    for (const int scans : {1, 2}) {
        SCOPED_TRACE(scans);
        // Starts true, so the false expected for a single scan has to come from the click itself.
        bool clicked = true;
        Answer([&](CQNLDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(CSPAddScanNormalsDlg::IDC_SAMPLE_RADIUS), "10.000");
            EXPECT_EQ(d.IsDlgButtonChecked(CSPAddScanNormalsDlg::IDC_MERGE_SCANS), scans > 1 ? 1 : 0);
            EXPECT_EQ(d.IsDlgButtonChecked(CSPAddScanNormalsDlg::IDC_KEEP_OLD_DATA), 1);
            // The return value tells whether the click took effect; on the disabled box of a
            // single scan it does not.
            clicked = d.UserClick(CSPAddScanNormalsDlg::IDC_MERGE_SCANS);
            d.UserClick(IDOK);
        });
        CSPAddScanNormalsDlg dlg;
        dlg.m_nScans = scans;
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(clicked, scans > 1) << "a single scan's box cannot be checked";
        // Both runs end at 0 by different ways: with two scans the box starts checked and the
        // click clears it, with one it was never checked.
        EXPECT_EQ(dlg.m_nMergeScans, 0) << (scans > 1 ? "unchecked by the user" : "disabled and unchecked");
        EXPECT_EQ(dlg.m_nKeepOldData, 1);
    }
}

} // namespace
