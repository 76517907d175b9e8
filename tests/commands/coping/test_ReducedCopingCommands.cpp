// The reduced coping commands through the dispatcher: Check Anatomic Coping against an offset
// coping, Partly Reduced Coping with its distance dialog cancelled, and Export Shape.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "coping/CVorlo_Tools.h"
#include "objects/CObjTriMesh.h"
#include "tests/commands/coping/CopingCommandFixture.h"
#include "tests/coping/OffsetTableFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/coping/CVorlo_FindRedAreaDlg.h"

namespace {

// Adds the dome coping shared by the two Check Anatomic tests; the other tests build their own
// meshes.
class ReducedCopingCommands : public CopingCommands {
protected:
    // Returns the mesh that Add hands back, so a test can pass the same pointer on to Run as the
    // selection.
    CObjTriMesh* AddDome(const std::string& name)
    {
        auto* dome = new CObjTriMesh;
        // The 24 here is the size of the margin ring that the first test subtracts, so the two
        // numbers must change together.
        tablefixtures::MakeDomeShape(*dome, 12, 24, 3.0f);
        return Add(dome, name);
    }
};

} // namespace

TEST_F(ReducedCopingCommands, CheckAnatomicPushesTheCopingOutOfTheOffsetCopingAndUndoRestores)
{
    CObjTriMesh* coping = AddDome("Coping");
    // Counted from the input before the run, so the expected number does not depend on what the
    // command does to the mesh.
    const int inside = coping->GetNumPoints() - 24; // all but the margin ring lie inside
    auto* hull = new CObjTriMesh;
    // At 3.3 against the dome's 3.0 the hull lies outside the coping, so there are vertices to
    // push out.
    MakeIcosphere(*hull, 4, 3.3f);
    Add(hull, "Hull");
    Run(33364, {coping}); // the only other mesh is the offset coping, taken without asking
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Altered " + std::to_string(inside) + " vertices");
    const std::vector<CQNLObject*> results = Group("Check Anatomic");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->GetName(), "Coping");
    EXPECT_EQ(UndoText(), "Undo Check Anatomic\tCtrl+Z");
    // A single undo has to do both halves: remove the result and return the coping to Input, where
    // it joins the hull to make two objects.
    Doc().OnUndo();
    EXPECT_TRUE(Group("Check Anatomic").empty());
    EXPECT_EQ(Group("Input").size(), 2u) << "the coping is back";

}

TEST_F(ReducedCopingCommands, CheckAnatomicStoppedWithEscLeavesTheDocumentAsItWas)
{
    CObjTriMesh* coping = AddDome("Coping");
    auto* hull = new CObjTriMesh;
    MakeIcosphere(*hull, 4, 3.3f);
    Add(hull, "Hull");
    // ESC while the table is checked against the hull, and after a part of the offset.
    for (int step : {1, 3})
        ExpectStoppedByEsc(step, [&] { Run(33364, {coping}); });
    // The same selection run to its end shows that the stopped runs had a result to lose. It also
    // reuses the coping pointer, so a stop must leave that object alive.
    Run(33364, {coping});
    EXPECT_EQ(Group("Check Anatomic").size(), 1u) << "unstopped, the result comes";
}

TEST_F(ReducedCopingCommands, PartlyReducedWithTheDistanceCancelledLeavesTheCoping)
{
    auto* crown = new CObjTriMesh;
    tablefixtures::MakeCrownShape(*crown, 36, 6, 10, 4.0f, 6.0f);
    Add(crown, "Crown");
    // The first callback only checks the presets. The null second one changes nothing, so the
    // dialog is confirmed with 30 and 110 as they stand.
    Answer(
        [](CQNLDialog& d) {
            EXPECT_EQ(d.GetTemplateId(), CVorlo_FindRedAreaDlg::IDD);
            float value = 0;
            d.GetDlgItemFloat(CVorlo_FindRedAreaDlg::IDC_HORIZONTAL, value);
            EXPECT_FLOAT_EQ(value, 30.0f);
            d.GetDlgItemFloat(CVorlo_FindRedAreaDlg::IDC_VERTICAL, value);
            EXPECT_FLOAT_EQ(value, 110.0f);
            float x, y, z;
            // sscanf returns the number of fields it converted, so 3 proves the "x / y / z" form
            // of the axis text without fixing its values.
            EXPECT_EQ(std::sscanf(d.GetDlgItemText(CVorlo_FindRedAreaDlg::IDC_OCCLUSAL_AXIS).c_str(), "%f / %f / %f", &x,
                                  &y, &z),
                      3);
        },
        nullptr);
    // Queued after the angle answer because the command asks for the angles first; swapped, the
    // cancel would hit the wrong dialog.
    Cancel(); // the reduction distance
    RunOn(33390, {crown});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Offsetting failed");
    EXPECT_EQ(Group("Input").size(), 1u) << "the coping stays";
    EXPECT_TRUE(Group("Reduced Coping").empty());
}

TEST_F(ReducedCopingCommands, ExportShapeWritesTheRebuiltGridOrSaysWhyNot)
{
    CObjPtCloud source;
    for (int r = 0; r < 12; ++r) {
        // Theta runs from 0 to a quarter turn in 11 steps. Row 0 has radius 0 and height 4, so its
        // 24 points coincide at the pole; row 11 has radius 4 and height about 0.
        const float theta = 1.5707963f * static_cast<float>(r) / 11.0f;
        tablefixtures::AddRing(source, 24, 4.0f * std::sin(theta), 4.0f * std::cos(theta));
    }
    // The size must match the rings just added: 12 rows of 24 points, 288 in all, in the order
    // they were appended.
    vorlo::SetGridSize(&source, 24, 12);
    source.CalcBoundingBox();
    auto* mesh = new CObjTriMesh;
    auto* border = new CObjPtCloud;
    CVorlo_Tools tools;
    ASSERT_EQ(tools.MeshStump(&source, mesh, border), 0);
    Add(mesh, "Tooth/12");
    // The border carries the mesh's name and the group "ShapeBorder". The export depends on that
    // shared name, as the rename at the end shows.
    Add(border, "Tooth/12")->SetGroupName("ShapeBorder");

    // Options never set: spacing 0, no grid, no file dialog.
    App().m_fShapeGenMaxDistance = 0.0f;
    RunOn(33355, {mesh});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_TRUE(HeadlessUI().m_FileDialogs.empty());

    App().m_fShapeGenMaxDistance = 0.3f;
    const std::filesystem::path file = TestTempDir("export-shape") / "Tooth12.asc";
    HeadlessUI().m_FileDialogAnswers.push_back({file.string()});
    RunOn(33355, {mesh});
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, "Export Shape");
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].filter, "Shapes (*.asc)|*.asc|");
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].fileName, "Tooth12") << "the name without its separator";
    std::ifstream in(file, std::ios::binary);
    std::string first;
    // Binary mode and getline, which drops only the newline, keep the carriage return, so the line
    // ending can be checked below.
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 3), "24 ") << "meridian count first";
    EXPECT_EQ(first.back(), '\r');

    // The companion renamed: the shape is not exported, and the user is told.
    border->SetName("Other");
    RunOn(33355, {mesh});
    // The messages add up over the three runs: one for the zero spacing, none for the successful
    // export, one for the renamed border.
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 2u);
    EXPECT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
}
