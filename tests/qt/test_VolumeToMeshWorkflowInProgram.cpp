// A CT volume to a mesh in the real program, as the user works: a synthetic sphere (a grey ramp
// across its surface, so that the level 50 % lies on it) written as a ".rek" voxel model and as
// a series of slice bitmaps. A truncated ".rek" is refused with a message and leaves the
// document as it was; then File > Import takes the model, Next Image and Goto Slice page through
// it, Build 3D Mesh meshes it, Reduce Mesh thins the mesh and Export writes it as STL, read back
// here; the bitmap series is imported and meshed on the slice path beside it; the workspace is
// saved, the program quit and started again, and the workspace opened holds every object. Each
// long stage (the block meshing of the model, the slice-wise meshing of the series, the
// reduction) shows progress and is first stopped with ESC at its first progress step, which
// leaves the document as it was; then it runs to its end. Undo after it gives back the
// document before it, Undo again its result. Every mesh lies within half a voxel of the sphere.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ct/CQNLCTImageStack.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/ct/CtTestFiles.h"
#include "tests/qt/DocumentGroups.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/qt/WorkflowCommands.h"
#include "tests/qt/WorkflowRestart.h"
#include "tests/support/CtVolumes.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tools/ct/CBuild3DMeshNewDlg.h"
#include "tools/reduction/CReduceSTLDlg.h"

namespace {

namespace fs = std::filesystem;

// The sphere of both sources: 40 voxels a side, radius 12 voxels about voxel 19.5.
constexpr int kSide = 40;
constexpr float kRadius = 12.0f;
constexpr float kCentre = 19.5f;

// The largest distance of the mesh's vertices from the sphere of the radius (mm) about the
// centre (mm).
float LargestSurfaceError(const CObjTriMesh& mesh, const float* centre, float radius)
{
    float worst = mesh.m_Points.empty() ? 1e9f : 0.0f;
    for (const CQNLPt& p : mesh.m_Points)
        worst = std::fmax(worst, std::fabs(std::hypot(p.x - centre[0], p.y - centre[1], p.z - centre[2]) - radius));
    return worst;
}

// The centre of the sphere where the meshers put it: pixel (i, j) of slice k at the stack's low
// corner plus ((i + 1/2) s, (j + 1/2) s, k s) for the spacing s.
void SphereCentre(const CQNLCTImageStack& stack, float spacing, float* centre)
{
    const float* box = stack.GetVolumeBox();
    centre[0] = box[0] + (kCentre + 0.5f) * spacing;
    centre[1] = box[2] + (kCentre + 0.5f) * spacing;
    centre[2] = box[4] + kCentre * spacing;
}

// Answers the next file dialog of Import with the files of the folder (several are typed into
// the name field, each in quotes, as the user types them), under the filter when one is named.
void AnswerImport(const fs::path& folder, const std::vector<std::string>& names, const char* filter)
{
    WhenModalShown([folder, names, filter](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << modal->windowTitle().toStdString();
        if (filter)
            files->selectNameFilter(filter);
        if (names.size() == 1) {
            ChooseFile(files, (folder / names.front()).string());
            return;
        }
        files->setDirectory(QString::fromStdString(folder.string()));
        QString typed;
        for (const std::string& name : names)
            typed += "\"" + QString::fromStdString(name) + "\" ";
        auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(typed.trimmed());
        static_cast<QDialog*>(files)->accept();
    });
}

// Answers the next Build 3D Mesh dialog: level 50 %, "Keep old data" ticked (the stack stays).
void AnswerBuild3DMesh(bool& answered)
{
    AnswerThenOk(answered, [](CQNLDialog& dlg, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), "Build 3D Mesh");
        auto* level = ControlOf<QLineEdit>(dlg, CBuild3DMeshNewDlg::IDC_THRESHOLD);
        ASSERT_NE(level, nullptr);
        level->selectAll();
        QTest::keyClicks(level, "50");
        if (!dlg.IsDlgButtonChecked(CBuild3DMeshNewDlg::IDC_KEEP_OLD_DATA))
            QTest::mouseClick(ControlOf<QWidget>(dlg, CBuild3DMeshNewDlg::IDC_KEEP_OLD_DATA), Qt::LeftButton);
    });
}

// Answers the next Reduce Mesh dialog with a tolerance of 0.02 mm.
void AnswerReduceMesh(bool& answered)
{
    AnswerThenOk(answered, [](CQNLDialog& dlg, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), "Reduce Mesh");
        auto* tolerance = ControlOf<QLineEdit>(dlg, CReduceSTLDlg::IDC_TOLERANCE);
        ASSERT_NE(tolerance, nullptr);
        tolerance->selectAll();
        QTest::keyClicks(tolerance, "0.02");
    });
}

class VolumeToMeshWorkflowInProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TestTempDir("qt-volume-to-mesh-files");
        volume = ct_volume::MakeSphere(kSide, 8, kRadius);
        // 0.5 mm voxels.
        ct_volume::WriteBytes(folder / "sphere.rek", ct_volume::RekBytes(volume, 500, 500));
        std::vector<unsigned char> cut = ct_volume::RekBytes(volume, 500, 500);
        cut.resize(cut.size() / 2);
        ct_volume::WriteBytes(folder / "truncated.rek", cut);
        // The series: one 24-bit bitmap a slice (rows stored bottom-up: picture row y is
        // volume row y).
        for (int k = 0; k < kSide; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "slice_%02d.bmp", k);
            slices.push_back(name);
            ct_test::WriteFile(folder / name, ct_test::MakeBmp(kSide, kSide, 24, [this, k](int x, int y) {
                                   const uint32_t g = volume.At(x, y, k);
                                   return g | (g << 8) | (g << 16);
                               }));
        }
        StartFreshWorkflow(run, "qt-volume-to-mesh");
    }
    CQNLDoc& doc() { return run->Doc(); }

    // A CT meshing stage: stopped with ESC at its first progress step (the document as it
    // was), then run to its end; Undo gives back the document before it, Undo again the mesh.
    void MeshingStage(const char* stackName)
    {
        RunUndoableStage(*run, "Build 3D Mesh", true, [&] { BuildMesh(stackName); });
    }

    // Build 3D Mesh on the stack (chosen in the selection dialog when there are several).
    void BuildMesh(const char* stackName)
    {
        bool answered = false;
        AnswerBuild3DMesh(answered);
        ASSERT_TRUE(SendFrameCommand(33227)) << "Build 3D Mesh is offered on the stack";
        if (CObjectSelectionDlg* select = CObjectSelectionDlg::GetOpenDialog())
            ChooseAndOk(*select, stackName);
        WaitFor(answered);
        ASSERT_TRUE(answered) << "the dialog was answered";
        QApplication::processEvents();
    }

    fs::path folder;
    ct_volume::Volume volume;
    std::vector<std::string> slices;
    std::optional<CProgramRun> run;
};

} // namespace

