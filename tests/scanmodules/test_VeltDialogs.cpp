// The Velt parameter dialogs driven by control id: "Match Scans" folding and its values,
// "Options" through the application's command 33170 (start values, Defaults, the refused
// merge radius, Cancel), "Smooth Cloud" ranges and the start values of its callers, and the
// ranges of "Mesh Points".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/program/CVeltOptionsDlg.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tools/scanmodules/CVeltMatchingDlg.h"
#include "tools/scanmodules/CVeltMeshingDlg.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

namespace {

using VeltDialogs = MeshCommandFixture;

// Queues one answer for the next modal dialog. It has to be called before DoModal or OnCommand,
// because the answer runs while that call is in progress and plays the user.
void Next(std::function<void(CQNLDialog&)> answer)
{
    HeadlessDialogs().m_ModalScript.push_back(std::move(answer));
}

// The height is taken from the window itself, so folding is measured by its effect and not by a
// flag.
int Height(const CQNLDialog& d)
{
    int left, top, right, bottom;
    d.GetWindowRect(left, top, right, bottom);
    return bottom - top;
}

} // namespace

// Opens folded with the advanced part disabled; "More >>" unfolds it to its full height and
// "<< Less" folds it again; OK takes the advanced values in either state.
TEST_F(VeltDialogs, MatchScansFoldsItsAdvancedPart)
{
    CVeltMatchingDlg dlg;
    dlg.m_fSearchRadiusFactor = 5.0f;
    dlg.m_nSampleSize = 200;
    dlg.m_nPrecision = 6;
    dlg.m_nOverlapMinimum = 5;
    // Both heights are filled in by the answer and compared after DoModal, so they live outside it
    // and are captured by reference.
    int folded = 0, full = 0;
    Next([&](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Match Scans");
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_MORE_LESS), "More >>");
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_SEARCH_RADIUS), "5");
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_SAMPLE_SIZE), "200");
        // The controls of the advanced part, which must not react while it is folded.
        for (int id : {1317, 1318, 1319, 1322, 1323, 1324, 1089, 1094, 1190})
            EXPECT_FALSE(d.IsDlgItemEnabled(id)) << id;
        folded = Height(d);
        ASSERT_TRUE(d.UserClick(CVeltMatchingDlg::IDC_MORE_LESS));
        EXPECT_EQ(d.GetDlgItemText(CVeltMatchingDlg::IDC_MORE_LESS), "<< Less");
        full = Height(d);
        // The three advanced values are typed while unfolded, then the dialog is folded again
        // before OK. That order makes the checks after DoModal show that folding does not discard
        // them.
        ASSERT_TRUE(d.UserSetText(CVeltMatchingDlg::IDC_SAMPLE_SIZE, "120"));
        ASSERT_TRUE(d.UserSetText(CVeltMatchingDlg::IDC_PRECISION, "3"));
        ASSERT_TRUE(d.UserSetText(CVeltMatchingDlg::IDC_OVERLAP_MINIMUM, "7"));
        ASSERT_TRUE(d.UserClick(CVeltMatchingDlg::IDC_MORE_LESS));
        EXPECT_EQ(Height(d), folded);
        EXPECT_FALSE(d.IsDlgItemEnabled(CVeltMatchingDlg::IDC_SAMPLE_SIZE));
        // The search radius is not part of the advanced block: it can still be typed while the
        // dialog is folded.
        ASSERT_TRUE(d.UserSetText(CVeltMatchingDlg::IDC_SEARCH_RADIUS, "2.5"));
        d.UserClick(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_GT(full, folded);
    EXPECT_EQ(dlg.m_bExpanded, 0);
    EXPECT_EQ(dlg.m_fSearchRadiusFactor, 2.5f);
    EXPECT_EQ(dlg.m_nSampleSize, 120) << "folded, the advanced values are still taken";
    EXPECT_EQ(dlg.m_nPrecision, 3);
    EXPECT_EQ(dlg.m_nOverlapMinimum, 7);

    // Unfolded, a search radius above 100 is refused and nothing changes.
    Next([](CQNLDialog& d) {
        // The same dialog object is opened again and starts folded, with the values accepted by
        // the first OK.
        d.UserClick(CVeltMatchingDlg::IDC_MORE_LESS);
        d.UserSetText(CVeltMatchingDlg::IDC_SAMPLE_SIZE, "50");
        // The sample size of 50 is typed together with the bad radius, so a partial copy would
        // show as 50 instead of 120.
        d.UserSetText(CVeltMatchingDlg::IDC_SEARCH_RADIUS, "100.5");
        d.UserClick(IDOK);
    });
    // A refused OK leaves the dialog open, and when the answer has no more clicks DoModal returns
    // IDCANCEL.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nSampleSize, 120);
    EXPECT_FALSE(HeadlessUI().m_Messages.empty());
}

