// Library Tooth in the real program on the molar and the premolar next to it of every real jaw
// scan (found by the scan's tooth labels, or by its shape for the full arch without them), the
// scan laid base down as "FixedModel" and seen from above. SHIFT + click on the top of the tooth
// with the library's tooth of that kind: the first placement puts the tooth below the pick, in
// the natural tooth. The status bar says to move it out, and the view draws it over the model
// with its shape shaded (not one flat patch). OK without moving it is refused with the words of
// a buried tooth, whatever sliver of it reaches out of the model, and the tool stays. Raised
// along its Z axis until it sits 1 mm deep on the pick, OK finishes one closed element that the
// view shows; the two teeth of a scan are two pieces of the casting, each named in the parts
// message.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/parts/QnlCastingParts.h"
#include "app/program/CQNLApp.h"
#include "casting/archive/CCastIO.h"
#include "casting/commands/crowns/CCastLibToothDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "tests/casting/ArchTeeth.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/qt/ProgramRun.h"

namespace {

void Press(CQNLDialog& dlg, int id)
{
    auto* button = ControlOf<QAbstractButton>(dlg, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

void ViewFrom(CProgramRun& run, CQNLView& view, const char* side)
{
    ASSERT_TRUE(run.ClickToolButton(side)) << side;
    view.Redraw();
    QApplication::processEvents();
}

// The top of the tooth over its middle: of the crown's points within 1.5 mm of its middle in
// the plan, the highest.
std::array<float, 3> TopOf(const JawTooth& tooth)
{
    std::array<float, 3> top{tooth.centre[0], tooth.centre[1], -1e30f};
    for (const CQNLPt& p : tooth.crown.m_Points)
        if (std::hypot(p.x - tooth.centre[0], p.y - tooth.centre[1]) < 1.5f && p.z > top[2])
            top = {p.x, p.y, p.z};
    return top;
}

int Luminance(const QColor& c)
{
    return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
}

// The shading of the part's drawing: the spread (largest minus smallest luminance) and the
// mean luminance of the pixels over its middle half, seen in the view.
std::pair<int, int> Shading(CQtViewPane* pane, CQNLView& view, const CObjTriMesh& part)
{
    const QImage image = pane->grabFramebuffer();
    float b[6];
    const_cast<CObjTriMesh&>(part).GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const QPoint a = PixelOf(view, b[0] + 0.25f * (b[1] - b[0]), b[2] + 0.25f * (b[3] - b[2]), b[5]);
    const QPoint c = PixelOf(view, b[0] + 0.75f * (b[1] - b[0]), b[2] + 0.75f * (b[3] - b[2]), b[5]);
    int low = 255, high = 0, count = 0, sum = 0;
    for (int y = std::min(a.y(), c.y()); y <= std::max(a.y(), c.y()); ++y)
        for (int x = std::min(a.x(), c.x()); x <= std::max(a.x(), c.x()); ++x) {
            if (!image.rect().contains(x, y))
                continue;
            const int l = Luminance(image.pixelColor(x, y));
            low = std::min(low, l), high = std::max(high, l), sum += l, ++count;
        }
    return {count ? high - low : 0, count ? sum / count : 0};
}

int ColourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The scan's molar next to the premolars and that premolar (the shape-found arch: its molar and
// premolar), each with the list entry of the library's tooth of its kind in the scan's jaw.
struct CPickedTooth {
    const JawTooth* tooth;
    int item;
    const char* name;
};

} // namespace

class LibraryToothOnTeethInProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryToothOnTeethInProgram, BuriedOnAMolarAndAPremolarIsRefusedAndShownThenFinishedWhenMovedOut)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent";
    JawTeeth jaw;
    std::string reason;
    if (std::string(GetParam()).ends_with(".obj")) {
        ASSERT_TRUE(FindArchTeeth(GetParam(), jaw, reason)) << reason;
    } else {
        ASSERT_TRUE(FindJawTeeth(GetParam(), jaw)) << "a molar and a premolar on the scan";
    }
    UseFreshSettings("qt-library-tooth-teeth", 0);
    QnlProfile().WriteProfileString("Settings", "ArchivePath", TestTempDir("qt-library-tooth-teeth-orders").string());
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(std::filesystem::exists(CCastIO::LibraryArchivePath())) << "the program's own library archive";
    auto* model = new CObjTriMesh(jaw.model);
    run.Doc().AddObject(nullptr, model, 0);
    model->SetName("FixedModel");
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);
    run.Doc().UpdateAllViews(0);
    CQNLApp* app = run.program->GetApp();
    app->m_nStoreDimensions = 0;
    app->m_fAlignFactor = 0.5f;

    // The first molar is the tooth before the first premolar along the chain from the back.
    const int molar = jaw.premolar > 0 && !jaw.chain[static_cast<size_t>(jaw.premolar - 1)].crown.m_Points.empty()
                          ? jaw.premolar - 1
                          : jaw.molar;
    const int quadrant = jaw.upper ? 0 : 21; // 11.. or 41.. in the list
    const CPickedTooth picks[] = {{&jaw.chain[static_cast<size_t>(molar)], quadrant + 5, "molar"},
                                  {&jaw.chain[static_cast<size_t>(jaw.premolar)], quadrant + 4, "premolar"}};
    std::vector<CObjTriMesh*> finished;
    for (const CPickedTooth& pick : picks) {
        SCOPED_TRACE(pick.name);
        const std::array<float, 3> top = TopOf(*pick.tooth);
        ASSERT_GT(top[2], -1e29f);
        ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Top"));
        const QPoint at = PixelOf(*view, top.data());
        const QColor before = pane->grabFramebuffer().pixelColor(at);

        ASSERT_TRUE(run.ClickToolButton("Library Tooth"));
        QApplication::processEvents();
        auto* tooth = dynamic_cast<CCastLibToothDlg*>(QnlActiveElement());
        ASSERT_NE(tooth, nullptr);
        ASSERT_TRUE(tooth->UserSelect(IDC_PART_ITEM, pick.item));
        ShiftClick(pane, at);
        QApplication::processEvents();
        ASSERT_NE(tooth->m_pElement, nullptr) << "the pick placed the tooth";
        CObjTriMesh* element = tooth->m_pElement;
        ASSERT_GT(element->GetNumTriangles(), 1000) << "the program's own tooth was read";

        // Below the pick, in the tooth: the status bar says to move it out; the view draws it
        // over the model, shaded so that its shape is seen.
        EXPECT_TRUE(tooth->m_bBuried);
        const std::string hint = run.window->GetStatusText(1);
        EXPECT_NE(hint.find("move it out"), std::string::npos) << hint;
        view->Redraw();
        QApplication::processEvents();
        EXPECT_GT(ColourDistance(pane->grabFramebuffer().pixelColor(at), before), 60) << "the tooth is seen";
        const std::pair<int, int> shading = Shading(pane, *view, *element);
        EXPECT_GE(shading.first, 25) << "a flat patch: its shape is not seen";
        EXPECT_GE(shading.second, 80) << "drawn dark";

        // OK without moving it: refused with the words of a buried tooth; the tool stays.
        std::string told;
        WhenModalShown([&told](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            told = box->text().toStdString();
            box->accept();
        });
        Press(*tooth, IDOK);
        for (int i = 0; i < 50 && told.empty(); ++i)
            QTest::qWait(20);
        EXPECT_NE(told.find(tooth->m_bPastBorder ? "past the edge of the scanned model" : "inside the model"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("Move it out"), std::string::npos) << told;
        ASSERT_EQ(QnlActiveElement(), tooth) << "OK finished a tooth that lay inside the model: "
                                             << element->GetNumTriangles() << " triangles";
        EXPECT_EQ(element->GetGroupName(), "CastConstIP");

        // Raised along Z, seen from the front, until its bottom is 1 mm below the pick.
        float b[6];
        element->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        Press(*tooth, IDC_PART_AXIS_Z);
        ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Front"));
        const float rise = top[2] - 1.0f - b[4];
        const float span = 2.0f * rise * 9.0f / 8.0f;
        const float from[3] = {top[0], top[1], top[2] - 10.0f}, to[3] = {top[0], top[1], top[2] - 10.0f + span};
        DragInPane(pane, PixelOf(*view, from), PixelOf(*view, to), Qt::RightButton, Qt::NoModifier, 9);
        element->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_NEAR(b[4], top[2] - 1.0f, 0.3f);
        EXPECT_FALSE(tooth->m_bBuried);
        {
            const CMessageBoxesFail noMessage;
            Press(*tooth, IDOK);
        }
        ASSERT_EQ(QnlActiveElement(), nullptr) << "OK closed the tool";
        ASSERT_EQ(run.Doc().m_Objects.FindById(element->GetId()), element);
        EXPECT_EQ(element->GetGroupName(), "CastConst");
        const CCastMeshCheckResult checks = CheckCastingMesh(element);
        EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", intersections " << checks.selfIntersections;
        EXPECT_EQ(PieceCount(*element), 1u) << "one closed element";
        ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Top"));
        EXPECT_GT(ColourDistance(pane->grabFramebuffer().pixelColor(PixelOf(*view, top.data())), before), 60)
            << "the element is seen";
        finished.push_back(element);
    }

    // The two teeth as one casting: two pieces, each named in the parts message.
    ASSERT_EQ(finished.size(), 2u);
    CObjTriMesh casting;
    CQNLMeshFunc().MergeMeshes({finished[0], finished[1]}, &casting);
    const std::vector<CQNLCastingPart> parts =
        QnlCastingParts(casting, {{finished[0]->GetName(), finished[0]}, {finished[1]->GetName(), finished[1]}});
    ASSERT_EQ(parts.size(), 2u);
    const std::string message = QnlSeparatePartsMessage(parts, "Export the casting anyway?");
    EXPECT_NE(message.find("Library Tooth 1"), std::string::npos) << message;
    EXPECT_NE(message.find("Library Tooth 2"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Scans, LibraryToothOnTeethInProgram,
                         ::testing::Values("upper_gap_16k.ply", "upper_ios_100k.ply", "lower_full_16k.ply",
                                           "upper_16k_b.ply", "arch_12k.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });
