// Connector (Crowns) in the real program between the crowns a technician builds: on a real jaw
// scan, the Telescopic Crown wizard's anatomic road with all its defaults and the program's own
// library archive builds crowns on a molar and its neighbouring premolar (found by the scan's
// tooth labels, or by its shape on the full arch without them), their margin lines at the gum
// line or 0.5 mm outside it. Seen level from the lingual side, then from the buccal side, the
// technician picks each crown at mid-height next to the other crown:
// - from the lingual side with a typed area of 12 mm², far more than a premolar's side holds:
//   the picks are refused with the reason and the largest section that fits near them, asked
//   as a question whose No keeps the refusal (OK disabled, no connector, the section and the
//   place it misses drawn in the view); a drag of a pick point tries again and is refused
//   again; the area typed back to 2.00 builds the connector;
// - from the buccal side, both picks on the molar first: refused, and a new SHIFT + click on
//   the premolar builds the connector.
// Each connector has at least the typed area, OK finishes it closed and sound, and Merge
// Elements joins the crowns and both connectors into one closed part.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/document/CQNLDocCommandSupport.h"
#include "app/program/CQNLApp.h"
#include "casting/archive/CCastIO.h"
#include "casting/commands/construction/CCastConnectorDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/StrFormat.h"
#include "tests/casting/CrownSidePicks.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/TelCrownWizardRun.h"
#include "tests/qt/WorkflowCommands.h"

namespace {

constexpr float kPi = 3.1415927f;

struct CCrownPairCase {
    const char* scan;
    float outside; // the margin line this far outside the gum line (mm)
};

// The camera looks level at the middle of the pair from the side (the unit direction towards
// the viewer), the jaw's teeth up, 25 mm of the scene in the view's height: as the technician
// turns the view to look at the two crowns from the lingual or the buccal side.
void LookFrom(CQNLView& view, const float* side, const CCrownPair& pair)
{
    const float up[3] = {0, 0, 1}, towards[3] = {side[0], side[1], 0};
    const float right[3] = {-side[1], side[0], 0};
    float middle[3];
    for (int k = 0; k < 3; ++k)
        middle[k] = (pair.centre[0][k] + pair.centre[1][k]) / 2;
    view.MakeCurrent();
    view.m_OpenGLFunc.SetAxes(right, up, towards);
    view.m_OpenGLFunc.SetCenterAndRotationPoint(middle, middle, 25.0f);
    view.Redraw();
    QApplication::processEvents();
}

// The tool opened by its tool-bar button.
CCastConnectorDlg* OpenConnector(CProgramRun& run)
{
    EXPECT_TRUE(run.ClickToolButton("Connector (Crowns)"));
    QApplication::processEvents();
    return dynamic_cast<CCastConnectorDlg*>(QnlActiveElement());
}

// The area typed into "Min. Area:" and the field left (its focus lost).
void TypeArea(CCastConnectorDlg& dlg, const char* area)
{
    TypeInto(dlg, IDC_CONNECTOR_AREA, area);
    auto* edit = ControlOf<QLineEdit>(dlg, IDC_CONNECTOR_AREA);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    edit->clearFocus();
    QApplication::processEvents();
}

// The next message box answered with the button; its text kept.
void Answer(std::string& text, QMessageBox::StandardButton button)
{
    WhenModalShown([&text, button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text().toStdString();
        ASSERT_NE(box->button(button), nullptr) << text;
        box->button(button)->click();
    });
}

// The refused connector: no tube, OK and "Adjust" disabled, the reason in the hint.
void ExpectRefused(CProgramRun& run, CCastConnectorDlg& dlg)
{
    EXPECT_FALSE(dlg.m_bValid);
    EXPECT_FALSE(ControlOf<QPushButton>(dlg, IDOK)->isEnabled()) << "OK stays disabled";
    EXPECT_FALSE(ControlOf<QPushButton>(dlg, IDC_CONNECTOR_ADJUST)->isEnabled());
    ASSERT_NE(dlg.m_pElement, nullptr);
    EXPECT_EQ(dlg.m_pElement->GetNumTriangles(), 0) << "no connector";
    EXPECT_EQ(run.window->GetStatusText(1).rfind("No connector: ", 0), 0u) << run.window->GetStatusText(1);
}

// Red pixels (the points where the section misses the crown) in the view.
int RedPixels(CQtViewPane* pane)
{
    const QImage image = pane->grabFramebuffer();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 40 && c.blue() < 40 ? 1 : 0;
        }
    return red;
}

