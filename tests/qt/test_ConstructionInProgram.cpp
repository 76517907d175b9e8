// The construction element dialogs in the real program on a real order: "FixedModel" is
// upper_gap_16k (teeth down) with lower_full_16k below it as "Antagonist". A clasp is drawn
// around a cusp with the curve definition, made thicker with a wheel notch, reshaped by a
// control-point drag, checked with the occlusion display and finished with OK; Edit Element
// then Cancel keeps it; a second clasp follows, and a stabilizer is picked between the two.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/program/CQNLApp.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/commands/construction/CCastAddStabilizerDlg.h"
#include "casting/commands/construction/CCastClaspDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/casting/SweptBarLines.h"
#include "tests/qt/DocumentContents.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/PaintedModelRun.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tools/curves/CPreplineDlg.h"
#include "tests/support/SharedScans.h"

namespace {

// The lowest model vertex (a cusp tip, teeth down) within the x range.
const CQNLPt& CuspIn(const CObjTriMesh& model, float x0, float x1)
{
    const CQNLPt* tip = nullptr;
    for (const CQNLPt& p : model.m_Points)
        if (p.x >= x0 && p.x <= x1 && (!tip || p.z < tip->z))
            tip = &p;
    return tip ? *tip : model.m_Points.front();
}

std::vector<CObjTriMesh*> Elements(CQNLDoc& doc, const char* group = "CastConst")
{
    std::vector<CObjTriMesh*> out;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == group)
            out.push_back(dynamic_cast<CObjTriMesh*>(o));
    return out;
}

// Draws a clasp contour with the curve definition: "Define", "Freehand", clicks at the pixels,
// the right button on the last one, "Accept".
void DrawContourThrough(CCastClaspDlg& clasp, CQtViewPane* pane, const std::vector<QPoint>& clicks)
{
    QTest::mouseClick(ControlOf<QPushButton>(clasp, IDC_CAST_DEFINE), Qt::LeftButton);
    QApplication::processEvents();
    auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    ASSERT_NE(curve, nullptr) << "the curve definition took over";
    ASSERT_EQ(curve->m_nMode, 7);
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDC_PL_FREEHAND), Qt::LeftButton);
    for (const QPoint& p : clicks)
        Click(pane, p, Qt::LeftButton);
    Click(pane, clicks.back(), Qt::RightButton);
    ASSERT_NE(curve->m_pLine, nullptr);
    ASSERT_GT(curve->m_pLine->GetNumPoints(), 10) << "the contour lies on the model";
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(QnlActiveElement(), &clasp) << "the clasp dialog is back";
}

// Draws a clasp contour with clicks every 20 degrees on an arc of the degrees and the radius
// (mm) around the cusp.
void DrawClaspContour(CCastClaspDlg& clasp, CQtViewPane* pane, CQNLView& view, const CQNLPt& cusp,
                      double degrees = 240.0, float radius = 3.5f)
{
    const QPoint centre = PixelOf(view, cusp.x, cusp.y, cusp.z);
    const QPoint side = PixelOf(view, cusp.x + radius, cusp.y, cusp.z);
    const double pixels = std::hypot(side.x() - centre.x(), side.y() - centre.y());
    std::vector<QPoint> arc;
    const int clicks = static_cast<int>(std::lround(degrees / 20));
    for (int i = 0; i <= clicks; ++i) {
        const double a = degrees * std::numbers::pi / 180 * i / clicks;
        arc.emplace_back(centre.x() + static_cast<int>(std::lround(pixels * std::cos(a))),
                         centre.y() - static_cast<int>(std::lround(pixels * std::sin(a))));
    }
    DrawContourThrough(clasp, pane, arc);
}

