// The mesh smoothing commands "Average Smoothing" (33316) and "Pyramid filter" (33441) on real
// scans through the document's selection road, their dialogs driven by control id: results,
// groups, undo steps, texts, Cancel and refused selections.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include <cmath>

#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"

namespace {

using MeshSmoothingCommands = MeshCommandFixture;

// Compares exactly, without a tolerance, because both meshes come from the same filter with the
// same arguments. The size check comes first so that the loop cannot index past the shorter mesh.
// A failed ASSERT leaves only this helper; the calling test runs on.
void ExpectSamePositions(const CObjTriMesh& a, const CObjTriMesh& b)
{
    ASSERT_EQ(a.m_Points.size(), b.m_Points.size());
    for (size_t i = 0; i < a.m_Points.size(); ++i) {
        ASSERT_EQ(a.m_Points[i].x, b.m_Points[i].x) << i;
        ASSERT_EQ(a.m_Points[i].z, b.m_Points[i].z) << i;
    }
}

} // namespace

TEST_F(MeshSmoothingCommands, AverageSmoothingSmoothsEachMeshUnderOneStep)
{
    QNL_REQUIRE_SHARED_DATA();
    // With this setting at 1 the keep box starts checked, which keepStart confirms below. The
    // single click in the script therefore clears it.
    App().m_nKOD = 1;
    CObjTriMesh* upper = AddScan("upper_ios_100k.stl", "Upper");
    CObjTriMesh* lower = AddScan("lower_full_16k.stl", "Lower");
    // Set to a recognisable mode so that the check on the result shows it was taken over from the
    // source.
    upper->SetDisplayMode(3);
    std::string radius, iterations, caption;
    int keepStart = -1;
    bool radiusEditable = true;
    // Capturing by reference works because the script runs inside Run, while these locals are
    // alive. The values are checked afterwards, and their initial states (-1 and true) differ from
    // the expected ones, so a script that did not run cannot pass.
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        caption = d.GetWindowText();
        radius = d.GetDlgItemText(1443);
        radiusEditable = d.IsDlgItemEnabled(1443);
        iterations = d.GetDlgItemText(1442);
        keepStart = d.IsDlgButtonChecked(1087);
        d.UserSetText(1442, "3");
        d.UserClick(1087); // off: the sources go into the undo step
        d.UserClick(IDOK);
    });
    Run(33316);
    // One entry for two meshes: the dialog is asked once and its answer applies to the whole
    // selection.
    ASSERT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{402});
    EXPECT_EQ(caption, "Smooth Laplace");
    // Meshes only: the radius does not apply, it shows 0 and cannot be edited.
    EXPECT_EQ(radius, "0");
    EXPECT_FALSE(radiusEditable);
    EXPECT_EQ(std::stoi(iterations), 10);
    EXPECT_EQ(keepStart, 1);

    const auto results = InGroup("Smoothed");
    ASSERT_EQ(results.size(), 2u);
    // Only the two results are left, which shows that clearing the keep box took both sources out.
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_EQ(results[0]->GetName(), "Upper");
    EXPECT_EQ(results[0]->GetDisplayMode(), 3);
    // The reference input is read from disk again, so it does not depend on what the command did
    // with the object in the document.
    CObjTriMesh scan, expected;
    ReadScan("upper_ios_100k.stl", scan);
    CQNLSmoother smoother;
    smoother.SmoothMeshLaplacian(&scan, &expected, 3, nullptr);
    ExpectSamePositions(*results[0], expected);
    EXPECT_EQ(UndoText(), "Undo Smoothing\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    EXPECT_TRUE(m_pLog->Has("Smoothing: ")) << m_pLog->Text();

    Doc().OnUndo();
    // This compares pointers, so undo must bring back the same two objects in their old order, not
    // copies of them.
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{upper, lower}));
}