// The connector stands with at least the area, and OK finishes it closed and sound.
void ExpectFinished(CCastConnectorDlg& dlg, float area)
{
    ASSERT_TRUE(dlg.m_bValid);
    const CCastConnector& c = dlg.m_Connector;
    EXPECT_GE(kPi * c.m_fRadiusX * c.m_fRadiusY, area - 0.005f) << "at least the typed area";
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CONNECTOR_AREA), StrFormat("%.2f", area));
    CObjTriMesh* bar = dlg.m_pElement;
    const CMessageBoxesFail noMessage;
    QTest::mouseClick(ControlOf<QPushButton>(dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(QnlActiveElement(), nullptr) << "OK finished the connector";
    EXPECT_EQ(bar->GetGroupName(), "CastConst");
    EXPECT_EQ(bar->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kConnector);
    const CCastMeshCheckResult checks = CheckCastingMesh(bar);
    EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", multi " << checks.multiNeighbourEdges
                                 << ", intersections " << checks.selfIntersections;
}

class ConnectorCrownsWorkflowInProgram : public ::testing::TestWithParam<CCrownPairCase> {};

} // namespace

TEST_P(ConnectorCrownsWorkflowInProgram, WizardCrownsOnAMolarAndItsPremolarJoinedFromBothSides)
{
    const CCrownPairCase& param = GetParam();
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent";
    JawTeeth jaw;
    std::string reason;
    ASSERT_TRUE(FindScanMolarAndNeighbour(param.scan, jaw, reason)) << reason;
    const WizardTeeth teeth = MolarAndPremolarOf(jaw);
    UseFreshSettings("qt-connector-crowns", 0);
    // The order folder the finished elements are autosaved into.
    QnlProfile().WriteProfileString("Settings", "ArchivePath", TestTempDir("qt-connector-crowns-orders").string());
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(std::filesystem::exists(CCastIO::LibraryArchivePath())) << "the program's own library archive";
    AddModel(run, jaw);
    CObjTriMesh* model = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("FixedModel"));
    ASSERT_NE(model, nullptr);

    // The crowns on the premolar's molar neighbour and on the premolar.
    CCrownPair pair;
    for (const int i : {0, 1}) {
        const int which = i == 0 ? teeth.molar : teeth.premolar;
        const JawTooth& tooth = jaw.chain[static_cast<size_t>(which)];
        SCOPED_TRACE(i == 0 ? "molar" : "premolar");
        pair.crown[i] = BuildWizardCrown(run, jaw, which, i == 0, MarginOutside(*model, tooth, param.outside));
        ASSERT_NE(pair.crown[i], nullptr);
        for (int k = 0; k < 3; ++k)
            pair.centre[i][k] = tooth.centre[k];
    }
    ASSERT_NE(pair.crown[0], pair.crown[1]);
    SetLingual(pair, jaw.middle);
    run.program->GetApp()->m_nStoreDimensions = 0;
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);

    {
        SCOPED_TRACE("from the lingual side");
        LookFrom(*view, pair.lingual, pair);
        std::array<float, 3> at[2];
        ASSERT_TRUE(SidePick(pair, 0, pair.lingual, at[0]) && SidePick(pair, 1, pair.lingual, at[1]));
        CCastConnectorDlg* dlg = OpenConnector(run);
        ASSERT_NE(dlg, nullptr);
        TypeArea(*dlg, "12");
        ASSERT_NEAR(kPi * dlg->m_Connector.m_fRadiusX * dlg->m_Connector.m_fRadiusY, 12.0f, 0.01f);
        const int redBefore = RedPixels(pane);
        std::string question;
        Answer(question, QMessageBox::No);
        for (const auto& p : at)
            ShiftClick(pane, PixelOf(*view, p.data()));
        QApplication::processEvents();
        ASSERT_EQ(dlg->m_Connector.m_Picked.GetNumPoints(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(dlg->m_Connector.m_Picked.m_Points[static_cast<size_t>(i)].state, i) << "pick " << i << " on its crown";
        EXPECT_EQ(question.rfind("No connector: ", 0), 0u) << question;
        EXPECT_NE(question.find("The largest section that fits near the picks has "), std::string::npos) << question;
        EXPECT_NE(question.find("Take the smaller section?"), std::string::npos) << question;
        ASSERT_NO_FATAL_FAILURE(ExpectRefused(run, *dlg));
        EXPECT_NEAR(kPi * dlg->m_Connector.m_fRadiusX * dlg->m_Connector.m_fRadiusY, 12.0f, 0.01f) << "No keeps the typed area";
        // The section and the place of the crown it misses are drawn.
        EXPECT_EQ(dlg->m_Connector.m_FailedSection.GetNumPoints(), CCastConnector::kSectionPoints);
        EXPECT_GT(dlg->m_Connector.m_Missed.GetNumPoints(), 0);
        view->Redraw();
        QApplication::processEvents();
        EXPECT_GT(RedPixels(pane), redBefore + 10) << "the points the section misses show red";

        // A drag of the second pick tries again: refused again at that size.
        question.clear();
        Answer(question, QMessageBox::No);
        const QPoint from = PixelOf(*view, dlg->m_Connector.m_Picked.m_Points[1]);
        DragInPane(pane, from, from + QPoint(0, -8), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(question.rfind("No connector: ", 0), 0u) << "the drag was tried: " << question;
        ASSERT_NO_FATAL_FAILURE(ExpectRefused(run, *dlg));

        // The area typed back to 2.00 tries again and builds.
        {
            const CMessageBoxesFail noMessage;
            TypeArea(*dlg, "2.00");
        }
        ASSERT_NO_FATAL_FAILURE(ExpectFinished(*dlg, 2.0f));
    }
    {
        SCOPED_TRACE("from the buccal side");
        const float buccal[3] = {-pair.lingual[0], -pair.lingual[1], 0};
        LookFrom(*view, buccal, pair);
        std::array<float, 3> at[2];
        ASSERT_TRUE(SidePick(pair, 0, buccal, at[0]) && SidePick(pair, 1, buccal, at[1]));
        CCastConnectorDlg* dlg = OpenConnector(run);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_CONNECTOR_AREA), "2.00");
        std::string refusal;
        Answer(refusal, QMessageBox::Ok);
        // Both picks on the molar: refused.
        const QPoint molar = PixelOf(*view, at[0].data());
        ShiftClick(pane, molar);
        ShiftClick(pane, molar + QPoint(0, -10));
        QApplication::processEvents();
        EXPECT_EQ(refusal.rfind("No connector: both points lie on the same crown.", 0), 0u) << refusal;
        ASSERT_NO_FATAL_FAILURE(ExpectRefused(run, *dlg));
        // A new pick on the premolar tries again and builds.
        {
            const CMessageBoxesFail noMessage;
            ShiftClick(pane, PixelOf(*view, at[1].data()));
            QApplication::processEvents();
        }
        ASSERT_NO_FATAL_FAILURE(ExpectFinished(*dlg, 2.0f));
    }

    // Merge Elements joins the two crowns and the two connectors into one closed part.
    {
        const CMessageBoxesFail noMessage;
        ASSERT_TRUE(run.Choose("Merge Elements", "F&inishing"));
        QApplication::processEvents();
    }
    auto* merged = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
    ASSERT_NE(merged, nullptr);
    const CCastMeshCheckResult checks = CheckCastingMesh(merged);
    EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", multi " << checks.multiNeighbourEdges
                                 << ", intersections " << checks.selfIntersections;
    CObjTriMesh copy(*merged);
    std::vector<CObjTriMesh*> parts;
    CQNLMeshFunc().SplitIntoParts(&copy, parts);
    EXPECT_EQ(parts.size(), 1u) << "one closed part";
    for (CObjTriMesh* part : parts)
        delete part;
}

