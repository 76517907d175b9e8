// The jaw alignment on grid scans in the real program with its Qt windows: two grid scans
// rendered from the real upper scan into ".dat" files are read as the scanner delivers them,
// Filter Scans and Align Scans run through the main window's command route (the user picks
// each scan in the selection dialog and answers the parameter dialogs), the jaw and the side
// scan are then moved into another frame by a known motion, Align Jaw brings them back onto the
// buccal scan as copies in group "Aligned", and Edit > Undo restores them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/program/CQNLApp.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/RangeImage.h"
#include "tests/support/TestSupport.h"

namespace {

// Answers the next parameter dialog of that title with OK.
void OkWhenShown(const char* title, bool& answered)
{
    WhenModalShown([title, &answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), title);
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
}

// Runs the command on the entry as the user does: the selection dialog, then its own dialog.
void RunOnEntry(unsigned command, const std::string& entry, const char* title)
{
    bool answered = false;
    OkWhenShown(title, answered);
    ASSERT_TRUE(SendFrameCommand(command)) << command;
    CObjectSelectionDlg* selection = ShownSelectionDialog();
    ASSERT_NE(selection, nullptr) << command;
    ChooseAndOk(*selection, entry);
    for (int i = 0; i < 500 && !answered; ++i)
        QTest::qWait(20);
    QApplication::processEvents();
    ASSERT_TRUE(answered) << title;
}

void MoveInPlace(CObjTriMesh* mesh, const float* R, const float* t)
{
    CQNLMeshFunc().TransformMesh(mesh, mesh, R, t);
    mesh->CalcBoundingBox();
}

double RmsDistance(const CObjTriMesh& a, const CObjTriMesh& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.m_Points.size(); ++i) {
        const CQNLPt &p = a.m_Points[i], &q = b.m_Points[i];
        sum += (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
    }
    return std::sqrt(sum / static_cast<double>(a.m_Points.size()));
}

} // namespace

TEST(JawAlignInProgram, GridScansFilteredAlignedAndTheJawBroughtBack)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-jaw-align");
    const std::filesystem::path folder = TestTempDir("qt-jaw-align-data");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* jaw = OpenScanMesh(run, file, "upper_ios_100k");
    ASSERT_NE(jaw, nullptr);
    // The scan files lie in the data folder (opening the jaw made its folder the data folder).
    CQNLApp* app = run.program->GetApp();
    app->m_DataPath = folder.string();
    app->m_fScannerResolution = 0.1f;
    const CObjTriMesh original(*jaw);

    // The buccal scan from below, the side scan 15 degrees off it, as ".dat" files.
    CObjTriMesh target(original);
    CRangeView views[2] = {UpperMolarView(target, 0.1f), UpperMolarView(target, 0.1f)};
    {
        const float a = 15.0f * 3.14159265f / 180.0f;
        const float centre[3] = {-28.5f, 10.0f, 25.0f};
        const float direction[3] = {0, -std::sin(a), std::cos(a)};
        const float across[3] = {1, 0, 0};
        views[1] = ViewAlong(target, centre, direction, across, 12.0f, 25.0f, 0.1f);
    }
    const char* names[2] = {"buccal", "side"};
    for (int k = 0; k < 2; ++k) {
        CObjPtCloud hits;
        std::vector<float> depths;
        CastRangeImage(target, views[k], hits, &depths);
        const std::string path = (folder / (std::string(names[k]) + ".dat")).string();
        std::ofstream(path) << ScanFileText(views[k], depths);
        auto* grid = new CObjPtCloud;
        ASSERT_EQ(CQNLImportData(1).ReadGridScanFile(path, grid, nullptr), 0);
        grid->SetName(names[k]);
        run.Doc().AddObject(nullptr, grid, 0);
    }

    CMessageBoxesFail noMessages;
    for (const char* name : names) {
        RunOnEntry(33409, name, "Filter Scans");
        RunOnEntry(33410, name, "Align Scans");
    }
    auto* buccal = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("buccal"));
    auto* side = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("side"));
    ASSERT_TRUE(buccal && side) << "both scans filtered and placed by their files";
    EXPECT_EQ(buccal->GetGroupName(), "Aligned");
    buccal->SetGroupName("Buccal");
    side->SetGroupName("Side");
    const CObjTriMesh seen(*side);

    // The jaw and the side scan in the frame of another scanning session.
    float R[9], t[3];
    const float point[3] = {-28.5f, 10.0f, 25.0f};
    const float s = 1.0f / std::sqrt(3.0f);
    const float axis[3] = {s, s, -s};
    CQNLMathCore().RotationAboutAxis(point, axis, 8.0f * 3.14159265f / 180.0f, R, t);
    t[0] += 1.5f, t[1] -= 1.0f, t[2] += 0.8f;
    MoveInPlace(jaw, R, t);
    MoveInPlace(side, R, t);

    // Align Jaw: the additional scan, the jaw scans, and the buccal scan (the only mesh left,
    // taken at once).
    ASSERT_TRUE(SendFrameCommand(33415));
    CObjectSelectionDlg* first = ShownSelectionDialog();
    ASSERT_NE(first, nullptr);
    ChooseAndOk(*first, "side");
    CObjectSelectionDlg* second = ShownSelectionDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*second)->Window()->windowTitle(), "Select Jaw Scans");
    ChooseAndOk(*second, "upper_ios_100k");
    for (int i = 0; i < 50; ++i)
        QTest::qWait(20);
    QApplication::processEvents();

    CObjTriMesh *alignedJaw = nullptr, *alignedSide = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Aligned") {
            if (o->GetName() == "upper_ios_100k")
                alignedJaw = dynamic_cast<CObjTriMesh*>(o);
            if (o->GetName() == "side")
                alignedSide = dynamic_cast<CObjTriMesh*>(o);
        }
    ASSERT_NE(alignedJaw, nullptr);
    ASSERT_NE(alignedSide, nullptr);
    EXPECT_LT(RmsDistance(*alignedSide, seen), 0.05) << "mm";
    EXPECT_LT(RmsDistance(*alignedJaw, original), 0.1) << "mm";

    ASSERT_TRUE(run.Choose("Undo Align Jaw", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    CQNLObject* back = run.Doc().m_Objects.FindByName("upper_ios_100k");
    ASSERT_EQ(back, jaw) << "Undo brings the moved jaw back";
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        EXPECT_NE(o->GetGroupName(), "Aligned");
}