TEST_F(MeshSmoothingCommands, PyramidFilterTruncatesTheGroupSizeAndFilters)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* lower = AddScan("lower_full_16k.stl", "Lower");
    std::vector<std::string> texts;
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        texts = {d.GetWindowText(), d.GetDlgItemText(1003), d.GetDlgItemText(1182), d.GetDlgItemText(1004),
                 d.GetDlgItemText(1523), d.GetDlgItemText(1183), d.GetDlgItemText(1524)};
        // A value with a fraction just below 3 tells truncation from rounding: 2.9 has to act as
        // 2, while rounding would give 3. The direct call and the log line below both expect 2.
        d.UserSetText(1183, "2.9");
        d.UserClick(IDOK);
    });
    Run(33441);
    ASSERT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{235});
    // Fatal, because the seven texts are indexed next and the list is empty if the script did not
    // run.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "Pyramid Filter");
    EXPECT_EQ(texts[1], "Max height:");
    EXPECT_EQ(std::stof(texts[2]), 0.3f);
    EXPECT_EQ(texts[3], "* average edge length");
    EXPECT_EQ(texts[4], "Max connected:");
    EXPECT_EQ(std::stof(texts[5]), 4.0f);
    EXPECT_EQ(texts[6], "points");

    const auto results = InGroup("Filtered");
    ASSERT_EQ(results.size(), 1u);
    CObjTriMesh scan, expected;
    ReadScan("lower_full_16k.stl", scan);
    CQNLSmoother smoother;
    // The height is the start factor 0.3 times the average edge length of the scan, as the dialog
    // label says; the group size is the truncated 2.
    smoother.PyramidFilter(&scan, 0.3f * scan.GetAverageEdgeLength(), 2, &expected);
    ExpectSamePositions(*results[0], expected);
    EXPECT_TRUE(m_pLog->Has("#max connected = 2\n")) << m_pLog->Text();
    EXPECT_TRUE(m_pLog->Has("#feature points = ")) << m_pLog->Text();
    EXPECT_EQ(UndoText(), "Undo Pyramid Filter\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    Doc().OnUndo();
    EXPECT_EQ(Objects(), std::vector<CQNLObject*>{lower});
}

TEST_F(MeshSmoothingCommands, RadiusAverageSmoothingUsesTheShownFactorOfTheEdgeLength)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* factor : {"", "2"}) {
        SCOPED_TRACE(factor);
        // Each pass starts afresh. Objects left from the first pass would add a second result, and
        // the dialog record would list two templates instead of one.
        Doc().DeleteAllObjects();
        HeadlessDialogs().Reset();
        AddScan("lower_full_16k.stl", "Lower");
        std::string radius, iterations;
        HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
            radius = d.GetDlgItemText(1443);
            iterations = d.GetDlgItemText(1442);
            // The radius is typed only if the factor has a first character; otherwise the field
            // keeps its start value.
            if (*factor)
                d.UserSetText(1443, factor);
            d.UserSetText(1442, "2");
            d.UserClick(IDOK);
        });
        Run(33395);
        ASSERT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{402});
        EXPECT_EQ(std::stof(radius), 3.0f);
        EXPECT_EQ(std::stoi(iterations), 10);
        const auto results = InGroup("Smoothed");
        ASSERT_EQ(results.size(), 1u);
        CObjTriMesh scan, expected;
        ReadScan("lower_full_16k.stl", scan);
        CQNLSmoother smoother;
        // Mirrors the choice made in the script: 2 if it was typed, else the start value 3. The
        // command must use what the field shows, multiplied by the average edge length.
        const float shown = *factor ? 2.0f : 3.0f;
        smoother.SmoothMeshAverageRadius(&scan, &expected, 2, shown * scan.GetAverageEdgeLength(), 0.2f);
        ExpectSamePositions(*results[0], expected);
        EXPECT_EQ(UndoText(), "Undo Smoothing\tCtrl+Z");
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    }
}

TEST_F(MeshSmoothingCommands, CancelChangesNothingAndAPolylineIsRefused)
{
    QNL_REQUIRE_SHARED_DATA();
    AddScan("lower_full_16k.stl", "Lower");
    auto* line = new CObjPtCloud;
    line->SetName("Line");
    Doc().AddObject(nullptr, line, 0);
    const std::string undoBefore = UndoText();
    for (int command : {33316, 33395, 33441}) {
        SCOPED_TRACE(command);
        HeadlessDialogs().Reset();
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
        const auto before = Objects();
        // The first object is the scan, because it was added before the line.
        Run(command, {Objects()[0]});
        // Proves that the dialog really opened and was cancelled, so the unchanged document is not
        // just the effect of a command that did nothing.
        EXPECT_EQ(HeadlessDialogs().m_ModalTemplates.size(), 1u);
        EXPECT_EQ(Objects(), before);
        EXPECT_EQ(UndoText(), undoBefore);

        // A selection without a mesh: refused with a message, no dialog.
        HeadlessDialogs().Reset();
        // Messages add up over the three commands, so they are cleared to let the count of one
        // refer to this refusal.
        HeadlessUI().m_Messages.clear();
        RunOn(command, {line});
        EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty());
        EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(Objects(), before);
    }
}
