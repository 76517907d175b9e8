// "Occlusion Plot" in the real program with its Qt windows on real scans: the working model,
// the antagonist and a finished construction element are in the document; Analysis >
// Occlusion Plot opens the plot (the scene is hidden behind the coloured mesh), ENTER shows the
// antagonist transparent, the cursor over the model shows the value under it, and the entry
// again closes the plot and gives the scene back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/analysis/CCastOcclusionPlotDlg.h"
#include "casting/analysis/CCastValueMeshTool.h"
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/qt/ViewCamera.h"
#include "tests/support/ScanElements.h"
#include "tests/support/TestSupport.h"

namespace {

// The scans of both jaws, the upper opened as the model (named modelName) and the lower as
// "Antagonist"; false when a scan does not open.
bool OpenModelAndAntagonist(CProgramRun& run, const char* modelName, CObjTriMesh*& model, CObjTriMesh*& antagonist)
{
    model = OpenScanMesh(run, SharedDataPath("dental/upper_ios_100k.stl"), "upper_ios_100k");
    antagonist = OpenScanMesh(run, SharedDataPath("dental/lower_full_16k.stl"), "lower_full_16k");
    if (!model || !antagonist)
        return false;
    model->SetName(modelName);
    antagonist->SetName("Antagonist");
    return true;
}

// A finished element in the document: a copy of the model lifted by the height (mm), "Clasp" of
// group "CastConst".
CObjTriMesh* AddLiftedClasp(CProgramRun& run, const CObjTriMesh& model, float lift)
{
    auto* element = new CObjTriMesh(model);
    for (CQNLPt& p : element->m_Points)
        p.z += lift;
    element->CalcBoundingBox();
    element->SetName("Clasp");
    element->SetGroupName("CastConst");
    run.Doc().AddObject(nullptr, element, 0);
    return element;
}

} // namespace

TEST(OcclusionPlotInProgram, OpenEnterTheLabelAndClose)
{
    const std::string upper = SharedDataPath("dental/upper_ios_100k.stl");
    const std::string lower = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(upper) || !std::filesystem::exists(lower))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettings("qt-occlusion-plot");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh *model = nullptr, *antagonist = nullptr;
    ASSERT_TRUE(OpenModelAndAntagonist(run, "WorkModel", model, antagonist));
    antagonist->SetDisplayMode(CQNLObject::kGouraud);
    const float transparency = antagonist->m_fTransparency;
    CObjTriMesh* element = AddLiftedClasp(run, *model, 0.1f);
    run.Doc().UpdateAllViews(1);
    QApplication::processEvents();

    ASSERT_TRUE(run.Choose("Occlusion Plot", "&Analysis")) << "the entry is enabled";
    QApplication::processEvents();
    auto* plot = dynamic_cast<CCastOcclusionPlotDlg*>(QnlActiveElement());
    ASSERT_NE(plot, nullptr) << "the entry opened the plot";
    EXPECT_EQ(QnlGetApp()->m_nOcclusionPlot, 1);
    EXPECT_EQ(plot->m_Mesh.GetNumPoints(), 2 * model->GetNumPoints());
    for (CQNLObject* o : std::vector<CQNLObject*>{model, element, antagonist})
        EXPECT_EQ(o->IsVisible(), 0) << o->GetName();

    CQtViewPane* pane = run.window->Pane(kLeftPane);
    QTest::keyClick(pane, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(antagonist->IsVisible(), 1);
    EXPECT_EQ(antagonist->GetDisplayMode(), CQNLObject::kTransparent);
    EXPECT_FLOAT_EQ(antagonist->m_fTransparency, 0.75f);

    // The cursor over the coloured mesh: the label names the value under it.
    const std::vector<QPoint> onModel = ModelPixels(pane);
    ASSERT_FALSE(onModel.empty()) << "the plot covers the view";
    const qreal ratio = pane->devicePixelRatioF();
    const QPoint device = onModel[onModel.size() / 2];
    const QPointF at(device.x() / ratio, device.y() / ratio);
    QMouseEvent move(QEvent::MouseMove, at, pane->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pane, &move);
    QApplication::processEvents();
    EXPECT_TRUE(std::regex_match(plot->m_Label, std::regex("[0-9]+\\.[0-9]{3}"))) << plot->m_Label;

    ASSERT_TRUE(run.Choose("Occlusion Plot", "&Analysis")) << "the entry closes the plot";
    QApplication::processEvents();
    EXPECT_EQ(QnlGetApp()->m_nOcclusionPlot, 0);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    for (CQNLObject* o : std::vector<CQNLObject*>{model, element, antagonist})
        EXPECT_EQ(o->IsVisible(), 1) << o->GetName();
    EXPECT_EQ(antagonist->GetDisplayMode(), CQNLObject::kGouraud);
    EXPECT_FLOAT_EQ(antagonist->m_fTransparency, transparency);
}

