// Automated Construction (33712) on painted markings of the real scan, run through the document's
// command: the elements in their order and one Undo, no marking, and markings on a "FixedModel"
// hidden behind a "GingivaModel" without colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "core/model/CQNLConstructionRecord.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/casting/BrokenLibraryArchive.h"
#include "tests/casting/PaintedSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ProfileSection.h"
#include "tests/support/RangeImage.h"

namespace {

class AutomatedConstruction : public PaintedSession {};

TEST_F(AutomatedConstruction, PaintedUpperJawGivesTheFrameworkInOrderAndOneUndoRemovesIt)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    PaintUpperFramework(*m_pModel);
    CMonitorLogCapture log;
    ASSERT_TRUE(Doc().OnCommand(33712));
    // One message: what was built, and every marking kind with its colour's vertices, the curves
    // traced and the elements built from them.
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_TRUE(std::regex_match(HeadlessUI().m_Messages[0],
                                 std::regex("Automated Construction built 6 elements\\.\n"
                                            "Markings found \\(model vertices of each marking colour within its tolerance\\):\n"
                                            "retention area colour: [1-9][0-9,]* vertices, 2 curves traced, 2 elements built from them\n"
                                            "base colour: [1-9][0-9,]* vertices, 1 curve traced, 1 element built from them\n"
                                            "clasp colour: [1-9][0-9,]* vertices, 3 curves traced, 3 elements built from them\n"
                                            "occlusal rest colour: 0 vertices\n"
                                            "finish line colour: 0 vertices")))
        << HeadlessUI().m_Messages[0];
    EXPECT_TRUE(std::regex_search(log.Text(), std::regex("Detecting curves: [0-9]+\\.[0-9]{3} sec\\.\n")));
    for (const char* line : {"vRACurves: 2\n", "vBaseCurves: 1\n", "vUKBaseCurves: 0\n", "vClaspCurves: 3\n",
                             "vORCurves: 0\n", "vFLCurves: 0\n", "vUKRetCurves: 0\n"})
        EXPECT_TRUE(log.Has(line)) << line << log.Text();
    const std::vector<CObjTriMesh*> built = Built();
    std::vector<std::string> names;
    std::vector<int> keys;
    for (CObjTriMesh* o : built) {
        names.push_back(o->GetName());
        keys.push_back(o->m_nScanId);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"RetentionArea", "RetentionOffset", "RetentionArea", "RetentionOffset",
                                               "Upper Base", "Clasp", "Clasp", "Clasp"}));
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 3, 4, 6, 8, 10}));
    for (size_t i = 1; i < built.size(); ++i)
        EXPECT_GT(built[i]->GetId(), built[i - 1]->GetId());
    for (CObjTriMesh* o : built) {
        SCOPED_TRACE(o->GetName());
        const EdgeCensus census = CountEdges(*o);
        EXPECT_EQ(census.open, 0);
        EXPECT_EQ(census.nonManifold, 0);
        // Each retention grid spans its painted circle of 8 mm, not a part of it.
        if (o->GetName() == "RetentionArea") {
            float b[6];
            o->CalcBoundingBox();
            o->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            EXPECT_GT(b[1] - b[0], 7.0f);
            EXPECT_GT(b[3] - b[2], 7.0f);
        }
    }
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), 1);
    EXPECT_EQ(step, "Automated Construction");
    EXPECT_TRUE(Doc().m_bOrderModified);
    Doc().OnUndo();
    EXPECT_TRUE(Built().empty()) << "one Undo removes every element and offset body";
}

