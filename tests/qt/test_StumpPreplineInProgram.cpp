// "Prepline" on stumps in the real program: a synthetic stump written to an STL file is opened
// as the user does, "Prepline" detects its margin in the curve dialog, Accept cuts the stump
// into jaw and cap, and Edit > Undo brings the stump back; on several stumps chosen in the
// selection dialog the batch detection replaces each found one, names the one it cannot do,
// and one Undo restores them all; "Undercuts" opens the undercut viewer on the stump, whose
// root below the shoulder counts once the user stops ignoring the points below the line.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cstdint>
#include <fstream>

#include "app/document/CQNLDocCommandSupport.h"
#include "objects/CObjPtCloud.h"
#include "tests/prepline/StumpFixtures.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/prepline/CPLUndercutDlg.h"

namespace {

// A binary STL file of the mesh.
void WriteStl(const CObjTriMesh& mesh, const std::filesystem::path& path)
{
    // Binary mode keeps the stream from translating line ends, which on Windows would add a byte
    // before each 0x0A and shift the records after it.
    std::ofstream out(path, std::ios::binary);
    // The array is exactly the 80 bytes of an STL header; the bytes after the text are zero. The
    // text does not begin with "solid", the word that opens an ASCII STL file.
    const char header[80] = "synthetic stump";
    out.write(header, 80);
    // The count is four bytes wide by the format, whatever the size of size_t. The records that
    // follow take 50 bytes each: 12 for the normal, 3 x 12 for the corners and 2 for the
    // attributes, so 100 triangles give 80 + 4 + 5000 = 5084 bytes.
    const auto count = static_cast<std::uint32_t>(mesh.m_Triangles.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const float normal[3] = {t.nx, t.ny, t.nz};
        out.write(reinterpret_cast<const char*>(normal), 12);
        // STL has no point indices: a point shared by six triangles is written six times, and the
        // file carries no connectivity.
        for (int v : t.v) {
            const CQNLPt& p = mesh.m_Points[static_cast<size_t>(v)];
            const float xyz[3] = {p.x, p.y, p.z};
            out.write(reinterpret_cast<const char*>(xyz), 12);
        }
        // Written on its own, as the other fields are; a struct holding the whole record would be
        // padded to 52 bytes and break the layout.
        const std::uint16_t attributes = 0;
        out.write(reinterpret_cast<const char*>(&attributes), 2);
    }
}

// The document's objects whose group name equals the given one exactly, so "Prepline" does not
// find "New Prepline". They come in document order, which the batch test relies on, and stay the
// document's own; without a match the result is empty.
std::vector<CQNLObject*> Group(CQNLDoc& doc, const char* group)
{
    std::vector<CQNLObject*> out;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == group)
            out.push_back(o);
    return out;
}

} // namespace

TEST(StumpPreplineInProgram, PreplineDetectsTheMarginAndAcceptCutsTheStump)
{
    UseFreshSettings("qt-stump-prepline", 0);
    const std::filesystem::path file = TestTempDir("qt-stump-prepline") / "stump.stl";
    CObjTriMesh stump;
    stump_fixtures::MakeStumpMesh(stump, 120, 0.1f, 2.0f, -1.0f);
    WriteStl(stump, file);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file.string(), "stump");
    ASSERT_NE(scan, nullptr);
    // Taken after loading and before the command, as the count that Undo has to bring back.
    const int objects = static_cast<int>(DocumentObjects(run.Doc()).size());

    // 33120 is the Prepline command. The stump is the only mesh, so it is taken without a
    // selection dialog and the curve dialog is already the active element below.
    run.Doc().SetupCommandByTypes("Select Mesh", {CQNLObject::kTriMesh}, 33120, -1);
    QApplication::processEvents();
    auto* dlg = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    ASSERT_NE(dlg, nullptr);
    // The detected line lies on the shoulder of the stump.
    ASSERT_NE(dlg->m_pLine, nullptr);
    // Without this check an empty line would pass the loop below, which would then test nothing.
    ASSERT_FALSE(dlg->m_pLine->m_Points.empty()) << "the detection found a line";
    for (const CQNLPt& p : dlg->m_pLine->m_Points)
        EXPECT_NEAR(p.z, stump_fixtures::kShoulderHeight, 0.15f);
    // Qt ignores a click on a disabled button, so the enabled state is checked before the click.
    auto* accept = ControlOf<QPushButton>(*dlg, IDOK);
    ASSERT_NE(accept, nullptr);
    ASSERT_TRUE(accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    const std::vector<CQNLObject*> jaw = Group(run.Doc(), "Jaw"), cap = Group(run.Doc(), "Cap");
    ASSERT_EQ(jaw.size(), 1u);
    ASSERT_EQ(cap.size(), 1u);
    float xmin, xmax, ymin, ymax, zmin, zmax;
    cap[0]->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    // The cap must begin at the shoulder; one that still held the root would reach well below this
    // bound.
    EXPECT_GT(zmin, stump_fixtures::kShoulderHeight - 0.3f);
    EXPECT_FALSE(Group(run.Doc(), "New Prepline").empty());

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    EXPECT_TRUE(Group(run.Doc(), "Jaw").empty());
    EXPECT_TRUE(Group(run.Doc(), "Cap").empty());
    EXPECT_EQ(static_cast<int>(DocumentObjects(run.Doc()).size()), objects);
}

