// The mesh smoothing commands in the real program with its Qt windows, on a real scan: each
// command is started on the loaded scan the way the document starts a mesh command (the scan is
// the only candidate, so it is chosen at once), its parameter dialog is answered on its widgets,
// the result appears beside the scan, and Edit > Undo takes it away again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

// Replaces the text of an edit field as the user does: select all, type.
void TypeInto(QLineEdit* edit, const char* text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Clicks the box of a check box (its middle may lie beyond its text, where a click does nothing).
void ClickCheckBox(QCheckBox* box)
{
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

CObjTriMesh* InGroup(CQNLDoc& doc, const std::string& group)
{
    for (CQNLObject* o : DocumentObjects(doc))
        if (o->GetGroupName() == group)
            return dynamic_cast<CObjTriMesh*>(o);
    return nullptr;
}

bool SamePositions(const CObjTriMesh& a, const CObjTriMesh& b)
{
    if (a.m_Points.size() != b.m_Points.size())
        return false;
    for (size_t i = 0; i < a.m_Points.size(); ++i)
        if (a.m_Points[i].x != b.m_Points[i].x || a.m_Points[i].y != b.m_Points[i].y || a.m_Points[i].z != b.m_Points[i].z)
            return false;
    return true;
}

} // namespace

TEST(MeshSmoothingInProgram, SmoothingAndPyramidFilterOnAScanWithUndo)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-mesh-smoothing");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    const CObjTriMesh original(*scan);
    auto start = [&](int command) { run.Doc().SetupCommandByTypes("Select Mesh", {15, 2}, command, -1); };

    // "Average Smoothing" (umbrella): three passes typed into the dialog, the scan kept.
    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Smooth Laplace");
        ASSERT_NE(ControlOf<QLineEdit>(*dlg, 1443), nullptr);
        // Meshes only: the radius does not apply, it shows 0 and cannot be edited.
        EXPECT_EQ(ControlOf<QLineEdit>(*dlg, 1443)->text(), "0");
        EXPECT_FALSE(ControlOf<QLineEdit>(*dlg, 1443)->isEnabled());
        EXPECT_EQ(ControlOf<QLineEdit>(*dlg, 1442)->text().toInt(), 10);
        ASSERT_NE(ControlOf<QCheckBox>(*dlg, 1087), nullptr);
        EXPECT_FALSE(ControlOf<QCheckBox>(*dlg, 1087)->isChecked()) << "the program starts with keep old data off";
        TypeInto(ControlOf<QLineEdit>(*dlg, 1442), "3");
        ClickCheckBox(ControlOf<QCheckBox>(*dlg, 1087));
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    start(33316);
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    CObjTriMesh* smoothed = InGroup(run.Doc(), "Smoothed");
    ASSERT_NE(smoothed, nullptr);
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 2u) << "the scan is kept beside the result";
    CObjTriMesh source(original), expected;
    CQNLSmoother().SmoothMeshLaplacian(&source, &expected, 3, nullptr);
    EXPECT_TRUE(SamePositions(*smoothed, expected)) << "three umbrella passes";
    EXPECT_FALSE(SamePositions(*smoothed, original));
    EXPECT_EQ(run.Doc().m_nToolActive, 0);
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan}) << "Undo takes the result away";
    EXPECT_TRUE(SamePositions(*scan, original));

    // "Pyramid filter": Cancel changes nothing; OK filters with the defaults, keeping the scan.
    WhenModalShown([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Pyramid Filter");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDCANCEL), Qt::LeftButton);
    });
    start(33441);
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan});
    answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(ControlOf<QLineEdit>(*dlg, 1182)->text().toFloat(), 0.3f);
        EXPECT_EQ(ControlOf<QLineEdit>(*dlg, 1183)->text().toFloat(), 4.0f);
        ClickCheckBox(ControlOf<QCheckBox>(*dlg, 1087));
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    start(33441);
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    CObjTriMesh* filtered = InGroup(run.Doc(), "Filtered");
    ASSERT_NE(filtered, nullptr);
    source = original;
    CObjTriMesh expectedFilter;
    CQNLSmoother().PyramidFilter(&source, 0.3f * source.GetAverageEdgeLength(), 4, &expectedFilter);
    EXPECT_TRUE(SamePositions(*filtered, expectedFilter));
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan});

    // "Average Smoothing" (radius averaging): one iteration at the default radius factor 3, the
    // scan replaced as "Keep Old Data" is left off; Undo brings it back.
    answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(ControlOf<QLineEdit>(*dlg, 1443)->text().toFloat(), 3.0f);
        TypeInto(ControlOf<QLineEdit>(*dlg, 1442), "1");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    start(33395);
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    const std::vector<CQNLObject*> after = DocumentObjects(run.Doc());
    ASSERT_EQ(after.size(), 1u) << "the scan went into the undo step";
    auto* averaged = dynamic_cast<CObjTriMesh*>(after[0]);
    ASSERT_NE(averaged, nullptr);
    EXPECT_EQ(averaged->GetGroupName(), "Smoothed");
    source = original;
    CObjTriMesh expectedAverage;
    CQNLSmoother().SmoothMeshAverageRadius(&source, &expectedAverage, 1, 3.0f * source.GetAverageEdgeLength(), 0.2f);
    EXPECT_TRUE(SamePositions(*averaged, expectedAverage));
    EXPECT_FALSE(SamePositions(*averaged, original));
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan});
    EXPECT_TRUE(SamePositions(*scan, original));
}