// Whether a drag changed the line: another point count, or a point moved across the view.
bool LineMoved(const CObjPtCloud& before, const CObjPtCloud& after)
{
    if (before.GetNumPoints() != after.GetNumPoints())
        return true;
    for (size_t i = 0; i < before.m_Points.size(); ++i)
        if (before.m_Points[i].x != after.m_Points[i].x || before.m_Points[i].y != after.m_Points[i].y)
            return true;
    return false;
}

} // namespace

TEST(ConstructionInProgram, ClaspEditAndStabilizerOnARealOrder)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    const std::string lower = SharedDataPath("dental/lower_full_16k.ply");
    if (!std::filesystem::exists(upper) || !std::filesystem::exists(lower))
        GTEST_SKIP() << "shared scan folder absent";
    const std::filesystem::path folder = UseFreshSettingsWithOrders("qt-construction");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenScanMesh(run, upper, "upper_gap_16k");
    CObjTriMesh* antagonist = OpenScanMesh(run, lower, "lower_full_16k");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(antagonist, nullptr);
    model->SetName("FixedModel");
    antagonist->SetName("Antagonist");
    // The model with its teeth down, the antagonist below it with its teeth up, 0.5 mm apart.
    PutIntoOcclusion(*model, antagonist, 0.5f);
    float m[6];
    model->GetBoundingBox(m[0], m[1], m[2], m[3], m[4], m[5]);
    antagonist->SetVisible(0);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = ShowLeftView(run, EViewSide::kBelow);
    ASSERT_NE(view, nullptr);

    // ---- A clasp around a cusp of the left half --------------------------------------------
    ASSERT_TRUE(run.Choose("Clasp", "&Construction"));
    QApplication::processEvents();
    auto* clasp = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
    ASSERT_NE(clasp, nullptr);
    auto* ok = ControlOf<QPushButton>(*clasp, IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    const CQNLPt cusp1 = CuspIn(*model, m[0], m[0] + 0.4f * (m[1] - m[0]));
    DrawClaspContour(*clasp, pane, *view, cusp1);
    EXPECT_TRUE(ok->isEnabled());
    CObjTriMesh* element = clasp->m_pElement;
    ASSERT_NE(element, nullptr);
    ASSERT_GT(element->GetNumTriangles(), 500);

    // A wheel notch over the middle of the contour makes the bar there thicker.
    const CQNLPt middle = clasp->m_Contour.m_Points[clasp->m_Contour.m_Points.size() / 2];
    const QPoint over = PixelOf(*view, middle.x, middle.y, middle.z);
    MoveTo(pane, over);
    ASSERT_GE(clasp->m_nHighlight, 0) << "a curve point is highlighted under the mouse";
    const CQNLPt& smoothed = clasp->m_Smoothed.m_Points[static_cast<size_t>(clasp->m_nHighlight)];
    const CQNLPt* centre = clasp->m_Volume.m_ControlCurve.FindNearestPoint(smoothed.x, smoothed.y, smoothed.z);
    ASSERT_NE(centre, nullptr);
    const size_t centreIndex = static_cast<size_t>(centre - clasp->m_Volume.m_ControlCurve.m_Points.data());
    const float w0 = CCastVolume::WidthOf(centre->state);
    WheelInPane(pane, over, 120);
    const float w1 = CCastVolume::WidthOf(clasp->m_Volume.m_ControlCurve.m_Points[centreIndex].state);
    EXPECT_NEAR(w1 - w0, 0.05f, 1e-3);
    EXPECT_TRUE(clasp->m_bWheelChanged);

    // A control-point drag reshapes the contour and the bar follows.
    const CObjPtCloud before(clasp->m_Contour);
    ASSERT_GT(clasp->m_ControlPoints.m_ControlPoints.GetNumPoints(), 1);
    const CQNLPt control = clasp->m_ControlPoints.m_ControlPoints.m_Points[1];
    const QPoint grip = PixelOf(*view, control.x, control.y, control.z);
    MoveTo(pane, grip);
    SendMouse(pane, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        MoveTo(pane, grip + QPoint(0, 3 * step), Qt::LeftButton);
    SendMouse(pane, QEvent::MouseButtonRelease, grip + QPoint(0, 12), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(LineMoved(before, clasp->m_Contour)) << "the drag changed the contour";
    EXPECT_GT(element->GetNumTriangles(), 500);

    // The occlusion display from the Analysis menu, one Enter, and off again.
    ASSERT_TRUE(run.Choose("Occlusion Plot", "&Analysis"));
    EXPECT_TRUE(clasp->m_bOcclusionOn);
    EXPECT_EQ(run.program->GetApp()->m_nOcclusionPlot, 3);
    int measured = 0;
    for (const CQNLPt& p : element->m_Points)
        measured += p.state > 0;
    EXPECT_GT(measured, 0);
    // ENTER typed in the dialog goes to the control with the focus; it cycles the antagonist.
    QWidget* window = QnlQtDialogPeer(*clasp)->Window();
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Return);
    EXPECT_EQ(antagonist->IsVisible(), 1);
    EXPECT_EQ(QnlActiveElement(), clasp) << "Enter did not press OK";
    ASSERT_TRUE(run.Choose("Occlusion Plot", "&Analysis"));
    EXPECT_EQ(antagonist->IsVisible(), 0) << "as it was when the dialog opened";

    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    ASSERT_EQ(Elements(doc), std::vector<CObjTriMesh*>{element});
    EXPECT_EQ(element->GetName(), "Clasp");
    EXPECT_TRUE(CheckCastingMesh(element).Passes());
    EXPECT_EQ(element->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kClasp);
    EXPECT_EQ(run.program->GetApp()->m_nOcclusionPlot, 0);
    EXPECT_EQ(doc.m_Objects.FindByName("ContourLine", 0), nullptr);

    // ---- Edit Element, then Cancel: the clasp stays -----------------------------------------
    const int id = element->GetId();
    ASSERT_TRUE(run.Choose("Edit Element", "&Construction"));
    QApplication::processEvents();
    auto* edit = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
    ASSERT_NE(edit, nullptr) << "the only element reopens at once";
    EXPECT_EQ(doc.m_Objects.FindById(id), nullptr);
    QTest::mouseClick(ControlOf<QPushButton>(*edit, IDCANCEL), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(doc.m_Objects.FindById(id), element);
    EXPECT_EQ(Elements(doc), std::vector<CObjTriMesh*>{element});

    // ---- A second clasp on the right half --------------------------------------------------
    ASSERT_TRUE(run.Choose("Clasp", "&Construction"));
    QApplication::processEvents();
    clasp = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
    ASSERT_NE(clasp, nullptr);
    const CQNLPt cusp2 = CuspIn(*model, m[1] - 0.4f * (m[1] - m[0]), m[1]);
    DrawClaspContour(*clasp, pane, *view, cusp2);
    CObjTriMesh* second = clasp->m_pElement;
    QTest::mouseClick(ControlOf<QPushButton>(*clasp, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(Elements(doc).size(), 2u);
    EXPECT_TRUE(CheckCastingMesh(second).Passes());

    // ---- Edit Element of the first row, ESC in its dialog: as Cancel, nothing changed ------
    // An order just opened: nothing to save. The list keeps its rows in their order through
    // the cancelled edit, so the same row opens the same element again, and leaving the order
    // asks nothing.
    doc.m_Order.m_JobId = "131";
    doc.m_bOrderModified = false;
    const std::vector<CObjTriMesh*> order = Elements(doc);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("edit of the first row, round " + std::to_string(round + 1));
        ASSERT_TRUE(run.Choose("Edit Element", "&Construction"));
        CObjectSelectionDlg* pick = ShownSelectionDialog();
        ASSERT_NE(pick, nullptr) << "two elements: the list is offered";
        auto* rows = ControlOf<QListWidget>(*pick, IDC_SEL_LIST);
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->count(), 2);
        // Two clasps: their lines are numbered so that they can be told apart.
        EXPECT_EQ(rows->item(0)->text().toStdString(), order[0]->GetDisplayName() + " 1");
        EXPECT_EQ(rows->item(1)->text().toStdString(), order[1]->GetDisplayName() + " 2");
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->visualItemRect(rows->item(0)).center());
        QTest::mouseClick(ControlOf<QPushButton>(*pick, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        auto* edited = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
        ASSERT_NE(edited, nullptr) << "the first row's element reopened";
        EXPECT_EQ(edited->m_pEditedObject, order[0]);
        QWidget* dialog = QnlQtDialogPeer(*edited)->Window();
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr) << "ESC closed the dialog";
        EXPECT_EQ(Elements(doc), order) << "the elements keep their order";
        EXPECT_FALSE(doc.m_bOrderModified) << "nothing for Save Order to store";
        if (QnlActiveElement())
            return;
    }
    {
        CMessageBoxesFail asksNothing;
        EXPECT_TRUE(doc.AskSaveOrder()) << "leaving the order asks nothing";
    }

    // ---- A stabilizer between the two clasps -----------------------------------------------
    ASSERT_TRUE(run.Choose("Stabilizer", "&Construction"));
    QApplication::processEvents();
    auto* stabilizer = dynamic_cast<CCastAddStabilizerDlg*>(QnlActiveElement());
    ASSERT_NE(stabilizer, nullptr);
    view->Redraw();
    for (CObjTriMesh* bar : {element, second}) {
        // The bar's lowest vertex faces the viewer below.
        const CQNLPt* low = &bar->m_Points.front();
        for (const CQNLPt& p : bar->m_Points)
            if (p.z < low->z)
                low = &p;
        ShiftClick(pane, PixelOf(*view, low->x, low->y, low->z));
        QApplication::processEvents();
    }
    ASSERT_EQ(stabilizer->m_Picked.GetNumPoints(), 2) << "both picks landed on the clasps";
    ASSERT_NE(stabilizer->m_pElement, nullptr);
    CObjTriMesh* bar = stabilizer->m_pElement;
    QTest::mouseClick(ControlOf<QPushButton>(*stabilizer, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    ASSERT_EQ(Elements(doc).size(), 3u);
    EXPECT_EQ(bar->GetGroupName(), "CastConst");
    float radius = 0;
    EXPECT_EQ(bar->m_ConstructionRecord.GetStabilizer(&radius, nullptr), 0);
    EXPECT_FLOAT_EQ(radius, 1.25f);
    EXPECT_TRUE(Elements(doc, "CastConstIP").empty());
}

// Every control point drawn on the line of a clasp, a lower bar and a connector (its ends and
// those between), seen from a view where the model does not hide it, is caught by a drag that
// starts on it, 1 pixel off its centre, and the line then runs through the point where the
// pointer let go over the model beside the line.
TEST(ConstructionInProgram, EveryDrawnControlPointFollowsTheDrag)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettingsWithOrders("qt-control-points");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenFixedModel(run, upper, "upper_gap_16k");
    ASSERT_NE(model, nullptr);
    float m[6];
    model->GetBoundingBox(m[0], m[1], m[2], m[3], m[4], m[5]);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = LeftPaneView(run);
    ASSERT_NE(view, nullptr);
    // The nearest pixel distance of the contour to the window point.
    auto reach = [view](const CObjPtCloud& contour, QPoint at) {
        double best = 1e9;
        for (const CQNLPt& p : contour.m_Points) {
            const QPoint q = PixelOf(*view, p);
            best = std::min(best, std::hypot(double(q.x() - at.x()), double(q.y() - at.y())));
        }
        return best;
    };
    // All three drawn around the same cusp of the left part, one after the other (each
    // cancelled).
    const CQNLPt cusp = CuspIn(*model, m[0], m[0] + 0.4f * (m[1] - m[0]));
    for (const char* entry : {"Clasp", "Lower Base", "Connector"}) {
        SCOPED_TRACE(entry);
        ShowScene(doc, *view, EViewSide::kBelow);
        ASSERT_TRUE(run.Choose(entry, "&Construction"));
        QApplication::processEvents();
        auto* dlg = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
        ASSERT_NE(dlg, nullptr);
        DrawClaspContour(*dlg, pane, *view, cusp);
        if (::testing::Test::HasFatalFailure())
            return;
        const size_t count = dlg->m_ControlPoints.m_ControlPoints.m_Points.size();
        ASSERT_GE(count, 3u) << "end points and points between are drawn; the line has " << dlg->m_Contour.GetNumPoints() << " points";
        // Every control point of the list as it is at each drag, first end to last end.
        for (size_t k = 0; k < dlg->m_ControlPoints.m_ControlPoints.m_Points.size(); ++k) {
            const std::vector<CQNLPt>& points = dlg->m_ControlPoints.m_ControlPoints.m_Points;
            SCOPED_TRACE("control point " + std::to_string(k + 1) + " of " + std::to_string(points.size()));
            const CQNLPt control = points[k];
            // Seen from one of the six views (the model hides some of a line that runs over a
            // cusp's sides from below): the surface under its pixel is the point's own (within
            // a millimetre, a pixel's depth on a wall seen at a grazing angle).
            bool seen = false;
            for (void (COpenGLFunc::*side)() : {&COpenGLFunc::SetBottomView, &COpenGLFunc::SetLeftView, &COpenGLFunc::SetRightView,
                                                &COpenGLFunc::SetFrontView, &COpenGLFunc::SetBackView, &COpenGLFunc::SetTopView}) {
                (view->m_OpenGLFunc.*side)();
                view->Redraw();
                QApplication::processEvents();
                const QPoint at = PixelOf(*view, control);
                float tolerance2 = 0, hit[3];
                if (dlg->m_ControlPoints.PickSurface(at.x(), at.y(), tolerance2, hit) &&
                    std::hypot(hit[0] - control.x, hit[1] - control.y, hit[2] - control.z) < 1.0f) {
                    seen = true;
                    break;
                }
            }
            ASSERT_TRUE(seen) << "the control point is seen from one of the six views";
            const QPoint grip = PixelOf(*view, control) + QPoint(1, 1);
            MoveTo(pane, grip);
            EXPECT_EQ(dlg->m_ControlPoints.m_nHighlight, control.state) << "the point under the pointer is taken";
            // Across the line (perpendicular to the neighbours' direction on the screen), to
            // the side where the pointer lets go over the model's surface seen from the view
            // next to the point (not over an edge onto a surface far behind it, which the
            // editor refuses as a jump in depth), as a user would aim.
            const CObjPtCloud& line = dlg->m_Contour;
            const size_t at = static_cast<size_t>(std::max(control.state, 0));
            // The direction from line points a few places off, as neighbours at an end can
            // share a pixel.
            const QPoint a = PixelOf(*view, line.m_Points[at > 3 ? at - 3 : 0]);
            const QPoint b = PixelOf(*view, line.m_Points[std::min(at + 3, line.m_Points.size() - 1)]);
            const bool flat = a == b;
            const double dx = flat ? 1.0 : b.x() - a.x(), dy = flat ? 0.0 : b.y() - a.y(), length = std::hypot(dx, dy);
            // The nearest such target, 8 to 16 pixels off, straight across or slanted by 45
            // degrees along the line.
            std::optional<QPoint> target;
            for (const double distance : {8.0, 12.0, 16.0})
                for (const double slant : {0.0, 1.0, -1.0})
                    for (const int side : {1, -1}) {
                        const double ux = -dy / length * side + slant * dx / length, uy = dx / length * side + slant * dy / length;
                        const double scale = distance / std::hypot(ux, uy);
                        const QPoint step(static_cast<int>(std::lround(ux * scale)), static_cast<int>(std::lround(uy * scale)));
                        float tolerance2 = 0, hit[3];
                        if (!target && dlg->m_ControlPoints.PickSurface(grip.x() + step.x(), grip.y() + step.y(), tolerance2, hit) &&
                            std::hypot(hit[0] - control.x, hit[1] - control.y, hit[2] - control.z) < 3.0f)
                            target = grip + step;
                    }
            float tolerance2 = 0, hit[3];
            ASSERT_TRUE(target.has_value()) << "the model is seen beside the line; on the point itself: "
                                            << dlg->m_ControlPoints.PickSurface(grip.x(), grip.y(), tolerance2, hit);
            const QPoint release = *target;
            const CObjPtCloud before(line);
            SendMouse(pane, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
            for (int step = 1; step <= 4; ++step)
                MoveTo(pane, grip + (release - grip) * step / 4, Qt::LeftButton);
            SendMouse(pane, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
            EXPECT_TRUE(LineMoved(before, dlg->m_Contour)) << "the drag moved the line";
            EXPECT_LE(reach(dlg->m_Contour, release), 6.0) << "the line follows the pointer";
        }
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDCANCEL), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(QnlActiveElement(), nullptr);
    }
}

// A clasp drawn on a real scan as the other program tests draw one, round the top of a molar
// (here the first molar of upper_ios_100k found by its labels): the scan's surface folds over
// itself there, and the bar cut against it comes out of the subtraction with crossing triangles
// and edges shared by more than two triangles: it cannot be cast. OK refuses it: the message
// says "Finalizing failed!", the faults, the cause and what to change, the dialog stays open,
// and the document and its undo step are as they were. Cancel, and the line drawn again
// elsewhere in a new Clasp, as the arm is drawn (round the buccal side at the height of contour,
// seen from that side), is taken.
TEST(ConstructionInProgram, AnUnsoundClaspIsRefusedAndTheLineDrawnAgainIsTaken)
{
    const std::string file = "upper_ios_100k.ply";
    JawTeeth jaw;
    QNL_LOAD_SHARED_SCANS(FindJawTeeth(file, jaw), "dental/" + file);
    UseFreshSettingsWithOrders("qt-unsound-clasp");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenFixedModel(run, SharedDataPath("dental/" + file), "upper_ios_100k");
    ASSERT_NE(model, nullptr);
    // Base down, teeth up, as the teeth were found; seen from above.
    ASSERT_TRUE(TurnBaseDown(*model));
    ASSERT_EQ(model->m_Points.size(), jaw.model.m_Points.size());
    ASSERT_EQ(model->m_Points[100].z, jaw.model.m_Points[100].z) << "the program reads the scan as the teeth were found";
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = TopViewOnModel(run, *model);
    ASSERT_NE(view, nullptr);
    // The molar's highest point.
    const CObjTriMesh& crown = jaw.chain[static_cast<size_t>(jaw.molar)].crown;
    const CQNLPt* top = &crown.m_Points.front();
    for (const CQNLPt& p : crown.m_Points)
        if (p.z > top->z)
            top = &p;

    ASSERT_TRUE(run.Choose("Clasp", "&Construction"));
    QApplication::processEvents();
    auto* clasp = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
    ASSERT_NE(clasp, nullptr);
    DrawClaspContour(*clasp, pane, *view, *top, 240.0, 3.0f);
    CObjTriMesh* element = clasp->m_pElement;
    ASSERT_NE(element, nullptr);
    ASSERT_GT(element->GetNumTriangles(), 500);
    const std::vector<std::string> before = DocumentContents(doc);
    std::string step;
    ASSERT_EQ(doc.m_Undo.GetMenuName(step), 1);
    const unsigned serial = doc.m_Undo.GetStepSerial();
    const std::vector<unsigned> created = doc.m_Undo.GetCreatedIds();

    std::string told;
    bool shown = false;
    AcceptNextMessageBox(told, shown);
    QTest::mouseClick(ControlOf<QPushButton>(*clasp, IDOK), Qt::LeftButton);
    WaitFor(shown);
    ASSERT_TRUE(shown) << "OK said nothing; the bar was put in as built: "
                       << (element->GetGroupName() == "CastConst" ? "yes" : "no");
    EXPECT_EQ(told.rfind("Finalizing failed!\nThe Clasp swept along the line is not sound once the model is subtracted (", 0),
              0u)
        << told;
    EXPECT_TRUE(told.find("crossing triangles") != std::string::npos ||
                told.find("edges shared by more than two triangles") != std::string::npos ||
                told.find("open edges") != std::string::npos)
        << "the faults are counted: " << told;
    EXPECT_NE(told.find("cannot be cast: "), std::string::npos) << told;
    EXPECT_NE(told.find("draw the line again"), std::string::npos) << "what to change: " << told;
    EXPECT_EQ(QnlActiveElement(), clasp) << "the dialog stays open";
    EXPECT_TRUE(QnlQtDialogPeer(*clasp)->Window()->isVisible());
    EXPECT_EQ(DocumentContents(doc), before) << "the document is as it was before OK";
    std::string stepAfter;
    EXPECT_EQ(doc.m_Undo.GetMenuName(stepAfter), 1);
    EXPECT_EQ(stepAfter, step);
    EXPECT_EQ(doc.m_Undo.GetStepSerial(), serial);
    EXPECT_EQ(doc.m_Undo.GetCreatedIds(), created) << "the undo step is as it was";
    EXPECT_TRUE(Elements(doc).empty()) << "no clasp was put in";

    // Cancel; drawn again as the arm round the buccal side, seen from that side; OK takes it.
    QTest::mouseClick(ControlOf<QPushButton>(*clasp, IDCANCEL), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(QnlActiveElement(), nullptr);
    EXPECT_TRUE(Elements(doc, "CastConstIP").empty()) << "Cancel took the preview away";
    ASSERT_TRUE(run.Choose("Clasp", "&Construction"));
    QApplication::processEvents();
    clasp = dynamic_cast<CCastClaspDlg*>(QnlActiveElement());
    ASSERT_NE(clasp, nullptr);
    const CObjPtCloud arm = ClaspArmRoundTooth(jaw, static_cast<size_t>(jaw.molar));
    ASSERT_GT(arm.GetNumPoints(), 20);
    const std::array<float, 2> buccal = OutOfArch(jaw, static_cast<size_t>(jaw.molar));
    const float up[3] = {0, 0, 1}, towards[3] = {buccal[0], buccal[1], 0}, right[3] = {-buccal[1], buccal[0], 0};
    view->m_OpenGLFunc.SetAxes(right, up, towards);
    view->Redraw();
    QApplication::processEvents();
    std::vector<QPoint> clicks;
    for (size_t i = 0; i < arm.m_Points.size(); i += 4)
        clicks.push_back(PixelOf(*view, arm.m_Points[i]));
    clicks.push_back(PixelOf(*view, arm.m_Points.back()));
    DrawContourThrough(*clasp, pane, clicks);
    element = clasp->m_pElement;
    {
        CMessageBoxesFail takenWithoutAWord;
        QTest::mouseClick(ControlOf<QPushButton>(*clasp, IDOK), Qt::LeftButton);
        QApplication::processEvents();
    }
    EXPECT_EQ(QnlActiveElement(), nullptr);
    ASSERT_EQ(Elements(doc), std::vector<CObjTriMesh*>{element});
    EXPECT_EQ(element->GetName(), "Clasp");
    EXPECT_TRUE(CheckCastingMesh(element).Passes());
    EXPECT_TRUE(Elements(doc, "CastConstIP").empty());
}
