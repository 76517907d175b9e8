// "Merge Meshes", "Make Dense Pointcloud" and "Sample Mesh" through the document and the
// dispatcher, their dialogs answered through the controls: results, groups, keep-old-data,
// undo, Cancel and the refused values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

// Runs the three commands on small flat sheets whose point counts, areas and heights are known, so
// results can be checked by arithmetic. A test queues the dialog's answer first and runs the
// command after it, since the queued step is what closes the modal dialog. The value dialog's
// start texts are copied into the fixture before anything is typed, and are compared once the
// command has returned. Results are found by their group name, and the object count tells whether
// the inputs stayed or were replaced. The last test repeats the commands on a real scan.
enum { kMerge = 33074, kDense = 32920, kSample = 33191 };

// Builds the input sheets, queues dialog answers and collects result clouds. Sheets go straight
// into the document rather than through a command, and the tests count on that leaving no undo
// step.
class MeshSampleCommands : public MeshCommandFixture {
protected:
    // A flat sheet of nx x ny squares of 1 mm added to the document under the name.
    CObjTriMesh* AddSheet(std::string name, int nx, int ny, float z = 0.0f)
    {
        auto* mesh = new CObjTriMesh;
        MakeSheet(*mesh, nx, ny, 1.0f, z);
        mesh->SetName(std::move(name));
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    // The next one-value dialog: its value typed in, keep set, OK; what it showed is noted.
    void AnswerValue(const std::string& value, int keep)
    {
        // The step runs later, when the command opens its dialog, so value and keep are captured
        // by copy. It also writes to the fixture through this, so it must run within the same
        // test.
        HeadlessDialogs().m_ModalScript.push_back([this, value, keep](CQNLDialog& d) {
            // Read before the value is typed: the fourth text is the dialog's start value, not the
            // answer.
            m_Shown = {d.GetWindowText(), d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL),
                       d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT),
                       d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE)};
            m_nShownKeep = d.IsDlgButtonChecked(CSingleParamInputDlg::IDC_KEEP_OLD_DATA);
            d.UserSetText(CSingleParamInputDlg::IDC_VALUE, value);
            // A click flips the box, so it is clicked just when its state differs from the wanted
            // one; keep must be 0 or 1.
            if (d.IsDlgButtonChecked(CSingleParamInputDlg::IDC_KEEP_OLD_DATA) != keep)
                d.UserClick(CSingleParamInputDlg::IDC_KEEP_OLD_DATA);
            d.UserClick(IDOK);
        });
    }
    bool UndoEnabled()
    {
        std::string text;
        return Doc().OnUpdateUndo(text);
    }
    static void AnswerCancel()
    {
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    }
    // The clouds come in the order Objects() lists them. An object of the group that is not a
    // point cloud gives a null entry, which still counts in the size.
    std::vector<CObjPtCloud*> Clouds(const std::string& group)
    {
        std::vector<CObjPtCloud*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName() == group)
                out.push_back(dynamic_cast<CObjPtCloud*>(o));
        return out;
    }

    std::vector<std::string> m_Shown; // caption, label, unit, value text
    // Stays -1 until a value dialog has been answered, so a dialog that did not open can't pass
    // for an unticked box.
    int m_nShownKeep = -1;
};

} // namespace

TEST_F(MeshSampleCommands, MergeMeshesJoinsTheSelectionAndUndoBringsTheInputsBack)
{
    CObjTriMesh* a = AddSheet("Upper", 2, 1);
    CObjTriMesh* b = AddSheet("Lower", 1, 1, 5.0f);
    a->SetDisplayMode(CQNLObject::kFlat);
    // Emptied so that the "Ready" expected below must have been written during the command.
    HeadlessUI().m_StatusText[0] = "";
    AnswerOK(0);
    RunOn(kMerge, {a, b});
    ASSERT_EQ(HeadlessDialogs().m_ModalCaptions, std::vector<std::string>{"Merge Meshes"});
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{137});
    const std::vector<CObjTriMesh*> merged = InGroup("Merged");
    ASSERT_EQ(Objects().size(), 1u) << "the inputs left the document";
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0]->GetName(), "Upper");
    EXPECT_EQ(merged[0]->GetDisplayMode(), CQNLObject::kFlat);
    // A sheet of nx x ny squares has (nx + 1)(ny + 1) points and 2 nx ny triangles: 3 x 2 = 6
    // points and 4 triangles for "Upper", 2 x 2 = 4 points and 2 triangles for "Lower".
    EXPECT_EQ(merged[0]->GetNumPoints(), 6 + 4);
    ASSERT_EQ(merged[0]->GetNumTriangles(), 4 + 2);
    // Triangle 3 is the last one from "Upper" and triangle 4 the first from "Lower", whose corner
    // indices move up by the 6 points placed before them.
    EXPECT_EQ(merged[0]->m_Triangles[3].flag, 0);
    EXPECT_EQ(merged[0]->m_Triangles[4].flag, 1) << "flags name the source mesh";
    EXPECT_EQ(merged[0]->m_Triangles[4].v[0], b->m_Triangles[0].v[0] + 6);
    EXPECT_EQ(UndoText(), "Undo Merge\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");

    Doc().OnUndo();
    const std::vector<CQNLObject*> back = Objects();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(InGroup("Merged").empty());
    // Undo must bring back the same objects, not copies, hence the pointer comparison; their order
    // is left open.
    EXPECT_EQ(back[0] == a || back[1] == a, true);
    EXPECT_EQ(back[0] == b || back[1] == b, true);
}