// Construction defaults that are no numbers or lie outside their fields' ranges in the settings
// file build the same framework as the built-in values: each dimension key gets one of the
// broken texts ("nan" in the clasp's diameter built one clasp of three, "inf" in the upper base's
// thickness no base, "nan" in the retention area's diameter a tenth of its points).
TEST_F(AutomatedConstruction, BrokenStoredDefaultsBuildTheSameFramework)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(App().SaveConstructionDefaults());
    CQNLProfile& p = QnlProfile();
    const char* const broken[] = {"nan", "inf", "-1e30", "wide"};
    size_t next = 0;
    for (const std::string& key : ProfileSectionKeys("CASTCONST"))
        if (key.rfind("Def", 0) == 0 && key.rfind("DefCol", 0) != 0)
            p.WriteProfileString("CASTCONST", key, broken[next++ % 4]);
    p.WriteProfileString("CASTCONST", "DefClaspDiameter", "nan");
    p.WriteProfileString("CASTCONST", "DefUpperBaseThickness", "inf");
    p.WriteProfileString("CASTCONST", "DefOkRetAreaDiameter", "nan");
    p.WriteProfileInt("CASTCONST", "StoreDimensions", 1); // as a start with the stored dimensions
    App().LoadConstructionDefaults();
    ASSERT_EQ(App().m_nStoreDimensions, 1);

    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    PaintUpperFramework(*m_pModel);
    ASSERT_TRUE(Doc().OnCommand(33712));
    std::vector<std::string> names;
    for (CObjTriMesh* o : Built()) {
        names.push_back(o->GetName());
        EXPECT_GT(o->GetNumTriangles(), 100) << o->GetName();
        float box[6];
        o->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        EXPECT_TRUE(std::isfinite(box[0]) && std::isfinite(box[1]) && box[1] - box[0] < 100.0f) << o->GetName();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"RetentionArea", "RetentionOffset", "RetentionArea", "RetentionOffset",
                                               "Upper Base", "Clasp", "Clasp", "Clasp"}));
}

TEST_F(AutomatedConstruction, NoMarkingFailsWithSevenCountsOfNothing)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    CMonitorLogCapture log;
    ASSERT_TRUE(Doc().OnCommand(33712));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0],
              "Automated Construction failed!\nNo marking of the configured colours was found on the model (the "
              "colours are set with Construction > Marking Colors).\nMarkings found (model vertices of each marking "
              "colour within its tolerance):\nretention area colour: 0 vertices\nbase colour: 0 vertices\nclasp colour: "
              "0 vertices\nocclusal rest colour: 0 vertices\nfinish line colour: 0 vertices");
    EXPECT_TRUE(log.Has(HeadlessUI().m_Messages[0])) << log.Text();
    for (const char* line : {"vRACurves: 0\n", "vBaseCurves: 0\n", "vUKBaseCurves: 0\n", "vClaspCurves: 0\n",
                             "vORCurves: 0\n", "vFLCurves: 0\n", "vUKRetCurves: 0\n"})
        EXPECT_TRUE(log.Has(line)) << line;
    EXPECT_TRUE(Built().empty());
    EXPECT_FALSE(Doc().m_bOrderModified);
}

// The upper base takes its texture from the library archive: without a readable archive its
// builder fails, the message names it and the archive's fault, and the other elements stay in
// the one undo step. With nothing else painted, the run fails and says why.
TEST_F(AutomatedConstruction, AnElementThatCannotBeBuiltIsNamedWithItsCauseAndTheOthersStay)
{
    QNL_REQUIRE_SHARED_DATA();
    struct Case {
        const char* name;
        EBrokenArchive archive;
        bool wholeFramework;
    } const cases[] = {
        {"archive missing", EBrokenArchive::kMissing, true},
        {"archive cut short", EBrokenArchive::kCutShort, true},
        {"only the base painted", EBrokenArchive::kMissing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CObjTriMesh* o : Built())
            Doc().m_Objects.DeleteById(o->GetId());
        if (m_pModel)
            Doc().m_Objects.DeleteById(m_pModel->GetId());
        HeadlessUI().m_Messages.clear();
        Doc().m_bOrderModified = false;
        ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
        if (c.wholeFramework) {
            PaintUpperFramework(*m_pModel);
        } else {
            const auto [bx, by] = BoxPlace(*m_pModel, 0.5f, 0.66f);
            PaintMarking(*m_pModel, CircleOnScan(*m_pModel, bx, by, 6.0f), CCastAutoConstructSettings().base.colour,
                         true);
        }
        const CBrokenLibraryFolder folder("automated-construction-archive", c.archive);
        CMonitorLogCapture log;
        ASSERT_TRUE(Doc().OnCommand(33712));
        const std::string upperBase = "Upper Base (base marking 1 of 1): The library archive \"" + folder.Archive() +
                                      "\" " + CBrokenLibraryFolder::Fault(c.archive);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        const std::string& message = HeadlessUI().m_Messages[0];
        const std::string headline = c.wholeFramework ? "Automated Construction built 5 elements.\nAutomated Construction "
                                                        "built the other elements, but not these (build them with their "
                                                        "own commands):\n"
                                                      : "Automated Construction failed!\nNo element could be built:\n";
        EXPECT_EQ(message.rfind(headline + upperBase, 0), 0u) << message;
        EXPECT_NE(message.find("the library part \"PlatteGrobTex.ois\" cannot be read."), std::string::npos) << message;
        const std::string named = message.substr(0, message.find("\nMarkings found"));
        EXPECT_EQ(std::count(named.begin(), named.end(), '\n'), 2) << "one element named";
        EXPECT_NE(message.find("\nbase colour: "), std::string::npos) << "then the markings found: " << message;
        EXPECT_TRUE(log.Has(message)) << log.Text();
        std::vector<std::string> names;
        for (CObjTriMesh* o : Built())
            names.push_back(o->GetName());
        if (!c.wholeFramework) {
            EXPECT_TRUE(names.empty());
            EXPECT_FALSE(Doc().m_bOrderModified);
            continue;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"RetentionArea", "RetentionOffset", "RetentionArea",
                                                   "RetentionOffset", "Clasp", "Clasp", "Clasp"}));
        std::string step;
        EXPECT_EQ(Doc().m_Undo.GetMenuName(step), 1);
        EXPECT_EQ(step, "Automated Construction");
        Doc().OnUndo();
        EXPECT_TRUE(Built().empty()) << "the elements built are one undo step";
    }
}