TEST_F(VolumeToMeshWorkflowInProgram, ARekModelAndASliceSeriesBecomeMeshesOnTheSphere)
{
    // A truncated model: a clear message, nothing added.
    std::string told;
    WhenModalShown([&told, this](QWidget* modal) {
        WhenModalShown([&told](QWidget* message) {
            auto* box = qobject_cast<QMessageBox*>(message);
            ASSERT_NE(box, nullptr) << message->windowTitle().toStdString();
            told = box->text().toStdString();
            box->accept();
        });
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        files->selectNameFilter("Voxelmodel (*.rek)");
        ChooseFile(files, (folder / "truncated.rek").string());
    });
    ASSERT_TRUE(run->Choose("&Import"));
    QApplication::processEvents();
    EXPECT_EQ(told, "Unable to load " + (folder / "truncated.rek").string() + "!");
    EXPECT_TRUE(DocumentObjects(doc()).empty()) << "the truncated model left the document as it was";

    // The model imported, paged through.
    CMessageBoxesFail noMessages;
    AnswerImport(folder, {"sphere.rek"}, "Voxelmodel (*.rek)");
    ASSERT_TRUE(run->Choose("&Import"));
    QApplication::processEvents();
    auto* stack = dynamic_cast<CQNLCTImageStack*>(doc().m_Objects.FindByName("sphere"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetGroupName(), "Imported");
    ASSERT_TRUE(SendFrameCommand(32982)) << "Next Image";
    EXPECT_EQ(stack->GetCurrentIndex(), 1);
    bool paged = false;
    AnswerThenOk(paged, [](CQNLDialog& dlg, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), "Goto Slice");
        EXPECT_EQ(dlg.GetDlgItemText(1137), "2");
        auto* number = ControlOf<QLineEdit>(dlg, 1137);
        ASSERT_NE(number, nullptr);
        number->selectAll();
        QTest::keyClicks(number, "21");
    });
    ASSERT_TRUE(SendFrameCommand(33207)) << "Goto Image";
    EXPECT_TRUE(paged);
    EXPECT_EQ(stack->GetCurrentIndex(), 20);

    // Build 3D Mesh: the mesh of the model beside it, within half a voxel of the sphere.
    float centre[3];
    SphereCentre(*stack, 0.5f, centre);
    MeshingStage("sphere");
    ASSERT_FALSE(HasFatalFailure());
    std::vector<CQNLObject*> generated = ObjectsInGroup(doc(), "Generated");
    ASSERT_EQ(generated.size(), 1u);
    auto* mesh = dynamic_cast<CObjTriMesh*>(generated[0]);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetName(), "sphere");
    EXPECT_EQ(CountEdges(*mesh).open, 0) << "the sphere's surface is closed";
    EXPECT_LT(LargestSurfaceError(*mesh, centre, kRadius * 0.5f), 0.25f);
    const int meshed = mesh->GetNumTriangles();

    // Reduce Mesh on the mesh, the only one: fewer triangles, still on the sphere.
    RunUndoableStage(*run, "Reduce Mesh", true, [&] {
        bool answered = false;
        AnswerReduceMesh(answered);
        ASSERT_TRUE(SendFrameCommand(32874)) << "Reduce Mesh";
        WaitFor(answered);
        ASSERT_TRUE(answered);
        QApplication::processEvents();
    });
    ASSERT_FALSE(HasFatalFailure());
    std::vector<CQNLObject*> reducedGroup = ObjectsInGroup(doc(), "Reduced");
    ASSERT_EQ(reducedGroup.size(), 1u);
    auto* reduced = dynamic_cast<CObjTriMesh*>(reducedGroup[0]);
    ASSERT_NE(reduced, nullptr);
    EXPECT_LT(reduced->GetNumTriangles(), meshed);
    EXPECT_EQ(CountEdges(*reduced).open, 0);
    EXPECT_LT(LargestSurfaceError(*reduced, centre, kRadius * 0.5f), 0.25f);

    // Export of the reduced mesh as STL, read back.
    const fs::path exported = folder / "sphere_mesh.stl";
    bool saved = false;
    AnswerFileDialog(exported.string(), saved);
    ASSERT_TRUE(SendFrameCommand(32876)) << "Export";
    if (CObjectSelectionDlg* select = ShownSelectionDialog()) {
        select->ChooseObjects({reduced});
        QTest::mouseClick(ControlOf<QPushButton>(*select, IDOK), Qt::LeftButton);
    }
    WaitFor(saved);
    ASSERT_TRUE(saved);
    QApplication::processEvents();
    CObjTriMesh back;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(exported.string(), &back), 0);
    EXPECT_EQ(back.GetNumTriangles(), reduced->GetNumTriangles());
    EXPECT_EQ(CountEdges(back).open, 0);
    EXPECT_LT(LargestSurfaceError(back, centre, kRadius * 0.5f), 0.25f);

    // The bitmap series (0.1 mm a pixel and a slice): imported as one stack, meshed slice by
    // slice.
    AnswerImport(folder, slices, nullptr);
    ASSERT_TRUE(run->Choose("&Import"));
    QApplication::processEvents();
    auto* series = dynamic_cast<CQNLCTImageStack*>(doc().m_Objects.FindByName("slice_00"));
    ASSERT_NE(series, nullptr) << "the series is one stack named after its first picture";
    int columns = 0, rows = 0, count = 0;
    series->GetSize(columns, rows, count);
    EXPECT_EQ(count, kSide);
    MeshingStage("slice_00");
    ASSERT_FALSE(HasFatalFailure());
    CObjTriMesh* seriesMesh = nullptr;
    for (CQNLObject* o : ObjectsInGroup(doc(), "Generated"))
        if (o->GetName() == "slice_00")
            seriesMesh = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(seriesMesh, nullptr);
    float seriesCentre[3];
    SphereCentre(*series, 0.1f, seriesCentre);
    EXPECT_EQ(CountEdges(*seriesMesh).open, 0);
    EXPECT_LT(LargestSurfaceError(*seriesMesh, seriesCentre, kRadius * 0.1f), 0.05f);

    SaveQuitRestartReopen(run, folder);
}