// At program start every edit shows 0; Defaults then OK stores the usual block with "High";
// the reference file stays.
TEST_F(VeltDialogs, OptionsDefaultsThenOkStoreTheUsualBlock)
{
    // Set before the dialog opens, so the check at the end shows that neither Defaults nor OK
    // touches the file name.
    App().m_VeltOptions.ReferenceFile = "/data/reference.stl";
    Next([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Options");
        for (int id : {1280, 1281, 1282, 1283, 1284, 1285, 1286, 1287, 1329, 1330, 1372, 1374, 1375, 1379, 1380,
                       1381, 1382, 1383, 1384, 1385})
            EXPECT_EQ(d.GetDlgItemText(id), "0") << id;
        EXPECT_EQ(d.GetCurSel(CVeltOptionsDlg::IDC_MESH_RESOLUTION), 0);
        EXPECT_EQ(d.GetCount(CVeltOptionsDlg::IDC_MESH_RESOLUTION), 3);
        EXPECT_EQ(d.IsDlgButtonChecked(CVeltOptionsDlg::IDC_INTERPOLATION), 0);
        // A resolution chosen first is reset by Defaults.
        d.UserSelect(CVeltOptionsDlg::IDC_MESH_RESOLUTION, 2);
        d.UserClick(CVeltOptionsDlg::IDC_DEFAULTS);
        EXPECT_EQ(d.GetDlgItemText(CVeltOptionsDlg::IDC_MERGE_RADIUS), "0.24");
        d.UserClick(IDOK);
    });
    // The command also returns true after a refused or cancelled dialog, as the next test shows,
    // so what happened can be seen only in the option block.
    ASSERT_TRUE(App().OnCommand(33170));
    // A reference and not a copy: after the second opening the same name shows the newly stored
    // values.
    const VeltOptions& o = App().m_VeltOptions;
    // Values such as 0.24, 0.3 and 0.1 have no exact binary form, so the float options are
    // compared with a tolerance and the whole numbers exactly.
    EXPECT_FLOAT_EQ(o.MergeRadius, 0.24f);
    EXPECT_EQ(o.Smoothing, 2);
    EXPECT_EQ(o.MeshResolution, 0);
    EXPECT_EQ(o.Borderfilter, 5);
    EXPECT_FLOAT_EQ(o.CylBottom, 11.0f);
    EXPECT_FLOAT_EQ(o.CylRad, 35.0f);
    EXPECT_EQ(o.ScanHeight, 600);
    EXPECT_EQ(o.ScanWidth, 800);
    EXPECT_FLOAT_EQ(o.EnlHoles, 0.3f);
    EXPECT_FLOAT_EQ(o.FillHoleLimit, 10.0f);
    EXPECT_FLOAT_EQ(o.ExpRes, 0.24f);
    EXPECT_EQ(o.FastMatching, 0);
    // The box was not ticked when the dialog opened, so it is Defaults that switches interpolation
    // on.
    EXPECT_EQ(o.Interpolation, 1);
    EXPECT_EQ(o.MinTilt, 10);
    EXPECT_EQ(o.MaxTilt, 65);
    EXPECT_EQ(o.DeltaTilt, 5);
    EXPECT_EQ(o.DeltaRot, 5);
    EXPECT_FLOAT_EQ(o.HoleSize, 10.0f);
    EXPECT_FLOAT_EQ(o.HoleHeight, 15.0f);
    EXPECT_EQ(o.HitAngle, 45);
    EXPECT_FLOAT_EQ(o.ZSegmentation, 13.0f);
    EXPECT_FLOAT_EQ(o.Tolerance, 0.1f);
    EXPECT_FLOAT_EQ(o.SearchDistance, 1.0f);
    EXPECT_EQ(o.ReferenceFile, "/data/reference.stl");
    // Compares addresses, not contents: both names must mean one object, so that a stored option
    // is seen by the module without any copying.
    EXPECT_EQ(&QnlVeltOptions(), &o) << "the module reads the application's block";

    // The next opening shows the block; a chosen resolution is kept on OK.
    Next([](CQNLDialog& d) {
        // Shows the way back, from the block into the edits, for a whole number and a fraction.
        EXPECT_EQ(d.GetDlgItemText(CVeltOptionsDlg::IDC_WIDTH), "800");
        EXPECT_EQ(d.GetDlgItemText(CVeltOptionsDlg::IDC_MERGE_RADIUS), "0.24");
        d.UserSelect(CVeltOptionsDlg::IDC_MESH_RESOLUTION, 1);
        d.UserClick(IDOK);
    });
    ASSERT_TRUE(App().OnCommand(33170));
    EXPECT_EQ(o.MeshResolution, 1);
}