TEST_F(MeshSampleCommands, MergeMeshesKeepsOrCancelsOrNeedsTwo)
{
    CObjTriMesh* a = AddSheet("A", 1, 1);
    CObjTriMesh* b = AddSheet("B", 1, 1, 1.0f);

    // One object: no dialog, nothing changes.
    RunOn(kMerge, {a});
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty());
    EXPECT_EQ(Objects().size(), 2u);

    // Cancel: no result, no undo step.
    AnswerCancel();
    RunOn(kMerge, {a, b});
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_FALSE(UndoEnabled());

    // "KOD" 1: the box starts ticked and the inputs stay beside the merged mesh.
    App().m_nKOD = 1;
    int startChecked = -1;
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        // The box is read and left alone, so the start state alone decides that A and B stay: two
        // inputs and one result make three objects.
        startChecked = d.IsDlgButtonChecked(1015);
        d.UserClick(IDOK);
    });
    RunOn(kMerge, {a, b});
    EXPECT_EQ(startChecked, 1);
    EXPECT_EQ(Objects().size(), 3u);
    EXPECT_EQ(InGroup("Merged").size(), 1u);
}

TEST_F(MeshSampleCommands, DensePointcloudSamplesEachMeshWithTheTruncatedCount)
{
    CObjTriMesh* a = AddSheet("First", 3, 3);
    CObjTriMesh* b = AddSheet("Second", 2, 4, 2.0f);
    // The fraction tells truncation from rounding: 1000.7 must give 1000 points, not 1001. Each
    // mesh gets the full count; it is not shared between them.
    AnswerValue("1000.7", 0);
    RunOn(kDense, {a, b});
    EXPECT_EQ(m_Shown, (std::vector<std::string>{"Make Dense Pointcloud", "Size of Sample:", "Points              ",
                                                 "1000.000"}));
    EXPECT_EQ(m_nShownKeep, 0);
    const std::vector<CObjPtCloud*> clouds = Clouds("Densed");
    ASSERT_EQ(clouds.size(), 2u);
    EXPECT_EQ(Objects().size(), 2u) << "the meshes were replaced";
    EXPECT_EQ(clouds[0]->GetName(), "First");
    EXPECT_EQ(clouds[1]->GetName(), "Second");
    for (const CObjPtCloud* cloud : clouds) {
        EXPECT_EQ(cloud->GetNumPoints(), 1000);
        // The sheets lie at z = 0 and z = 2, so the height shows which mesh a point was taken
        // from.
        for (const CQNLPt& p : cloud->m_Points)
            ASSERT_NEAR(p.z, cloud == clouds[0] ? 0.0f : 2.0f, 1e-5f) << "points lie on their own mesh";
    }
    EXPECT_EQ(UndoText(), "Undo Dense Pointcloud\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_TRUE(Clouds("Densed").empty());
    EXPECT_EQ(Objects().size(), 2u);

    // Keep old data: the meshes stay.
    AnswerValue("10", 1);
    // The undo above put the original mesh back, so the pointer can be selected again. Two meshes
    // and one new cloud make three objects.
    RunOn(kDense, {a});
    EXPECT_EQ(Objects().size(), 3u);
    EXPECT_EQ(Clouds("Densed").at(0)->GetNumPoints(), 10);
}

TEST_F(MeshSampleCommands, DensePointcloudRefusesCountsOutOfRange)
{
    CObjTriMesh* a = AddSheet("Mesh", 1, 1);
    // "0.5" is above zero but truncates to 0 points; "3000000000" is beyond the largest 32-bit
    // signed integer, 2147483647.
    for (const char* value : {"0", "0.5", "-3", "3000000000"}) {
        SCOPED_TRACE(value);
        // Cleared for each value, so the count of one below belongs to this value alone.
        HeadlessUI().m_Messages.clear();
        AnswerValue(value, 0);
        RunOn(kDense, {a});
        EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
        ASSERT_EQ(Objects().size(), 1u);
        EXPECT_EQ(Objects()[0], a);
        EXPECT_FALSE(UndoEnabled());
    }
}

TEST_F(MeshSampleCommands, SampleMeshAddsOneCloudPerMeshInSelectionOrder)
{
    CObjTriMesh* a = AddSheet("One", 4, 4);
    CObjTriMesh* b = AddSheet("Two", 2, 2, 3.0f);
    CObjTriMesh* c = AddSheet("Three", 6, 2, 6.0f);
    App().m_fExpRes = 0.5f;
    AnswerValue("0.5", 1);
    // Selected in another order than they were added, so the names below can tell selection order
    // from document order.
    RunOn(kSample, {c, a, b});
    EXPECT_EQ(m_Shown, (std::vector<std::string>{"Sample Mesh", "Resolution:       ", "mm            ", "0.500"}));
    const std::vector<CObjPtCloud*> clouds = Clouds("Sampled");
    ASSERT_EQ(clouds.size(), 3u);
    EXPECT_EQ(Objects().size(), 6u) << "kept beside their meshes";
    // Name and height are checked together: a cloud with the right name but sampled from another
    // sheet would fail on z.
    const char* names[] = {"Three", "One", "Two"};
    const float heights[] = {6.0f, 0.0f, 3.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clouds[i]->GetName(), names[i]);
        EXPECT_GT(clouds[i]->GetNumPoints(), 0);
        for (const CQNLPt& p : clouds[i]->m_Points)
            ASSERT_NEAR(p.z, heights[i], 1e-5f);
    }
    // Points about half a millimetre apart: far more than one per square millimetre.
    EXPECT_GT(clouds[1]->GetNumPoints(), 16);
    EXPECT_EQ(UndoText(), "Undo Sample Mesh\tCtrl+Z");
}