// Greyed on a model without colours, the command says why in its tip.
TEST_F(AutomatedConstruction, GreyedOnAModelWithoutColoursItSaysWhy)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    CQNLCmdUI ui;
    ui.id = 33712;
    ASSERT_TRUE(Doc().OnUpdateCommand(ui));
    EXPECT_TRUE(ui.enabled);
    EXPECT_EQ(ui.disabledTip, "");
    m_pModel->m_bVertexColors = false;
    ui = CQNLCmdUI();
    ui.id = 33712;
    ASSERT_TRUE(Doc().OnUpdateCommand(ui));
    EXPECT_FALSE(ui.enabled);
    EXPECT_NE(ui.disabledTip.find("\"FixedModel\" has no vertex colours"), std::string::npos) << ui.disabledTip;
}

TEST_F(AutomatedConstruction, AGingivaModelWithoutColoursDoesNotHideTheMarkings)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("upper_gap_16k.ply"));
    const CCastAutoConstructSettings s;
    const auto [ax, ay] = BoxPlace(*m_pModel, 0.11f, 0.35f);
    PaintMarking(*m_pModel, LineOnScan(*m_pModel, ax, ay, ax, ay + 12), s.clasp.colour, false);
    auto* gingiva = new CObjTriMesh(*m_pModel);
    gingiva->m_bVertexColors = false;
    for (CQNLPt& p : gingiva->m_Points)
        p.colour = kStoneGrey;
    Doc().AddObject(nullptr, gingiva, 0);
    gingiva->SetName("GingivaModel");
    ASSERT_TRUE(Doc().OnCommand(33712));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find("\nclasp colour: "), std::string::npos) << HeadlessUI().m_Messages[0];
    EXPECT_EQ(HeadlessUI().m_Messages[0].rfind("Automated Construction built 1 element.\n", 0), 0u) << HeadlessUI().m_Messages[0];
    int clasps = 0;
    for (CObjTriMesh* o : Built())
        clasps += o->GetName() == "Clasp";
    EXPECT_EQ(clasps, 1);
}

} // namespace