namespace {

// How an object is shown: visibility, display mode, transparency, colour, palette index and
// colour mode, the vertex-colour switch with the sum of the vertex colours, and the
// display-flags byte.
std::string DisplayOf(const CQNLObject* o)
{
    long long colours = 0;
    if (auto* mesh = dynamic_cast<const CObjTriMesh*>(o))
        for (const CQNLPt& p : mesh->m_Points)
            colours += p.colour;
    char line[256];
    std::snprintf(line, sizeof line, "%s: visible %d, mode %d, transparency %g, colour %06X/%d/%d, vertex colours %d/%lld, "
                  "flags %d",
                  o->GetName().c_str(), o->IsVisible(), o->GetDisplayMode(), o->m_fTransparency, o->GetColor(),
                  o->GetColorIndex(), o->m_nColorMode, o->m_bVertexColors ? 1 : 0, colours, o->m_DisplayFlags);
    return line;
}

std::vector<std::string> DisplayOfAll(CProgramRun& run)
{
    std::vector<std::string> out;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        out.push_back(DisplayOf(o));
    return out;
}

// The left view fitted to the scene and grabbed.
QImage FittedView(CProgramRun& run)
{
    run.Doc().UpdateAllViews(0);
    QApplication::processEvents();
    return run.window->Pane(kLeftPane)->grabFramebuffer();
}

} // namespace