TEST_F(MeshSampleCommands, SampleMeshRefusesASpacingOfZeroAndCancelChangesNothing)
{
    CObjTriMesh* a = AddSheet("Mesh", 2, 2);
    // Without the scan module's options the start value is their default resolution; a
    // spacing of 0 or below is refused with the range and nothing runs.
    AnswerValue("0", 0);
    RunOn(kSample, {a});
    EXPECT_EQ(m_Shown.at(3), "0.240");
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Please enter a number between 0.001 and 20."});
    EXPECT_EQ(Objects().size(), 1u);
    EXPECT_FALSE(UndoEnabled());
    AnswerValue("-1", 0);
    RunOn(kSample, {a});
    // The messages are not cleared in between: one came from "0", the second from "-1".
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 2u);

    AnswerCancel();
    RunOn(kSample, {a});
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_EQ(Objects()[0], a);
    EXPECT_FALSE(UndoEnabled());
}

TEST_F(MeshSampleCommands, DentalScansThroughTheSelectionRoad)
{
    QNL_REQUIRE_SHARED_DATA();
    // The same scan twice, lying exactly on itself: the doubled point count expected at the end
    // means that merging appends the points and does not join coincident ones.
    CObjTriMesh* lower = AddScan("lower_full_16k.stl", "Lower");
    CObjTriMesh* copy = AddScan("lower_full_16k.stl", "Copy");
    const int points = lower->GetNumPoints(), triangles = lower->GetNumTriangles();
    float box[6];
    // The limits come as pairs, with box[0] and box[1] the lowest and highest x. The comparison
    // below allows 0.001 beyond them for rounding.
    lower->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);

    AnswerValue("0.4", 1);
    Run(kSample, {lower});
    ASSERT_EQ(Clouds("Sampled").size(), 1u);
    const CObjPtCloud* sampled = Clouds("Sampled")[0];
    EXPECT_GT(sampled->GetNumPoints(), 1000);
    for (const CQNLPt& p : sampled->m_Points) {
        ASSERT_GE(p.x, box[0] - 1e-3f);
        ASSERT_LE(p.x, box[1] + 1e-3f);
    }

    AnswerValue("5000", 1);
    Run(kDense, {copy});
    ASSERT_EQ(Clouds("Densed").size(), 1u);
    EXPECT_EQ(Clouds("Densed")[0]->GetNumPoints(), 5000);

    AnswerOK(0);
    RunOn(kMerge, {lower, copy});
    ASSERT_EQ(InGroup("Merged").size(), 1u);
    EXPECT_EQ(InGroup("Merged")[0]->GetNumPoints(), 2 * points);
    EXPECT_EQ(InGroup("Merged")[0]->GetNumTriangles(), 2 * triangles);
    // The keep setting of 1 left both scans in place for the merge, which then replaced them.
    EXPECT_EQ(Objects().size(), 3u) << "two clouds and the merged mesh";
}
