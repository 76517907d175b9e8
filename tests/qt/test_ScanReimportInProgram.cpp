// A scan file that cannot be read, in the real program: in New Order, after "Import Working
// Model" has loaded upper_gap_16k, a second import of a broken file (an STL renamed ".ply", an
// empty ".ply") says which file could not be read and why, as the log has it, and keeps the scan
// loaded before, its view and OK. File > Import of the same files names the cause too.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/document/CQNLDoc.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ViewCamera.h"
#include "tests/support/LogCapture.h"

namespace {

// Answers the next file dialog with the path, then takes the message box that follows.
void ChooseThenTakeMessage(const std::string& path, bool& chosen, std::string& told, bool& shown)
{
    chosen = shown = false;
    WhenModalShown([&, path](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << "a file dialog";
        AcceptNextMessageBox(told, shown);
        ChooseFile(files, path);
        chosen = true;
    });
}

} // namespace

TEST(ScanReimportInProgram, ABrokenFileKeepsTheScanLoadedBeforeAndIsNamedWithItsCause)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    const std::string stl = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(scan) || !std::filesystem::exists(stl))
        GTEST_SKIP() << "shared scan folder absent";
    const std::filesystem::path folder = UseFreshOrderArchive("qt-scan-reimport");
    const std::filesystem::path broken = folder / "renamed_stl.ply";
    const std::filesystem::path empty = folder / "empty.ply";
    std::filesystem::copy_file(stl, broken, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(empty, std::ios::binary).close();

    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    ASSERT_TRUE(run.Choose("New Order"));
    auto* dialog = dynamic_cast<CQNLDialog*>(run.program->GetActiveView()->GetActiveElement());
    ASSERT_NE(dialog, nullptr) << "Create Order is the active tool";
    QPushButton* ok = ControlOf<QPushButton>(*dialog, IDOK);
    QPushButton* importModel = ControlOf<QPushButton>(*dialog, 1626);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(importModel, nullptr);
    bool chosen = false;
    WhenModalShown([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        ChooseFile(files, scan);
        chosen = true;
    });
    QTest::mouseClick(importModel, Qt::LeftButton);
    ASSERT_TRUE(chosen);
    QApplication::processEvents();
    CObjTriMesh* model = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName("WorkModel"));
    ASSERT_NE(model, nullptr);
    const int triangles = model->GetNumTriangles();
    ASSERT_TRUE(ok->isEnabled());
    auto* view = dynamic_cast<CQNLView*>(run.program->GetActiveView());
    ASSERT_NE(view, nullptr);
    const CCameraNumbers camera = CameraOf(*view);

    const std::string notPly = "the file does not start with \"ply\"";
    for (const std::filesystem::path& file : {broken, empty}) {
        SCOPED_TRACE(file.filename().string());
        const CMonitorLogCapture log;
        std::string told;
        bool shown = false;
        ChooseThenTakeMessage(file.string(), chosen, told, shown);
        QTest::mouseClick(importModel, Qt::LeftButton);
        WaitFor(shown);
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(shown) << "the failure is said";
        EXPECT_EQ(told, "Error loading data!\n" + file.string() + "\nCause: " + notPly);
        EXPECT_TRUE(log.Has(file.string() + ": " + notPly)) << "the reason as the log has it: " << log.Text();
        EXPECT_EQ(doc.m_Objects.FindByName("WorkModel"), model) << "the scan loaded before stays";
        EXPECT_EQ(model->GetNumTriangles(), triangles);
        EXPECT_TRUE(ok->isEnabled()) << "OK stays available for the scan loaded before";
        EXPECT_EQ(CameraOf(*view), camera) << "the view shows what it showed";
    }
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(doc.m_Objects.FindByName("WorkModel"), model);

    // File > Import: "Unable to load <path>!" and the reader's reason.
    for (const std::filesystem::path& file : {broken, empty}) {
        SCOPED_TRACE("File > Import " + file.filename().string());
        std::string told;
        bool shown = false;
        ChooseThenTakeMessage(file.string(), chosen, told, shown);
        ASSERT_TRUE(run.Choose("&Import..."));
        WaitFor(shown);
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(shown);
        EXPECT_EQ(told, "Unable to load " + file.string() + "!\nCause: " + notPly);
    }
}
