// The preparation-line viewers in the real program with their Qt windows, on the synthetic
// stump slices of the trackers' tests: the stump viewer "PL-Debug" draws the tracked point of
// the current slice in its colour and size once the user has chosen "PL", and "Display
// Undercuts" draws the largest value red; closing gives the document back.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>

#include "objects/CObjPtCloud.h"
#include "objects/CSharedData.h"
#include "tests/prepline/tracking/TrackingFixtures.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tools/prepline/CPLDebugDlg.h"
#include "tools/prepline/CPLInlayDebugDlg.h"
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
    return LeftPaneView(run);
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

TEST(PLDebugViewersInProgram, TheInlayViewerOpensOnAllSlicesAndShowsTheChosenPointOfOne)
{
    UseFreshSettings("qt-pl-inlay-debug");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    // Radial sections (data kind 1, slice coordinates) with one profile point and the chosen
    // point each.
    std::vector<CQNLPLInlaySlice> slices = MakeInlaySlices(30, [](int) { return std::vector<CQNLPt>{Pt(2, 1, 0)}; },
                                                           [](int, int) { return 9; });
    for (CQNLPLInlaySlice& s : slices) {
        s.m_pSection = std::make_unique<CObjPtCloud>(*s.m_pCandidates);
        s.m_pProfile = std::make_unique<CObjPtCloud>(*s.m_pCandidates);
        s.m_pSection->CalcBoundingBox();
        s.m_LinePt = Pt(2, 1, 0);
        s.m_nType = 1;
    }
    CObjPtCloud model, line;
    model.AddPoint(Pt(0, 0, 0));
    auto* dlg = new CPLInlayDebugDlg;
    dlg->SetData(model, slices, line, 1, nullptr);
    ASSERT_TRUE(dlg->Create(CPLInlayDebugDlg::IDD));
    dlg->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    auto* planes = ControlOf<QAbstractButton>(*dlg, CPLDebugFrame::IDC_UCUT);
    ASSERT_NE(planes, nullptr);
    EXPECT_EQ(planes->text().toStdString(), "Planes");
    EXPECT_FALSE(planes->isEnabled());
    EXPECT_EQ(dlg->GetShowAll(), 1);
    run.Doc().UpdateAllViews(1);
    QApplication::processEvents();

    // The single slice: "Show all" off, the classes off, "PL" stays on.
    for (const int id : {CPLDebugFrame::IDC_SHOW_ALL, CPLDebugFrame::IDC_CLASS1, CPLDebugFrame::IDC_CLASS2,
                         CPLDebugFrame::IDC_CLASS3, CPLDebugFrame::IDC_NONE})
        QTest::mouseClick(ControlOf<QAbstractButton>(*dlg, id), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(dlg->GetShowAll(), 0);
    run.Doc().UpdateAllViews(1);
    QApplication::processEvents();
    CQNLView* view = LeftView(run);
    ASSERT_NE(view, nullptr);
    const QImage image = run.window->Pane(kLeftPane)->grabFramebuffer();
    const QPoint at = PixelOf(*view, slices[0].m_LinePt);
    EXPECT_TRUE(IsColour(image, at, 0, 255, 255)) << image.pixelColor(at).name().toStdString();
    dlg->CloseTool();
    QApplication::processEvents();
    EXPECT_EQ(run.Doc().m_nToolActive, 0);
}

TEST(PLDebugViewersInProgram, AllSlicesShowThePublishedPartsInTheColoursOfTheirTypes)
{
    UseFreshSettings("qt-pl-debug-parts");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    StumpOptions o;
    o.n = 40;
    Stump stump = MakeStump(o);
    for (PLSlice& s : stump.slices) {
        s.m_pSection = std::make_unique<CObjPtCloud>(*s.m_pProfile);
        s.m_pSection->CalcBoundingBox();
        s.m_TrackedPt = s.m_pCandidates->m_Points[0];
    }
    // A model wide enough that the parts beside the stump are in view; a part of type 8 on one
    // side (cyan, drawn closed) and one of type 7 (consumed, not drawn) on the other.
    CObjPtCloud model, line;
    for (const float x : {-9.0f, 9.0f})
        for (const float y : {-9.0f, 9.0f})
            model.AddPoint(Pt(x, y, 3));
    QnlSharedData().Clear();
    for (const int type : {8, 7}) {
        auto part = std::make_unique<PLTrackPart>();
        part->Init();
        part->m_nType = type;
        part->m_pPoints = std::make_unique<CObjPtCloud>();
        // A triangle whose first side runs along x = 7 (or -7) through y = 0.
        const float x = type == 8 ? 7.0f : -7.0f;
        for (const CQNLPt& p : {Pt(x, -2, 3), Pt(x, 2, 3), Pt(x + 1, 2, 3)})
            part->m_pPoints->AddPoint(p);
        QnlSharedData().Append(std::move(part));
    }
    auto* dlg = new CPLDebugDlg;
    dlg->SetSlices(model, stump.slices, line, nullptr);
    ASSERT_TRUE(dlg->Create(CPLDebugDlg::IDD));
    dlg->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    // All slices with only "PL" on.
    for (const int id : {CPLDebugDlg::IDC_SHOW_ALL, CPLDebugDlg::IDC_CLASS1, CPLDebugDlg::IDC_CLASS2, CPLDebugDlg::IDC_CLASS3,
                         CPLDebugDlg::IDC_AXIS, CPLDebugDlg::IDC_OBJECT, CPLDebugDlg::IDC_PL})
        QTest::mouseClick(ControlOf<QAbstractButton>(*dlg, id), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(dlg->GetShowAll(), 1);
    ASSERT_EQ(dlg->IsDlgButtonChecked(CPLDebugDlg::IDC_OBJECT), 0);
    run.Doc().UpdateAllViews(1);
    QApplication::processEvents();
    CQNLView* view = LeftView(run);
    ASSERT_NE(view, nullptr);
    const QImage image = run.window->Pane(kLeftPane)->grabFramebuffer();
    const QPoint drawn = PixelOf(*view, 7.0f, 0.0f, 3.0f), consumed = PixelOf(*view, -7.0f, 0.0f, 3.0f);
    EXPECT_TRUE(IsColour(image, drawn, 0, 255, 255)) << image.pixelColor(drawn).name().toStdString();
    EXPECT_FALSE(IsColour(image, consumed, 0, 255, 255));
    EXPECT_TRUE(OnModel(image, drawn.x(), drawn.y()));
    EXPECT_FALSE(OnModel(image, consumed.x(), consumed.y())) << "type 7 is not drawn";
    // The type-8 part stays marked closed; both got the line display.
    EXPECT_TRUE(QnlSharedData().GetEntry(0)->m_pPoints->m_DisplayFlags & CObjPtCloud::kFlagLineClosed);
    EXPECT_EQ(QnlSharedData().GetEntry(1)->m_pPoints->GetDisplayMode(), CQNLObject::kPolyline);
    dlg->CloseTool();
    QApplication::processEvents();
    QnlSharedData().Clear();
}