// Material Thickness and Occlusion Plot on a finished casting lying on a real scan, each closed
// with ESC and with its menu entry again: every object is shown as before (colours and display
// flags) and the view draws the scene as before, pixel for pixel (the model's grey untinted by
// the tools' colours).
TEST(OcclusionPlotInProgram, AnalysisToolsLeaveEveryObjectAndTheViewAsTheyWere)
{
    const std::string upper = SharedDataPath("dental/upper_ios_100k.stl");
    const std::string lower = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(upper) || !std::filesystem::exists(lower))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettings("qt-analysis-tint");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh *model = nullptr, *antagonist = nullptr;
    ASSERT_TRUE(OpenModelAndAntagonist(run, "FixedModel", model, antagonist));
    antagonist->SetVisible(0);
    // The finished casting: a plate of 4 mm radius, 1 mm thick, on the scan around its middle
    // vertex.
    const CQNLPt& middle = model->m_Points[model->m_Points.size() / 2];
    const float centre[3] = {middle.x, middle.y, middle.z};
    auto* casting = new CObjTriMesh;
    ASSERT_EQ(MakeScanElement(*model, centre, centre, 4.0f, 1.0f, 0.2f, *casting), 0);
    casting->SetName("FinalConstruction");
    casting->SetGroupName("CastConst");
    run.Doc().AddObject(nullptr, casting, 0);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    const std::vector<std::string> shown = DisplayOfAll(run);
    const QImage before = FittedView(run);
    ASSERT_FALSE(ModelPixels(pane).empty()) << "the scene is drawn";

    struct Case {
        const char* entry;
        bool esc;
    };
    for (const Case& c : {Case{"Material Thickness", true}, Case{"Material Thickness", false},
                          Case{"Occlusion Plot", true}, Case{"Occlusion Plot", false}}) {
        SCOPED_TRACE(std::string(c.entry) + (c.esc ? ", closed with ESC" : ", closed by its entry"));
        ASSERT_TRUE(run.Choose(c.entry, "&Analysis"));
        QApplication::processEvents();
        ASSERT_NE(QnlActiveElement(), nullptr) << "the tool is open";
        // The coloured mesh is drawn (and the cursor's value shown) before the tool closes.
        const std::vector<QPoint> coloured = ModelPixels(pane);
        ASSERT_FALSE(coloured.empty());
        MoveTo(pane, coloured[coloured.size() / 2]);
        if (c.esc)
            QTest::keyClick(pane, Qt::Key_Escape);
        else
            ASSERT_TRUE(run.Choose(c.entry, "&Analysis"));
        QApplication::processEvents();
        ASSERT_EQ(QnlActiveElement(), nullptr) << "the tool closed";
        EXPECT_EQ(DisplayOfAll(run), shown);
        const QImage after = FittedView(run);
        ASSERT_EQ(after.size(), before.size());
        int differing = 0;
        QPoint first;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y) && differing++ == 0)
                    first = QPoint(x, y);
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << ": "
                                << QColor(before.pixel(first)).name().toStdString() << " before, "
                                << QColor(after.pixel(first)).name().toStdString() << " after";
    }
}

// The camera the user had set (seen from below, zoomed in) comes back when ESC closes the
// first Occlusion Plot or Material Thickness of the order, which fitted the view to its
// coloured mesh; ENTER and the label under the cursor do not move it meanwhile.
TEST(OcclusionPlotInProgram, EscLeavesTheCameraAsItWasBeforeTheFirstPlotOrThickness)
{
    const std::string upper = SharedDataPath("dental/upper_ios_100k.stl");
    const std::string lower = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(upper) || !std::filesystem::exists(lower))
        GTEST_SKIP() << "shared scan folder absent";
    for (const char* entry : {"Occlusion Plot", "Material Thickness"}) {
        SCOPED_TRACE(entry);
        UseFreshSettings("qt-analysis-camera");
        CProgramRun run;
        ASSERT_TRUE(run.started);
        CObjTriMesh *model = nullptr, *antagonist = nullptr;
        ASSERT_TRUE(OpenModelAndAntagonist(run, "FixedModel", model, antagonist));
        AddLiftedClasp(run, *model, 0.5f);
        CQtViewPane* pane = run.window->Pane(kLeftPane);
        CQNLView* view = LeftPaneView(run);
        ASSERT_NE(view, nullptr);
        view->m_OpenGLFunc.SetBottomView();
        view->m_OpenGLFunc.SetZoom(2.5f, true);
        view->Redraw();
        QApplication::processEvents();
        const CCameraNumbers before = CameraOf(*view);

        ASSERT_TRUE(run.Choose(entry, "&Analysis"));
        QApplication::processEvents();
        ASSERT_NE(dynamic_cast<CCastValueMeshTool*>(QnlActiveElement()), nullptr) << "the tool opened";
        const CCameraNumbers opened = CameraOf(*view);
        EXPECT_NE(opened, before) << "opening fits the view to the coloured mesh";
        QTest::keyClick(pane, Qt::Key_Return);
        MoveTo(pane, QPoint(pane->width() / 2, pane->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(CameraOf(*view), opened) << "ENTER and the label leave the camera alone";
        QTest::keyClick(pane, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_EQ(QnlActiveElement(), nullptr) << "ESC closed the tool";
        EXPECT_EQ(CameraOf(*view), before) << "the camera is as it was";
    }
}
