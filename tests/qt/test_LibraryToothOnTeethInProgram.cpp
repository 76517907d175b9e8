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

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "casting/archive/CCastIO.h"
#include "tests/casting/ArchTeeth.h"
#include "tests/casting/JawMargins.h"
#include "tests/qt/LibraryToothSteps.h"
#include "tests/qt/ProgramRun.h"

namespace {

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
    ASSERT_TRUE(FindScanTeeth(GetParam(), jaw, reason)) << reason;
    UseFreshSettingsWithOrders("qt-library-tooth-teeth");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(std::filesystem::exists(CCastIO::LibraryArchivePath())) << "the program's own library archive";
    auto* model = new CObjTriMesh(jaw.model);
    run.Doc().AddObject(nullptr, model, 0);
    model->SetName("FixedModel");
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(PreparePartTools(run, pane, view));

    // The first molar: the tooth before the first premolar along the chain from the back.
    const int molar = MolarAndPremolarOf(jaw).molar;
    const int quadrant = jaw.upper ? 0 : 21; // 11.. or 41.. in the list
    const CPickedTooth picks[] = {{&jaw.chain[static_cast<size_t>(molar)], quadrant + 5, "molar"},
                                  {&jaw.chain[static_cast<size_t>(jaw.premolar)], quadrant + 4, "premolar"}};
    std::vector<CObjTriMesh*> finished;
    for (const CPickedTooth& pick : picks) {
        SCOPED_TRACE(pick.name);
        const std::array<float, 3> top = TopOf(*pick.tooth);
        ASSERT_GT(top[2], -1e29f);
        ASSERT_NO_FATAL_FAILURE(ViewFromSide(run, *view, "Top"));
        const QPoint at = PixelOf(*view, top.data());
        const QColor before = pane->grabFramebuffer().pixelColor(at);

        CCastLibToothDlg* tooth = nullptr;
        ASSERT_NO_FATAL_FAILURE(PlaceToothByPick(run, pane, pick.item, at, tooth));
        CObjTriMesh* element = tooth->m_pElement;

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

        // OK without moving it: refused with the words of a buried tooth, the tool stays.
        // Raised until it sits 1 mm deep on the pick, OK finishes one closed element.
        ASSERT_NO_FATAL_FAILURE(ExpectOkRefusesBuriedTooth(*tooth));
        ASSERT_NO_FATAL_FAILURE(RaiseAndFinish(run, *view, pane, *tooth, top));
        ASSERT_NO_FATAL_FAILURE(ViewFromSide(run, *view, "Top"));
        EXPECT_GT(ColourDistance(pane->grabFramebuffer().pixelColor(PixelOf(*view, top.data())), before), 60)
            << "the element is seen";
        finished.push_back(element);
    }

    // The two teeth as one casting: two pieces, each named in the parts message.
    ExpectTwoNamedPieces(finished);
}

INSTANTIATE_TEST_SUITE_P(Scans, LibraryToothOnTeethInProgram,
                         ::testing::Values("upper_gap_16k.ply", "upper_ios_100k.ply", "lower_full_16k.ply",
                                           "upper_16k_b.ply", "arch_12k.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });
