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
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"

TEST(OcclusionPlotInProgram, OpenEnterTheLabelAndClose)
{
    const std::string upper = SharedDataPath("dental/upper_ios_100k.stl");
    const std::string lower = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(upper) || !std::filesystem::exists(lower))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettings("qt-occlusion-plot");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* model = OpenScanMesh(run, upper, "upper_ios_100k");
    ASSERT_NE(model, nullptr);
    model->SetName("WorkModel");
    CObjTriMesh* antagonist = OpenScanMesh(run, lower, "lower_full_16k");
    ASSERT_NE(antagonist, nullptr);
    antagonist->SetName("Antagonist");
    antagonist->SetDisplayMode(CQNLObject::kGouraud);
    const float transparency = antagonist->m_fTransparency;
    // A finished element: a copy of the model lifted by 0.1 mm.
    auto* element = new CObjTriMesh(*model);
    for (CQNLPt& p : element->m_Points)
        p.z += 0.1f;
    element->CalcBoundingBox();
    element->SetName("Clasp");
    element->SetGroupName("CastConst");
    run.Doc().AddObject(nullptr, element, 0);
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