namespace {

TEST_F(AutomatedConstruction, ClaspMarkingsOnARetentionAreaMakeALowerJaw)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(LoadModel("lower_full_16k.ply"));
    CObjTriMesh& m = *m_pModel;
    const CCastAutoConstructSettings s;
    // A retention area on the left ridge with a clasp-coloured lower-jaw retention line inside
    // it, a base line on the right ridge, and an occlusal rest outline on a front tooth.
    const auto [ax, ay] = BoxPlace(m, 0.1f, 0.5f);
    PaintMarking(m, CircleOnScan(m, ax, ay, 6.0f), s.retentionArea.colour, true);
    PaintMarking(m, LineOnScan(m, ax, ay - 4.5f, ax, ay + 4.5f), s.clasp.colour, false);
    const auto [bx, by] = BoxPlace(m, 0.86f, 0.45f);
    PaintMarking(m, LineOnScan(m, bx, by - 6, bx, by + 6), s.base.colour, false);
    const auto [rx, ry] = BoxPlace(m, 0.5f, 0.88f);
    PaintMarking(m, CircleOnScan(m, rx, ry, 2.5f), s.occlusalRest.colour, true);
    CMonitorLogCapture log;
    ASSERT_TRUE(Doc().OnCommand(33712));
    for (const char* line : {"vRACurves: 1\n", "vBaseCurves: 0\n", "vUKBaseCurves: 1\n", "vClaspCurves: 0\n",
                             "vORCurves: 1\n", "vUKRetCurves: 1\n"})
        EXPECT_TRUE(log.Has(line)) << line << log.Text();
    std::vector<std::string> names;
    std::vector<int> keys;
    for (CObjTriMesh* o : Built()) {
        names.push_back(o->GetName());
        keys.push_back(o->m_nScanId);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"RetentionArea", "RetentionOffset", "Lower Base", "Occlusal Rest"}));
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 4}));
    const std::vector<CObjTriMesh*> built = Built();
    ASSERT_EQ(built.size(), 4u);
    EXPECT_EQ(built[0]->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kLowerJawRetentionArea)
        << "the lattice of the lower jaw on the retention line";
    EXPECT_EQ(built[0]->GetLinkTag(), built[1]->GetLinkTag());
    EXPECT_EQ(built[3]->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kOcclusalRest);
}

} // namespace

// Every shared scan that carries colours carries them as tooth labels: over much of its surface,
// far from its main colour. The report of what was found warns that these colours may be taken
// for markings and says where their colours and tolerances are set; a grey stone model painted
// with markings gets no such warning.
TEST(AutomatedConstructionReport, TheModelsOwnColoursAreToldOnEveryLabelledScan)
{
    QNL_REQUIRE_SHARED_DATA();
    const std::string warning = "The model carries colours of its own over ";
    const std::string where = "Construction > Marking Colors sets the marking colours and their tolerances.";
    int coloured = 0;
    for (const char* file : {"upper_ios_100k.ply", "upper_gap_16k.ply", "lower_full_16k.ply", "upper_16k_b.ply",
                             "arch_12k.obj", "upper_ios_100k.stl", "lower_full_16k.stl", "upper_gap_16k_ascii.stl"}) {
        SCOPED_TRACE(file);
        CObjTriMesh scan;
        ASSERT_TRUE(ReadDentalScan(file, scan));
        if (!scan.m_bVertexColors)
            continue;
        ++coloured;
        CCastAutoLineDetection detection;
        detection.CountMarkingVertices(scan);
        EXPECT_GE(detection.m_fOwnColourShare, CCastAutoLineDetection::kOwnColourWarning);
        const std::string report = detection.FoundMarkingsReport();
        EXPECT_NE(report.find(warning), std::string::npos) << report;
        EXPECT_NE(report.find(where), std::string::npos) << report;
        // The label colours the clasp colour's tolerance of 160 takes are counted.
        EXPECT_GT(detection.m_Found[2].vertices, 0) << report;

        // The same scan as grey stone with pencil markings of every kind's colour on a few of its
        // vertices: no warning, and each kind counts its painted vertices.
        const CCastAutoConstructSettings s;
        const int colours[5] = {s.retentionArea.colour, s.base.colour, s.clasp.colour, s.occlusalRest.colour,
                                s.finishLine.colour};
        for (size_t i = 0; i < scan.m_Points.size(); ++i)
            scan.m_Points[i].colour = i % 40 < 5 ? VertexColourOf(colours[i % 40]) : kStoneGrey;
        detection.CountMarkingVertices(scan);
        EXPECT_LT(detection.m_fOwnColourShare, CCastAutoLineDetection::kOwnColourWarning);
        EXPECT_EQ(detection.FoundMarkingsReport().find(warning), std::string::npos) << detection.FoundMarkingsReport();
        for (int k = 0; k < CCastAutoLineDetection::kMarkingKinds; ++k) {
            int painted = 0;
            for (size_t i = 0; i < scan.m_Points.size(); ++i)
                painted += static_cast<int>(i % 40) == k;
            EXPECT_EQ(detection.m_Found[k].vertices, painted) << k;
        }
    }
    EXPECT_GE(coloured, 3) << "the labelled scans come with their colours";
}