// A merge radius of 12 keeps the dialog open and nothing is copied; Defaults followed by Cancel
// leaves the block as it was.
TEST_F(VeltDialogs, OptionsRefuseAMergeRadiusOfTwelveAndCancelKeepsTheBlock)
{
    Next([](CQNLDialog& d) {
        // Defaults fills every other edit with acceptable values first. If OK copied field by
        // field up to the bad one, the scan width could become 800; it has to stay 0.
        d.UserClick(CVeltOptionsDlg::IDC_DEFAULTS);
        d.UserSetText(CVeltOptionsDlg::IDC_MERGE_RADIUS, "12");
        d.UserClick(IDOK);
        EXPECT_FALSE(HeadlessUI().m_Messages.empty()) << "the range is named";
    });
    ASSERT_TRUE(App().OnCommand(33170));
    EXPECT_EQ(App().m_VeltOptions.ScanWidth, 0);
    EXPECT_EQ(App().m_VeltOptions.MergeRadius, 0.0f);
    Next([](CQNLDialog& d) {
        // Defaults writes to the controls alone. The block is written by OK, so Cancel needs
        // nothing to be restored.
        d.UserClick(CVeltOptionsDlg::IDC_DEFAULTS);
        d.UserClick(IDCANCEL);
    });
    ASSERT_TRUE(App().OnCommand(33170));
    EXPECT_EQ(App().m_VeltOptions.ScanWidth, 0);
}

