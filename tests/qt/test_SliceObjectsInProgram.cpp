// The cross sections of a real scan in the real program with its Qt windows: the plane tool
// closes into the slice analysis, "Slice Objects" offers its slice distance (the neighbourhood
// disabled, the scan is no cloud), the user types another and confirms, and the "Slicing"
// window shows the plane through the point; its sections are those of a plane cut of the whole
// scan, the view draws them, and the slider steps to the next plane.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <array>
#include <filesystem>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/inspection/CAnaSliceObjDlg.h"
#include "tools/inspection/CAnaSliceObjParamDlg.h"
#include "tools/inspection/OpenSliceAnalysis.h"

namespace {

std::vector<std::array<float, 3>> SortedPositions(const std::vector<const CObjPtCloud*>& lines)
{
    std::vector<std::array<float, 3>> out;
    for (const CObjPtCloud* l : lines)
        for (const CQNLPt& p : l->m_Points)
            out.push_back({p.x, p.y, p.z});
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Clearly yellow pixels (the colour the scan is given, in which its sections are drawn).
int YellowPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    return n;
}

} // namespace

TEST(SliceObjectsInProgram, TheSlicesOfAScanMatchPlaneCutsOfTheMesh)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-slice-objects");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_ios_100k");
    ASSERT_NE(scan, nullptr);
    // The sections are drawn in their source's colour: a yellow scan gives yellow sections.
    scan->SetColor(0x00FFFF);
    scan->m_nColorMode = 0;
    float b[6];
    scan->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // The plane the user placed: through the middle of the scan, normal along z.
    const float P[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    const float D[3] = {0, 0, 1};
    const float extent = b[5] - b[4];

    bool answered = false;
    WhenModalShown([&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Slice Objects");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* distance = ControlOf<QLineEdit>(*dlg, CAnaSliceObjParamDlg::IDC_SLICE_DISTANCE);
        auto* neighbourhood = ControlOf<QLineEdit>(*dlg, CAnaSliceObjParamDlg::IDC_NEIGHBOURHOOD);
        ASSERT_NE(distance, nullptr);
        ASSERT_NE(neighbourhood, nullptr);
        char offered[32];
        std::snprintf(offered, sizeof offered, "%.3f", extent / 120.0f);
        EXPECT_EQ(distance->text().toStdString(), offered);
        EXPECT_FALSE(neighbourhood->isEnabled()) << "the scan is no point cloud";
        distance->selectAll();
        QTest::keyClicks(distance, "0.5");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    CAnaSliceObjDlg* slicing = nullptr;
    QnlRunGuarded([&] { slicing = OpenSliceAnalysis({scan}, P, D); });
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    ASSERT_NE(slicing, nullptr);
    ASSERT_TRUE(QnlQtDialogPeer(*slicing)->Window()->isVisible());
    EXPECT_EQ(QnlQtDialogPeer(*slicing)->Window()->windowTitle(), "Slicing");

    // One plane every 0.5 over the scan's height, the one through the point shown.
    auto* slider = ControlOf<QSlider>(*slicing, CAnaSliceObjDlg::IDC_SLIDER);
    ASSERT_NE(slider, nullptr);
    const int planes = static_cast<int>((P[2] - b[4]) / 0.5f) + static_cast<int>((b[5] - P[2]) / 0.5f) + 1;
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_LE(slider->maximum(), planes);
    EXPECT_GE(slider->maximum(), planes - 2) << "at most the two end planes find nothing";
    const int shown = slicing->GetCurrentSlice();
    // The highest slice sits at the top of the vertical slider.
    EXPECT_EQ(slider->value(), slicing->GetSliceCount() - shown);

    // Its sections cross the scan's edges where a plane cut of the whole scan does, for the
    // plane through the point and for the next one the slider steps to.
    for (int step = 0; step < 2; ++step) {
        if (step == 1) {
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_Up);
            QApplication::processEvents();
            ASSERT_EQ(slicing->GetCurrentSlice(), shown - 1) << "up the slider is down the slices";
        }
        const float z = P[2] - 0.5f * static_cast<float>(step);
        const float Q[3] = {P[0], P[1], z};
        std::vector<CObjPtCloud*> cut;
        CQNLMeshFunc().PlaneSection(scan, Q, D, cut, true);
        std::vector<const CObjPtCloud*> whole(cut.begin(), cut.end()), sections;
        for (const auto& s : slicing->GetSlicing().GetSlice(slicing->GetCurrentSlice()))
            sections.push_back(s.get());
        EXPECT_EQ(sections.size(), whole.size()) << "step " << step;
        const auto a = SortedPositions(sections), c = SortedPositions(whole);
        ASSERT_EQ(a.size(), c.size()) << "step " << step;
        for (size_t i = 0; i < a.size(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(a[i][k], c[i][k], 1e-4f) << "step " << step << " point " << i;
        for (CObjPtCloud* p : cut)
            delete p;
    }
    // The scan is hidden while the analysis runs; the view draws the shown slice's sections.
    EXPECT_EQ(scan->IsVisible(), 0);
    run.Doc().UpdateAllViews(1);
    QApplication::processEvents();
    EXPECT_GT(YellowPixels(run.window->Pane(kLeftPane)->grabFramebuffer()), 20);

    // Close ends the tool.
    QTest::mouseClick(ControlOf<QPushButton>(*slicing, IDCANCEL), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(run.Doc().m_nToolActive, 0);
    EXPECT_EQ(scan->IsVisible(), 1) << "the scan is shown again";
}
