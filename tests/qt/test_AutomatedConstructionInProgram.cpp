// Automated Construction in the real program: upper_gap_16k opened as "FixedModel", laid flat and
// painted with markings in the default colours (two retention-area borders, a base border, three
// clasp lines). Marking Colors picks the clasp colour off a painted line under the cursor;
// Automated Construction builds the framework, every element closed and manifold; one Undo takes
// it all away; built again, the upper base gets retention beads inside a border drawn on it.
#include <gtest/gtest.h>

#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/commands/finishing/CCastMarkingColorsDlg.h"
#include "casting/commands/finishing/CCastRetentionBeadsDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "tests/casting/PaintedMarkings.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/support/LogCapture.h"
#include "tests/qt/PaintedModelRun.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

std::vector<CObjTriMesh*> Built(CQNLDoc& doc, CObjTriMesh* model)
{
    std::vector<CObjTriMesh*> out;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(o); mesh && mesh != model)
            out.push_back(mesh);
    return out;
}

} // namespace

TEST(AutomatedConstructionInProgram, MarkingColorsConstructionUndoAndBeadsOnAPaintedScan)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared scan folder absent";
    UsePaintedRunSettings("qt-automated-construction");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenGreyFixedModel(run, upper, "upper_gap_16k");
    ASSERT_NE(model, nullptr);
    const CCastAutoConstructSettings colours;
    const PaintedFramework painted = PaintUpperFramework(*model);
    const CObjPtCloud& clasp = painted.firstClasp;
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = TopViewOnModel(run, *model);
    ASSERT_NE(view, nullptr);

    // ---- Marking Colors: the clasp row's colour picked off a painted clasp line ---------------
    ASSERT_TRUE(run.Choose("Marking Colors", "&Construction"));
    QApplication::processEvents();
    auto* marking = dynamic_cast<CCastMarkingColorsDlg*>(QnlActiveElement());
    ASSERT_NE(marking, nullptr);
    const CCastMarkingColorsDlg::CRowIds& claspRow = CCastMarkingColorsDlg::kRowIds[2];
    marking->m_Rows[2].colour = 0x000000; // as if set off by an earlier session
    QTest::mouseClick(ControlOf<QPushButton>(*marking, claspRow.pick), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(marking->m_bPicking);
    MoveTo(pane, PixelOf(*view, clasp.m_Points[clasp.m_Points.size() / 2]));
    QTest::keyClick(pane, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(marking->m_bPicking);
    EXPECT_LT(CCastAutoLineDetection::ColourDistance(colours.clasp.Triple().data(),
                                                     VertexColourOf(marking->m_Rows[2].colour)),
              40.0f)
        << "the clasp colour was picked";
    QTest::mouseClick(ControlOf<QPushButton>(*marking, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);

    // ---- Automated Construction ------------------------------------------------------------------
    // Its message names every marking kind with the vertices of its colour and what was built.
    const std::string told = RunAutomatedConstruction(run);
    ASSERT_FALSE(told.empty()) << "Automated Construction says what it found and built";
    EXPECT_EQ(told.substr(0, told.find('\n')), "Automated Construction built 6 elements.") << told;
    const struct {
        const char* kind;
        bool painted;
        const char* traced;
    } kinds[] = {{"retention area", true, "2 curves traced, 2 elements built from them"},
                 {"base", true, "1 curve traced, 1 element built from them"},
                 {"clasp", true, "3 curves traced, 3 elements built from them"},
                 {"occlusal rest", false, ""},
                 {"finish line", false, ""}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const std::string head = "\n" + std::string(k.kind) + " colour: ";
        const size_t at = told.find(head);
        ASSERT_NE(at, std::string::npos) << told;
        const std::string line = told.substr(at + head.size(), told.find('\n', at + 1) - at - head.size());
        const int vertices = std::stoi(line);
        if (!k.painted) {
            EXPECT_EQ(line, "0 vertices");
            continue;
        }
        EXPECT_GT(vertices, 20) << line;
        EXPECT_NE(line.find(" vertices, " + std::string(k.traced)), std::string::npos) << line;
    }
    EXPECT_EQ(told.find("colours of its own"), std::string::npos) << "a grey stone model carries none: " << told;
    std::vector<CObjTriMesh*> built = Built(doc, model);
    std::vector<std::string> names;
    for (CObjTriMesh* o : built)
        names.push_back(o->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"RetentionArea", "RetentionOffset", "RetentionArea", "RetentionOffset",
                                               "Upper Base", "Clasp", "Clasp", "Clasp"}));
    for (CObjTriMesh* o : built) {
        SCOPED_TRACE(o->GetName());
        const CCastMeshCheckResult checks = CheckCastingMesh(o);
        EXPECT_FALSE(checks.empty);
        EXPECT_EQ(checks.openEdges, 0);
        EXPECT_EQ(checks.multiNeighbourEdges, 0);
    }
    EXPECT_FALSE(run.Choose("Automated Construction", "&Construction")) << "disabled while elements exist";
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    EXPECT_TRUE(Built(doc, model).empty()) << "one Undo removes the whole framework";

    // ---- Built again; retention beads on the upper base ----------------------------------
    ASSERT_FALSE(RunAutomatedConstruction(run).empty());
    CObjTriMesh* area = nullptr;
    for (CObjTriMesh* o : Built(doc, model))
        if (!area && o->GetName() == "Upper Base")
            area = o;
    ASSERT_NE(area, nullptr);
    const int areaTriangles = area->GetNumTriangles();
    ASSERT_TRUE(run.Choose("Retention Beads", "F&inishing"));
    QApplication::processEvents();
    CObjectSelectionDlg* select = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(select, nullptr);
    select->ChooseObjects({area});
    QTest::mouseClick(ControlOf<QPushButton>(*select, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    ASSERT_NE(curve, nullptr) << "the border is drawn with the curve definition";
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDC_PL_FREEHAND), Qt::LeftButton);
    // Ten clicks on the plate's top around the middle of the base, 2.5 mm out: at each place the
    // highest vertex of the plate within 0.8 mm.
    float box[6];
    area->CalcBoundingBox();
    area->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float mx = 0.5f * (box[0] + box[1]), my = 0.5f * (box[2] + box[3]);
    std::vector<QPoint> ring;
    for (int i = 0; i < 10; ++i) {
        const double angle = 2 * std::numbers::pi * i / 10;
        const float x = mx + 2.5f * static_cast<float>(std::cos(angle)), y = my + 2.5f * static_cast<float>(std::sin(angle));
        const CQNLPt* top = nullptr;
        for (const CQNLPt& p : area->m_Points)
            if (std::hypot(p.x - x, p.y - y) < 0.8f && (!top || p.z > top->z))
                top = &p;
        if (top)
            ring.push_back(PixelOf(*view, *top));
    }
    ASSERT_GE(ring.size(), 6u);
    for (const QPoint& p : ring)
        Click(pane, p, Qt::LeftButton);
    Click(pane, ring.front(), Qt::RightButton);
    ASSERT_FALSE(curve->m_pLine->m_Points.empty()) << "the border closed on the area";
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    auto* beads = dynamic_cast<CCastRetentionBeadsDlg*>(QnlActiveElement());
    ASSERT_NE(beads, nullptr);
    ASSERT_GT(beads->m_Preview.GetNumTriangles(), 0) << "beads shown inside the border";
    QTest::mouseClick(ControlOf<QPushButton>(*beads, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(doc.m_Objects.FindByName("RetBeadsArea", 0), nullptr);
    std::string undo;
    EXPECT_TRUE(doc.OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Retention Beads\tCtrl+Z");
    CObjTriMesh* beaded = nullptr;
    for (CObjTriMesh* o : Built(doc, model))
        if (o->GetName() == "Upper Base" && o->GetNumTriangles() > areaTriangles)
            beaded = o;
    EXPECT_NE(beaded, nullptr) << "the base now carries the beads";
}

// The marking colours written in hexadecimal, as their tables give them ("DefColRA=0xDFCDD6"), are
// those colours: Automated Construction builds from the painted scan the same elements as with the
// built-in settings, and the start logs nothing of them.
TEST(AutomatedConstructionInProgram, HexadecimalMarkingColoursBuildWhatTheBuiltInOnesBuild)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared scan folder absent";
    const std::pair<const char*, const char*> hex[] = {{"DefColRA", "0xDFCDD6"},
                                                       {"DefColBase", "0x9DFCA9"},
                                                       {"DefColClasp", "0x4B53FE"},
                                                       {"DefColOR", "0x23DFFE"},
                                                       {"DefColFL", "0xE3F9FE"}};
    std::vector<std::pair<std::string, int>> elements[2];
    for (const bool inHex : {false, true}) {
        SCOPED_TRACE(inHex ? "colours in hexadecimal" : "built-in colours");
        UsePaintedRunSettings("qt-automated-construction-hex");
        if (inHex)
            for (const auto& [key, text] : hex)
                QnlProfile().WriteProfileString("CASTCONST", key, text);
        CMonitorLogCapture log;
        CProgramRun run;
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(log.Has("Settings: ")) << log.Text();
        CObjTriMesh* model = OpenGreyFixedModel(run, upper, "upper_gap_16k");
        ASSERT_NE(model, nullptr);
        PaintUpperFramework(*model);
        ASSERT_NE(TopViewOnModel(run, *model), nullptr);
        // The one message says what was built, nothing that went wrong.
        const std::string told = RunAutomatedConstruction(run);
        EXPECT_EQ(told.substr(0, told.find('\n')), "Automated Construction built 6 elements.") << told;
        EXPECT_EQ(told.find("not these"), std::string::npos) << told;
        for (CObjTriMesh* o : Built(run.Doc(), model))
            elements[inHex].emplace_back(o->GetName(), o->GetNumTriangles());
    }
    EXPECT_EQ(elements[0].size(), 8u) << "two retention areas with their offset bodies, the base, three clasps";
    EXPECT_EQ(elements[1], elements[0]);
}

// A labelled lower scan (teeth in label colours of their own, no pencil marking), opened as it
// is: the generous tolerances of the clasp and base colours take some label colours for
// markings. The message names what was found of every kind, with the vertices of each colour,
// and warns that the model's own colours may be taken for markings and where Marking Colors
// sets them (AutomatedConstruction.TheModelsOwnColoursAreToldOnEveryLabelledScan counts the
// other labelled scans).
TEST(AutomatedConstructionInProgram, OnALabelledScanTheMessageNamesWhatWasFoundAndWarnsOfTheModelsColours)
{
    for (const char* name : {"lower_full_16k"}) {
        SCOPED_TRACE(name);
        const std::string file = SharedDataPath(std::string("dental/") + name + ".ply");
        if (!std::filesystem::exists(file))
            GTEST_SKIP() << "shared scan folder absent";
        UseFreshSettingsWithOrders("qt-automated-labels");
        CProgramRun run;
        ASSERT_TRUE(run.started);
        CObjTriMesh* model = OpenFixedModel(run, file, name);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->m_bVertexColors) << "the labels come as colours";
        const std::string told = RunAutomatedConstruction(run);
        ASSERT_FALSE(told.empty()) << "Automated Construction says what it found and built";
        // Every kind is named with its colour's vertices; the clasp colour finds label colours.
        for (const char* kind : {"retention area", "base", "clasp", "occlusal rest", "finish line"})
            EXPECT_NE(told.find("\n" + std::string(kind) + " colour: "), std::string::npos) << kind << ": " << told;
        const size_t clasp = told.find("\nclasp colour: ");
        ASSERT_NE(clasp, std::string::npos);
        EXPECT_GT(std::stoi(told.substr(clasp + 15)), 100) << told;
        EXPECT_NE(told.find("The model carries colours of its own over "), std::string::npos) << told;
        EXPECT_NE(told.find("may be taken for markings"), std::string::npos) << told;
        EXPECT_NE(told.find("Construction > Marking Colors sets the marking colours and their tolerances."), std::string::npos)
            << told;
    }
}