TEST(StumpPreplineInProgram, PreplineOnThreeStumpsReplacesTheFoundOnesInOneUndoStep)
{
    UseFreshSettings("qt-stump-batch", 0);
    const std::filesystem::path folder = TestTempDir("qt-stump-batch");
    // Two stumps side by side and, between them in the list, a flat sheet without a stump.
    const char* names[] = {"stump_a", "flat", "stump_b"};
    // The stumps stand at x = -6 and x = 6, far enough apart for a cap's centre to tell which
    // stump it came from.
    for (int k = 0; k < 3; ++k) {
        CObjTriMesh mesh;
        if (k == 1) {
            MakeSheet(mesh, 20, 20, 0.5f, 0.0f, -5.0f, 10.0f);
            // WriteStl copies the triangles' stored normals, so they are computed before the sheet
            // is written.
            mesh.CalcNormals();
        } else {
            stump_fixtures::MakeStumpMesh(mesh, 120, 0.1f, k == 0 ? -6.0f : 6.0f, 0.0f);
        }
        WriteStl(mesh, folder / (std::string(names[k]) + ".stl"));
    }
    CProgramRun run;
    ASSERT_TRUE(run.started);
    // Filled in the order of names, so that scans[i] belongs to row i of the selection list.
    std::vector<CObjTriMesh*> scans;
    for (const char* name : names) {
        scans.push_back(OpenScanMesh(run, (folder / (std::string(name) + ".stl")).string(), name));
        ASSERT_NE(scans.back(), nullptr) << name;
    }
    const int objects = static_cast<int>(DocumentObjects(run.Doc()).size());

    run.Doc().SetupCommandByTypes("Select Mesh", {CQNLObject::kTriMesh}, 33120, -1);
    CObjectSelectionDlg* dlg = ShownSelectionDialog();
    ASSERT_NE(dlg, nullptr);
    auto* list = ControlOf<QListWidget>(*dlg, IDC_SEL_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    // The user adds each entry to the choice with CTRL and a click, in list order.
    for (int i = 0; i < 3; ++i) {
        const std::vector<CQNLObject*> chosen = dlg->GetChosenObjects();
        // CTRL and a click toggles a row. An entry that is already chosen is skipped, since the
        // click would take it out again.
        if (std::find(chosen.begin(), chosen.end(), scans[i]) == chosen.end())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(list->item(i)).center());
    }
    ASSERT_EQ(dlg->GetChosenObjects().size(), 3u);
    std::vector<std::string> messages;
    // Set up before the click on OK: a modal message box would otherwise wait for an answer inside
    // that click.
    WhenModalShown([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.push_back(box->text().toStdString());
            box->accept();
        }
    });
    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();

    // The whole list is compared, so a message about either stump would fail here too.
    EXPECT_EQ(messages, std::vector<std::string>{"Could not find prepline in object flat"});
    // The batch files its lines under "Prepline", while Accept in the curve dialog uses "New
    // Prepline".
    const std::vector<CQNLObject*> jaw = Group(run.Doc(), "Jaw"), cap = Group(run.Doc(), "Cap"),
                                   line = Group(run.Doc(), "Prepline");
    ASSERT_EQ(jaw.size(), 2u);
    ASSERT_EQ(cap.size(), 2u);
    ASSERT_EQ(line.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(cap[i]->GetName(), i == 0 ? "stump_a" : "stump_b");
        // Red: the low byte of a colour is its red part.
        EXPECT_EQ(cap[i]->GetColor(), 255);
        float xmin, xmax, ymin, ymax, zmin, zmax;
        cap[i]->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
        EXPECT_GT(zmin, stump_fixtures::kShoulderHeight - 0.3f);
        // The middle of the cap's x range is its stump's axis, which ties each name to the right
        // geometry.
        EXPECT_NEAR((xmin + xmax) / 2, i == 0 ? -6.0f : 6.0f, 0.2f);
    }
    // The two stumps were replaced, the flat sheet stays.
    EXPECT_EQ(run.Doc().m_Objects.FindByName("flat"), scans[1]);
    // Two scans go and each leaves a jaw, a cap and a line: with three objects before, 3 - 2 + 6 =
    // 7.
    EXPECT_EQ(static_cast<int>(DocumentObjects(run.Doc()).size()), objects - 2 + 6);

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    EXPECT_TRUE(Group(run.Doc(), "Jaw").empty());
    EXPECT_TRUE(Group(run.Doc(), "Prepline").empty());
    EXPECT_EQ(static_cast<int>(DocumentObjects(run.Doc()).size()), objects);
}

TEST(StumpPreplineInProgram, UndercutsShowTheRootBelowTheShoulderInTheViewer)
{
    UseFreshSettings("qt-stump-undercuts", 0);
    const std::filesystem::path file = TestTempDir("qt-stump-undercuts") / "stump.stl";
    CObjTriMesh stump;
    stump_fixtures::MakeStumpMesh(stump, 120, 0.1f);
    WriteStl(stump, file);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    // Until the test ends, a message box counts as a failure.
    CMessageBoxesFail noMessages;
    CObjTriMesh* scan = OpenScanMesh(run, file.string(), "stump");
    ASSERT_NE(scan, nullptr);
    const int objects = static_cast<int>(DocumentObjects(run.Doc()).size());
    // 33142 is the Undercuts command; here too the lone mesh needs no selection dialog.
    run.Doc().SetupCommandByTypes("Select Mesh", {CQNLObject::kTriMesh}, 33142, -1);
    QApplication::processEvents();
    auto* viewer = dynamic_cast<CPLUndercutDlg*>(QnlActiveElement());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(QnlQtDialogPeer(*viewer)->Window()->isVisible());
    EXPECT_EQ(scan->IsVisible(), 0) << "the stump is hidden behind its plot";
    auto* top = ControlOf<QLabel>(*viewer, CPLUndercutDlg::IDC_LABEL_100);
    auto* ignore = ControlOf<QCheckBox>(*viewer, CPLUndercutDlg::IDC_IGNORE_BELOW);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(ignore, nullptr);
    EXPECT_EQ(top->text().toStdString(), "0.0000") << "above the line the stump has no undercut";
    // The box starts ticked, so this one click unticks it and the root below the line is measured
    // as well.
    QTest::mouseClick(ignore, Qt::LeftButton);
    QApplication::processEvents();
    // toFloat gives 0 for text that is no number, which the lower bound below also catches.
    const float deepest = top->text().toFloat();
    EXPECT_GT(deepest, 0.1f);
    EXPECT_LT(deepest, 0.25f) << "the root narrows by 0.2 mm under the shoulder";
    QTest::mouseClick(ControlOf<QPushButton>(*viewer, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(scan->IsVisible(), 1);
    EXPECT_EQ(static_cast<int>(DocumentObjects(run.Doc()).size()), objects) << "the viewer adds nothing";
}