TEST_F(VeltDialogs, SmoothCloudRangesAndTheStartValuesOfItsCallers)
{
    CVeltSmoothingDlg dlg;
    EXPECT_EQ(dlg.m_nIterations, 0);
    EXPECT_EQ(dlg.m_fSearchRadius, 0.0f);
    EXPECT_EQ(dlg.m_fLimit, 0.0f);
    EXPECT_EQ(dlg.m_nKeepOldData, 0);
    // The start values of the callers.
    struct Start {
        // A std::function lets setters with and without an argument share one table.
        std::function<void(CVeltSmoothingDlg&)> set;
        float radius;
        int iterations;
        float limit;
    };
    // The first two setters take the number of iterations, and the 2 passed in comes back as the
    // expected value. The other two bring their own, 20 and 5.
    const Start starts[] = {
        {[](CVeltSmoothingDlg& d) { d.SetVeltValues(2); }, 2.6f, 2, 0.2f},
        {[](CVeltSmoothingDlg& d) { d.SetPlenkValues(2); }, 3.0f, 2, 0.05f},
        {[](CVeltSmoothingDlg& d) { d.SetLaplacianValues(); }, 3.5f, 20, 0.1f},
        {[](CVeltSmoothingDlg& d) { d.SetShapeValues(); }, 3.0f, 5, 0.3f},
    };
    // All setters run on one dialog, so each has to overwrite what the one before it left: the
    // radius goes from 2.6 to 3.0, 3.5 and back to 3.0.
    for (const Start& s : starts) {
        s.set(dlg);
        EXPECT_FLOAT_EQ(dlg.m_fSearchRadius, s.radius);
        EXPECT_EQ(dlg.m_nIterations, s.iterations);
        EXPECT_FLOAT_EQ(dlg.m_fLimit, s.limit);
    }

    // Each row: the texts typed into iterations, radius and limit, and whether OK is taken.
    struct Typed {
        const char *iterations, *radius, *limit;
        bool taken;
    };
    // The rows stand at the edges of the ranges: 0 iterations are refused and a million are taken,
    // a radius of 1000.5 is refused and 1000 is taken. The limit may be negative.
    const Typed typed[] = {
        {"0", "2", "0.1", false},
        {"1000000", "2", "0.1", true},
        {"5", "1000.5", "0.1", false},
        {"5", "1000", "-1", true},
    };
    for (const Typed& t : typed) {
        // Each row starts from 2 iterations. Without this the third row would start from the
        // 1000000 taken by the second, and the check for 2 after a refusal would fail.
        dlg.SetVeltValues(2);
        // Drops the messages of earlier rows, so a message found after a refusal belongs to that
        // row.
        HeadlessUI().Reset();
        // The captured row outlives the answer, which has run by the time DoModal returns in the
        // same round.
        Next([&t](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Smooth Cloud");
            d.UserSetText(CVeltSmoothingDlg::IDC_ITERATIONS, t.iterations);
            d.UserSetText(CVeltSmoothingDlg::IDC_SEARCH_RADIUS, t.radius);
            d.UserSetText(CVeltSmoothingDlg::IDC_LIMIT, t.limit);
            d.UserClick(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), t.taken ? IDOK : IDCANCEL) << t.iterations << " " << t.radius;
        if (t.taken) {
            EXPECT_EQ(dlg.m_nIterations, std::atoi(t.iterations));
            EXPECT_FLOAT_EQ(dlg.m_fLimit, static_cast<float>(std::atof(t.limit)));
        } else {
            EXPECT_EQ(dlg.m_nIterations, 2) << "a refused OK changes nothing";
            EXPECT_FALSE(HeadlessUI().m_Messages.empty());
        }
    }
}

TEST_F(VeltDialogs, MeshPointsRanges)
{
    CVeltMeshingDlg dlg;
    EXPECT_EQ(dlg.m_fCubeSize, 0.0f);
    dlg.m_fCubeSize = 2.0f;
    dlg.m_fProjectionRadius = 3.0f;
    Next([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Mesh Points");
        // Lengths are shown with three decimals here, unlike the plain "5" of the search radius in
        // "Match Scans".
        EXPECT_EQ(d.GetDlgItemText(CVeltMeshingDlg::IDC_CUBE_SIZE), "2.000");
        // One answer presses OK twice. The first is refused because 1000.5 is above the range, and
        // the dialog stays open; the second, with 1000, closes it.
        d.UserSetText(CVeltMeshingDlg::IDC_PROJECTION_RADIUS, "1000.5");
        d.UserClick(IDOK);
        d.UserSetText(CVeltMeshingDlg::IDC_PROJECTION_RADIUS, "1000");
        d.UserClick(CVeltMeshingDlg::IDC_KEEP_OLD_DATA);
        d.UserClick(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // 1000 and 1000.5 are both exact as floats, so the plain comparison tells the accepted text
    // from the refused one.
    EXPECT_EQ(dlg.m_fProjectionRadius, 1000.0f);
    EXPECT_EQ(dlg.m_nKeepOldData, 1);
}