// The jaw scans with their margin lines at the gum line and 0.5 mm outside it; on the full arch
// without labels the first molar and the second premolar in front of it. On upper_ios_100k with
// the wider margin line the cut of the lingual connector against the model runs through a flaw
// of the scan (an edge of three triangles) and is repaired before it is finished; on
// upper_16k_b with it the premolar's outer surface is made anew over the minimum wall (with the
// 0.03 mm transitional spacing of the program's first start its union with the wall fails).
INSTANTIATE_TEST_SUITE_P(Scans, ConnectorCrownsWorkflowInProgram,
                         ::testing::Values(CCrownPairCase{"upper_gap_16k.ply", 0.0f},
                                           CCrownPairCase{"upper_gap_16k.ply", 0.5f},
                                           CCrownPairCase{"lower_full_16k.ply", 0.0f},
                                           CCrownPairCase{"lower_full_16k.ply", 0.5f},
                                           CCrownPairCase{"upper_ios_100k.ply", 0.0f},
                                           CCrownPairCase{"upper_ios_100k.ply", 0.5f},
                                           CCrownPairCase{"upper_16k_b.ply", 0.0f},
                                           CCrownPairCase{"upper_16k_b.ply", 0.5f},
                                           CCrownPairCase{"arch_12k.obj", 0.0f},
                                           CCrownPairCase{"arch_12k.obj", 0.5f}),
                         [](const ::testing::TestParamInfo<CCrownPairCase>& info) {
                             std::string name = info.param.scan;
                             return name.substr(0, name.find('.')) + (info.param.outside > 0 ? "_MarginOutside" : "_GumLine");
                         });
