// The preparation-line viewers in the real program with their Qt windows, on the synthetic
// stump slices of the trackers' tests: the stump viewer "PL-Debug" draws the tracked point of
// the current slice in its colour and size once the user has chosen "PL", and "Display
// Undercuts" draws the largest value red; closing gives the document back.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>

#include "objects/CObjPtCloud.h"
#include "tests/prepline/tracking/TrackingFixtures.h"
#include "tests/qt/ProgramRun.h"
#include "tools/prepline/CPLDebugDlg.h"
#include "tools/prepline/CPLUndercutDlg.h"

using namespace tracking_fixtures;

namespace {

bool IsColour(const QImage& image, QPoint p, int r, int g, int b)
{
    const QColor c = image.pixelColor(p);
    return std::abs(c.red() - r) < 8 && std::abs(c.green() - g) < 8 && std::abs(c.blue() - b) < 8;
}

CQNLView* LeftView(CProgramRun& run)
{
    return dynamic_cast<CQNLView*>(run.window->Pane(kLeftPane)->Client());
}

} // namespace

TEST(PLDebugViewersInProgram, TheStumpViewerDrawsTheTrackedPointOfTheSlice)
{
    UseFreshSettings("qt-pl-debug");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* other = new CObjPtCloud;
    other->AddPoint(Pt(0, 0, 0));
    run.Doc().AddObject(nullptr, other, 0);

    StumpOptions o;
    o.n = 40;
    Stump stump = MakeStump(o);
    for (PLSlice& s : stump.slices) {
        s.m_pSection = std::make_unique<CObjPtCloud>(*s.m_pProfile);
        s.m_pSection->CalcBoundingBox();
        s.m_TrackedPt = s.m_pCandidates->m_Points[0];
    }
    CObjPtCloud model, line;
    model.AddPoint(Pt(4, 0, 3));
    auto* dlg = new CPLDebugDlg;
    dlg->SetSlices(model, stump.slices, line, nullptr);
    ASSERT_TRUE(dlg->Create(CPLDebugDlg::IDD));
    dlg->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    EXPECT_EQ(other->IsVisible(), 0) << "the document is hidden while the viewer is open";

    // The user chooses "None" for the profile, leaves only "PL" on and goes to slice 5.
    for (const int id : {CPLDebugDlg::IDC_NONE, CPLDebugDlg::IDC_CLASS1, CPLDebugDlg::IDC_CLASS2, CPLDebugDlg::IDC_CLASS3,
                         CPLDebugDlg::IDC_AXIS, CPLDebugDlg::IDC_PL}) {
        auto* button = ControlOf<QAbstractButton>(*dlg, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(dlg->IsDlgButtonChecked(CPLDebugDlg::IDC_PL), 1);
    EXPECT_EQ(dlg->IsDlgButtonChecked(CPLDebugDlg::IDC_SORTED), 0);
    auto* slider = ControlOf<QSlider>(*dlg, CPLDebugDlg::IDC_SLICE_SLIDER);
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    for (int k = 0; k < 5; ++k)
        QTest::keyClick(slider, slider->invertedControls() ? Qt::Key_Down : Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_EQ(dlg->GetCurrentSlice(), 5);

    run.Doc().UpdateAllViews(1);
    QApplication::processEvents();
    CQNLView* view = LeftView(run);
    ASSERT_NE(view, nullptr);
    const QImage image = run.window->Pane(kLeftPane)->grabFramebuffer();
    const QPoint at = PixelOf(*view, stump.slices[5].m_TrackedPt);
    // Cyan, three pixels across (the default point size 0 + 3).
    EXPECT_TRUE(IsColour(image, at, 0, 255, 255)) << image.pixelColor(at).name().toStdString();
    EXPECT_FALSE(IsColour(image, at + QPoint(4, 0), 0, 255, 255));

    dlg->CloseTool();
    QApplication::processEvents();
    EXPECT_EQ(other->IsVisible(), 1);
    EXPECT_EQ(run.Doc().m_nToolActive, 0);
}

TEST(PLDebugViewersInProgram, TheUndercutViewerDrawsTheLargestValueRed)
{
    UseFreshSettings("qt-pl-undercuts");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* stump = new CObjPtCloud;
    stump->AddPoint(Pt(0, 0, 0));
    run.Doc().AddObject(nullptr, stump, 0);
    // A row of points: values rising to 4 at the last, all above the line.
    CObjPtCloud cloud;
    std::vector<float> values;
    for (int k = 0; k < 5; ++k) {
        cloud.AddPoint(Pt(2.0f * static_cast<float>(k), 0, 0));
        values.push_back(static_cast<float>(k));
    }
    cloud.CalcBoundingBox();
    CObjPtCloud line;
    auto* dlg = new CPLUndercutDlg;
    dlg->SetData(stump, &cloud, line, std::vector<unsigned char>(5, 1), values);
    ASSERT_TRUE(dlg->Create(CPLUndercutDlg::IDD));
    dlg->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    EXPECT_EQ(stump->IsVisible(), 0);
    run.Doc().UpdateAllViews(1);
    QApplication::processEvents();
    CQNLView* view = LeftView(run);
    ASSERT_NE(view, nullptr);
    const QImage image = run.window->Pane(kLeftPane)->grabFramebuffer();
    EXPECT_TRUE(IsColour(image, PixelOf(*view, cloud.m_Points[4]), 255, 0, 0));
    EXPECT_TRUE(IsColour(image, PixelOf(*view, cloud.m_Points[2]), 255, 255, 0)) << "half the maximum";
    EXPECT_TRUE(IsColour(image, PixelOf(*view, cloud.m_Points[0]), 0, 179, 0)) << "no undercut";
    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(stump->IsVisible(), 1);
}
