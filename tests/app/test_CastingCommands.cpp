// The casting commands of the document: when each menu entry is usable, which tool each opens
// with which objects, the element picks, the visibility cycles and toggles, and Export Casting.
#include "tests/app/DocCommandFixture.h"

#include <filesystem>

#include "app/dispatch/CObjectSelectionSinDlg.h"
#include "app/view/CQNLInteractionElement.h"
#include "app/view/CQNLView.h"
#include "platform/CQNLAppContext.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using CastingCommands = DocCommandFixture;

// The scene entries are positional: name, group, object kind, visible, display mode, element type,
// edit lock. Entries that stop early leave the rest at the defaults of ObjEntry, so a row such as
// {"X", "", 2, 1, 12, -1, 1} has to spell out six values just to reach the lock.
const ObjEntry kWork{"WorkModel"};
// The insertion direction is the one model stage added as a point cloud; the other stages keep the
// default kind.
const ObjEntry kDir{"InsertionDir", "", CQNLObject::kPtCloud};
const ObjEntry kBlocked{"BlockedModel"};
const ObjEntry kFixed{"FixedModel"};
const ObjEntry kAntagonist{"Antagonist"};
// A finished construction element is an object in group "CastConst", shown (1) in mode 12
// (opaque). The type code separates the kinds: 10 stands for telescopic crowns in these scenes,
// and -1 makes an entry that Edit Element does not offer. An object in "CastConstIP" is still
// being edited and does not count as an element.
ObjEntry Element(std::string name, int elementType = 4) { return {std::move(name), "CastConst", 2, 1, 12, elementType}; }

// A scene and what the app and document hold besides the objects.
struct Scene {
    // The members are filled by position from the rows below, so their order is part of the table.
    // For example {kPrepared, 0, 0, 0, true, true} sets vertexColors and has to pass through the
    // four members between. A new member belongs at the end.
    std::vector<ObjEntry> objects;
    int toolActive = 0;
    // 0: no occlusion display, 1: its own dialog is open, 2: a construction tool is open without
    // showing the plot, 3: a construction tool shows it. States 1 to 3 keep the command enabled
    // although a tool is open, and 1 and 3 also tick it.
    int occlusion = 0;
    // 1 while the thickness display is open; this keeps its own command enabled and ticked
    // although toolActive is set.
    int thickness = 0;
    // False stands for an open curve definition, which disables Toggle Model even though the model
    // is there.
    bool modelToggles = true;
    bool vertexColors = false; // on "FixedModel"
    // Copied into the attributes of "FinalConstruction". Separate is enabled by a non-empty list,
    // not by the casting alone.
    std::vector<int> finalIds; // merged element ids of "FinalConstruction"
};

// One row: put up the scene, ask for the state of command id, compare enabled and tick. The text
// in what is traced, so a failing row can be found by name.
struct UpdateCase {
    const char* what;
    unsigned id;
    Scene scene;
    bool enabled;
    // Left out in most rows, which therefore also check that the command is not ticked.
    int checked = 0;
};

// A model after its last preparation stage. "FixedModel" marks it as finalized, and with it the
// block-out commands go off while the construction commands come on.
const std::vector<ObjEntry> kPrepared = {kWork, kDir, kBlocked, kFixed};

// Takes base by value, so kPrepared stays unchanged and the added entries follow it in scene
// order.
std::vector<ObjEntry> With(std::vector<ObjEntry> base, const std::vector<ObjEntry>& more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// The rows come in pairs or groups that differ in one condition, so a failure points at the rule
// that broke. For example 33692 is refused with one telescopic crown and accepted with two, and
// 33626 with a tool open goes from refused (occlusion 0) to enabled and ticked (1), and to enabled
// without a tick (2). When a rule changes, change the row on each side of its limit.
const UpdateCase kUpdateCases[] = {
    // Model preparation follows the model's stages.
    {"improve: working model only", 33668, {{kWork}}, true},
    {"improve: insertion direction set", 33668, {{kWork, kDir}}, false},
    {"insertion dir: direction may be redone", 33616, {{kWork, kDir}}, true},
    {"insertion dir: blocked", 33616, {{kWork, kDir, kBlocked}}, false},
    {"block out: needs the direction", 33617, {{kWork}}, false},
    {"block out", 33617, {{kWork, kDir}}, true},
    {"block out: model finalized", 33617, {kPrepared}, false},
    {"manual block out", 33618, {{kWork, kDir, kBlocked}}, true},
    {"manual block out: finalized", 33618, {kPrepared}, false},
    {"expose undercuts stays after finalize", 33619, {kPrepared}, true},
    {"finalize model stays after finalize", 33620, {kPrepared}, true},
    {"finalize model: not blocked", 33620, {{kWork, kDir}}, false},
    {"preparation: tool open", 33668, {{kWork}, 1}, false},
    // Construction needs "FixedModel" (unlocked) and no open tool.
    {"clasp", 33631, {kPrepared}, true},
    {"clasp: gingiva alone is no model", 33631, {{{"GingivaModel"}}}, false},
    {"clasp: locked model", 33631, {{{"FixedModel", "", 2, 1, 12, -1, 1}}}, false},
    {"clasp: tool open", 33631, {kPrepared, 1}, false},
    {"telescopic crown", 33672, {kPrepared}, true},
    {"import crown", 33709, {{kWork}}, false},
    {"retention: an element without model", 33640, {{Element("Clasp")}}, true},
    {"library tooth: nothing", 33641, {{kWork}}, false},
    {"stabilizer: no element yet", 33654, {kPrepared}, false},
    {"stabilizer", 33654, {With(kPrepared, {Element("Clasp")})}, true},
    {"connector crowns: one crown", 33692, {With(kPrepared, {Element("Telescopic Crown", 10)})}, false},
    {"connector crowns: two crowns", 33692,
     {With(kPrepared, {Element("Telescopic Crown", 10), Element("Telescopic Crown", 10)})}, true},
    {"automated: model without colours", 33712, {kPrepared}, false},
    {"automated: coloured model", 33712, {kPrepared, 0, 0, 0, true, true}, true},
    {"automated: an element exists", 33712, {With(kPrepared, {Element("Clasp")}), 0, 0, 0, true, true}, false},
    {"edit element", 33701, {{Element("Clasp")}}, true},
    {"edit element: only the merged casting and a line", 33701,
     {{Element("FinalConstruction", 4), Element("Line", -1)}}, false},
    {"marking colours", 33713, {{}}, true},
    {"marking colours: tool open", 33713, {{}, 1}, false},
    // Finishing.
    {"merge", 33642, {{Element("Clasp")}}, true},
    {"merge: no element", 33642, {kPrepared}, false},
    {"finalize casting: tool open", 33648, {{Element("Clasp")}, 1}, false},
    {"remove penetration: no antagonist", 33665, {{Element("Clasp")}}, false},
    {"remove penetration", 33665, {{Element("Clasp"), kAntagonist}}, true},
    {"separate: merged ids", 33700, {{Element("FinalConstruction")}, 0, 0, 0, true, false, {3, 4}}, true},
    {"separate: no merged ids", 33700, {{Element("FinalConstruction")}}, false},
    {"export: the casting alone", 33645, {{kFixed, Element("FinalConstruction")}}, true},
    {"export: another element left", 33645, {{Element("FinalConstruction"), Element("Clasp")}}, false},
    {"export: no casting", 33645, {{Element("Clasp")}}, false},
    // Crown tests (removed from the menu bar, still handled).
    {"anatomic crown", 33681, {{{"LibCrownCap"}, {"InnerCrown"}, {"MinWallThickness"}, {"WTPL"}}}, true},
    {"anatomic crown: no WTPL", 33681, {{{"LibCrownCap"}, {"InnerCrown"}, {"MinWallThickness"}}}, false},
    {"anatomic crown II", 33684, {{{"LibCrown"}, {"InnerCrown"}, {"MinWallThickness"}, {"WTPL"}}}, true},
    {"anatomic freeforming", 33682, {{{"Anatomic Crown"}, {"InnerCrown"}, {"MinWallThickness"}, {"WTPL"}}}, true},
    {"anatomic reduction II", 33690, {{{"RedCrown"}, {"InnerCrown"}, {"MinWallThickness"}, {"Area"}}}, true},
    // Toggles: most ignore the open tool.
    {"toggle construction: tool open", 33637, {{Element("Clasp")}, 1}, true},
    {"toggle construction: only an offset", 33637, {{{"RetentionOffset"}}}, false},
    {"highlight", 33657, {{{"Clasp", "CastConstIP"}}}, true},
    {"highlight: nothing edited", 33657, {{Element("Clasp")}}, false},
    {"gingiva mask", 33669, {{{"GingivaMask"}}}, true},
    {"wax-up: none", 33696, {kPrepared}, false},
    {"minimum thickness", 33687, {{{"MinWallThicknessDone"}}}, true},
    {"toggle model", 33674, {kPrepared}, true},
    {"toggle model: curve definition open", 33674, {kPrepared, 0, 0, 0, false}, false},
    {"primary crowns", 33677, {{{"Cone", "ConeSegmented"}}}, true},
    {"telescopic crowns: tool open", 33693, {{Element("Telescopic Crown", 10)}, 1}, true},
    {"show/hide", 33069, {{kWork}}, true},
    {"show/hide: only locked", 33069, {{{"X", "", 2, 1, 12, -1, 1}}}, false},
    {"show/hide: tool open", 33069, {{kWork}, 1}, false},
    // Occlusion plot and material thickness follow the application's states.
    {"occlusion", 33626, {{kAntagonist, kWork}}, true},
    {"occlusion: antagonist alone", 33626, {{kAntagonist}}, false},
    {"occlusion: another tool open", 33626, {{kAntagonist, kFixed}, 1}, false},
    {"occlusion: its own dialog open", 33626, {{kAntagonist, kFixed}, 1, 1}, true, 1},
    {"occlusion: shown by a construction tool", 33626, {{kAntagonist, kFixed}, 1, 3}, true, 1},
    {"occlusion: construction tool, not shown", 33626, {{kAntagonist, kFixed}, 1, 2}, true, 0},
    {"thickness", 33662, {{Element("Clasp")}}, true},
    {"thickness: no element", 33662, {kPrepared}, false},
    {"thickness: another tool open", 33662, {{Element("Clasp")}, 1}, false},
    {"thickness: its own display open", 33662, {{Element("Clasp")}, 1, 0, 1}, true, 1},
};

} // namespace

// Builds a new session for each row and compares what the command's update handler reports with
// the row. The menu text must stay as it is in each case.
TEST_F(CastingCommands, EachCommandIsEnabledAndTickedByItsRule)
{
    // SCOPED_TRACE and EXPECT rather than ASSERT let the loop run on after a failing row, so one
    // run reports the whole table.
    for (const UpdateCase& c : kUpdateCases) {
        SCOPED_TRACE(c.what);
        Start();
        for (CTestObject* o : AddScene(c.scene.objects)) {
            // Colours and merged ids are not part of ObjEntry, so they are set on the finished
            // objects, found by name. A row that asks for colours without a "FixedModel" would
            // have no effect.
            if (o->GetName() == "FixedModel")
                o->m_bVertexColors = c.scene.vertexColors;
            if (o->GetName() == "FinalConstruction")
                o->m_Attributes = c.scene.finalIds;
        }
        // Set after the scene is in place and before Update, which reads these states.
        Doc().m_nToolActive = c.scene.toolActive;
        Doc().m_bModelToggles = c.scene.modelToggles;
        App().m_nOcclusionPlot = c.scene.occlusion;
        App().m_nMaterialThickness = c.scene.thickness;
        const CQNLCmdUI ui = Update(c.id);
        EXPECT_EQ(ui.enabled, c.enabled);
        EXPECT_EQ(ui.check, c.checked);
        EXPECT_FALSE(ui.textChanged);
        // Ends the session so that objects and application states of this row cannot reach the
        // next one.
        m_pSession.reset();
    }
}

TEST_F(CastingCommands, AddControlPointsIsAlwaysUsableAndTickedWhileOn)
{
    // The open tool would disable most construction commands; here it must make no difference.
    Start();
    Doc().m_nToolActive = 1;
    App().m_bAddControlPoints = 1;
    EXPECT_TRUE(Update(33660).enabled);
    EXPECT_EQ(Update(33660).check, 1);
    // Running the command flips the flag from 1 to 0, and the tick follows the flag.
    Run(33660);
    EXPECT_EQ(App().m_bAddControlPoints, 0);
    EXPECT_EQ(Update(33660).check, 0);
    // Any value other than 1 switches on.
    App().m_bAddControlPoints = 7;
    Run(33660);
    EXPECT_EQ(App().m_bAddControlPoints, 1);
}

// Runs each command on one scene and compares the tool, the mode and the ordered object names
// handed over. The order matters to the tool: most get the surface first, while Stabilizer and
// Connector Crowns get the elements first and the surface last.
TEST_F(CastingCommands, ToolsGetTheSurfaceAndElementsInTheirOrder)
{
    Start();
    RecordTools();
    // The scene holds decoys as well: "FixedModel" loses to "GingivaModel" as the surface, the
    // locked element must not turn up in a list, and "RetentionOffset" and "GapNoGo" go to Merge
    // alone.
    AddScene({kWork, kFixed, {"GingivaModel"}, Element("Clasp"), Element("Telescopic Crown", 10), {"RetentionOffset"},
              Element("Telescopic Crown", 10), {"GapNoGo"}, {"Locked", "CastConst", 2, 1, 12, 4, 1}});
    using N = std::vector<std::string>;
    // Scene order, without the locked element. The two crowns share a name, so a list that dropped
    // duplicates by name would fail.
    const N elements = {"Clasp", "Telescopic Crown", "Telescopic Crown"};
    // Run does not apply the enabling rule: 33681 is requested here although the scene has none of
    // the crown objects its rule asks for. An empty list means that the tool gets no objects and
    // has to find its own.
    const struct {
        unsigned id;
        EQnlTool tool;
        int mode;
        N objects;
    } cases[] = {
        {33668, EQnlTool::kImproveModel, 0, {}},
        {33619, EQnlTool::kBlockOut, 2, {}},
        {33620, EQnlTool::kBlockOut, 3, {}},
        {33628, EQnlTool::kCurveDefinition, 3, {"GingivaModel"}},
        {33664, EQnlTool::kCurveDefinition, 9, {"GingivaModel"}},
        {33630, EQnlTool::kCurveDefinition, 4, {"GingivaModel"}},
        {33634, EQnlTool::kCurveDefinition, 8, {"GingivaModel"}},
        {33631, EQnlTool::kClasp, 0, {"GingivaModel"}},
        {33632, EQnlTool::kClasp, 1, {"GingivaModel"}},
        {33633, EQnlTool::kClasp, 2, {"GingivaModel"}},
        {33636, EQnlTool::kFinishLine, 0, {"GingivaModel"}},
        {33640, EQnlTool::kRetention, 0, {"GingivaModel", "Clasp", "Telescopic Crown", "Telescopic Crown"}},
        {33708, EQnlTool::kImportGeometry, 0, {"GingivaModel", "Clasp", "Telescopic Crown", "Telescopic Crown"}},
        {33654, EQnlTool::kStabilizer, 0, {"Clasp", "Telescopic Crown", "Telescopic Crown", "GingivaModel"}},
        {33692, EQnlTool::kConnectorCrowns, 0, {"Telescopic Crown", "Telescopic Crown", "GingivaModel"}},
        {33712, EQnlTool::kAutomatedConstruction, 0, {"GingivaModel"}},
        {33642, EQnlTool::kMergeElements, 0,
         {"GingivaModel", "Clasp", "Telescopic Crown", "Telescopic Crown", "RetentionOffset", "GapNoGo"}},
        {33681, EQnlTool::kAnatomicCrown, 1, {}},
        {33684, EQnlTool::kAnatomicCrown, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Requests and names are parallel records, so both are cleared to keep index 0 for the
        // command under test.
        m_Requests.clear();
        m_RequestNames.clear();
        Run(c.id);
        ASSERT_EQ(m_Requests.size(), 1u);
        EXPECT_EQ(m_Requests[0].tool, c.tool);
        EXPECT_EQ(m_Requests[0].mode, c.mode);
        EXPECT_EQ(m_RequestNames[0], c.objects);
    }
    // A command without a registered tool would have reported it in a message, so an empty list
    // shows that each one found its opener.
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    // Without "GingivaModel" the surface is "FixedModel".
    Doc().m_Objects.FindByName("GingivaModel")->m_nEditLock = 1;
    // The requests are not cleared here, hence back() for the newest name list.
    m_RequestNames.clear();
    Run(33631);
    EXPECT_EQ(m_RequestNames.back(), N{"FixedModel"});
    // With the gingiva model locked, both values of the argument lead to the same object.
    EXPECT_EQ(Doc().FindModelObject(true), Doc().m_Objects.FindByName("FixedModel"));
    EXPECT_EQ(Doc().FindModelObject(false), Doc().m_Objects.FindByName("FixedModel"));
}

TEST_F(CastingCommands, AMissingToolSaysSoOnceAndChangesNothing)
{
    // A build without the marking-colours dialog: its opener (registered with the table first)
    // is taken out for this test.
    CQNLToolEntryPoints::Get().IsAvailable(EQnlTool::kMarkingColors);
    // An empty opener takes the entry out of the table. This happens before Start and must still
    // hold when the command runs.
    CQNLToolEntryPoints::Get().Register(EQnlTool::kMarkingColors, {});
    Start();
    AddScene({kWork, kDir, kBlocked, kFixed, kAntagonist, Element("Retention", 2), {"Cone", "ConeSegmented", 2, 0}});
    // Taken after the scene is complete, so any difference later comes from the command itself.
    const auto before = SceneState();
    const int objects = Doc().m_Objects.GetCount();
    const struct {
        unsigned id;
        const char* text;
    } cases[] = {
        {33713, "Marking Colors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HeadlessUI().m_Messages.clear();
        Run(c.id);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(HeadlessUI().m_Messages[0], std::string(c.text) + " is not available in this version.");
        EXPECT_EQ(SceneState(), before);
        EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
        // A failed start must not leave the tool marked as open, since that would disable the
        // construction commands.
        EXPECT_EQ(Doc().m_nToolActive, 0);
    }
    // No undo step may be recorded for a command that did nothing.
    std::string undo;
    EXPECT_FALSE(Doc().OnUpdateUndo(undo));
}

// The commands that work on chosen elements skip the dialog when there is just one candidate and
// open it from two on. Both ways must end in the same request.
TEST_F(CastingCommands, ElementPicksOfferTheConstructionElements)
{
    WriteForceObjSel0();
    Start();
    RecordTools();
    // "Other" below is still being edited ("CastConstIP") and is no candidate. If it counted, the
    // first loop would meet a dialog instead of an immediate request, and the list later would
    // have three entries instead of two.
    CTestObject* clasp = AddEntry(Element("Clasp"));
    AddEntry({"Other", "CastConstIP"});
    // One element: the command runs at once on it.
    const struct {
        unsigned id;
        EQnlTool tool;
    } single[] = {{33665, EQnlTool::kRemovePenetration}, {33685, EQnlTool::kInsertCut},
                  {33699, EQnlTool::kPartialReduction},  {33686, EQnlTool::kRetentionBeads},
                  {33648, EQnlTool::kFinalizeCasting},   {33691, EQnlTool::kEditContactPoints}};
    for (const auto& c : single) {
        m_Requests.clear();
        Run(c.id);
        ASSERT_EQ(m_Requests.size(), 1u) << c.id;
        EXPECT_EQ(m_Requests[0].tool, c.tool);
        EXPECT_EQ(m_Requests[0].objects, std::vector<CQNLObject*>{clasp});
        // The command id stays in the document after the immediate start as well, not just while a
        // dialog waits for an answer.
        EXPECT_EQ(Doc().m_nPendingCommand, static_cast<int>(c.id));
    }
    // Two elements: the selection dialog with the command's title; Remove Penetration picks
    // several, the others one.
    AddEntry(Element("Rest", 5));
    // 33685 and 33699 share the title "Insert Cuts", so the title does not tell which command is
    // waiting. Mode 0 allows several objects, mode 1 a single one.
    const struct {
        unsigned id;
        const char* title;
        int mode;
    } picks[] = {{33665, "Remove Penetration", 0}, {33685, "Insert Cuts", 1}, {33699, "Insert Cuts", 1},
                 {33686, "Retention Beads", 1},    {33648, "Finalize Casting", 1}, {33691, "Contact Points", 1}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.id);
        m_Requests.clear();
        Run(p.id);
        CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
        // ASSERT, because the following lines use the pointer.
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetPrompt(), p.title);
        EXPECT_EQ(dlg->GetSelectionMode(), p.mode);
        EXPECT_EQ(dlg->GetListedObjects().size(), 2u);
        // Opening the dialog must not start the tool; the request comes with OnOK.
        EXPECT_TRUE(m_Requests.empty());
        dlg->ChooseObjects({clasp});
        dlg->OnOK();
        ASSERT_EQ(m_Requests.size(), 1u);
        EXPECT_EQ(m_Requests[0].objects, std::vector<CQNLObject*>{clasp});
    }
}

TEST_F(CastingCommands, EditElementOffersOnlyElementsWithARecord)
{
    WriteForceObjSel0();
    Start();
    RecordTools();
    // The merged casting has type 4 like the base added next, so the type code alone cannot rule
    // it out. The line is ruled out by its type -1.
    AddScene({Element("FinalConstruction", 4), Element("Line", -1)});
    CTestObject* base = AddEntry(Element("Lower Base", 4));
    // The only editable element is taken at once; the tool learns the element's type code.
    Run(33701);
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_EQ(m_Requests[0].tool, EQnlTool::kEditElement);
    // 4 is the element type of "Lower Base", passed on as the mode.
    EXPECT_EQ(m_Requests[0].mode, 4);
    EXPECT_EQ(m_Requests[0].objects, std::vector<CQNLObject*>{base});
}

TEST_F(CastingCommands, VisibilityCyclesStepShownHiddenTransparent)
{
    // Mode 11 is transparent and 12 opaque. "A" starts opaque and shown, so the steps are hidden,
    // transparent, opaque, hidden.
    Start();
    // The first object decides for the whole set, whatever the others show.
    const std::vector<CTestObject*> set = AddScene({Element("A"), {"RetentionOffset", "", 2, 0, 11}, Element("B")});
    CTestObject* model = AddEntry(kFixed);
    const struct {
        int visible, mode;
    } steps[] = {{0, 12}, {1, 11}, {1, 12}, {0, 12}};
    for (const auto& s : steps) {
        // Counted before the run to show that the whole set causes one view update, not one for
        // each object.
        const size_t updates = m_View.m_Hints.size();
        Run(33637);
        for (const CTestObject* o : set) {
            EXPECT_EQ(o->IsVisible(), s.visible) << o->GetName();
            EXPECT_EQ(o->GetDisplayMode(), s.mode) << o->GetName();
        }
        // The model is no construction element and keeps its state through the cycle.
        EXPECT_EQ(model->IsVisible(), 1);
        EXPECT_EQ(m_View.m_Hints.size(), updates + 1);
        EXPECT_EQ(m_View.m_Hints.back(), 1);
    }
    // The other cycles work on their own names only.
    CTestObject* mask = AddEntry({"GingivaMask"});
    CTestObject* wax = AddEntry({"Wax-Up"});
    CTestObject* thickness = AddEntry({"MinWallThicknessDone"});
    Run(33669);
    EXPECT_EQ(mask->IsVisible(), 0);
    EXPECT_EQ(wax->IsVisible(), 1);
    Run(33696);
    EXPECT_EQ(wax->IsVisible(), 0);
    Run(33687);
    EXPECT_EQ(thickness->IsVisible(), 0);
    // The mask stays as its own command left it; neither the wax-up nor the thickness command
    // moved it on.
    EXPECT_EQ(mask->IsVisible(), 0);
}

// The crowns are hidden by the step that leaves the opaque model, not by the opaque state itself:
// at the end the model is opaque again and the crown is still shown.
TEST_F(CastingCommands, ToggleModelHidesThePrimaryCrownsOnlyWithTheOpaqueModel)
{
    Start();
    CTestObject* model = AddEntry(kFixed);
    // Starts transparent, so the mode 12 expected after the first run shows that hiding also
    // resets the crown to opaque.
    CTestObject* cone = AddEntry({"Cone", "ConeSegmented", 2, 1, 11});
    Run(33674);
    EXPECT_EQ(model->IsVisible(), 0);
    EXPECT_EQ(cone->IsVisible(), 0);
    EXPECT_EQ(cone->GetDisplayMode(), 12);
    // Shown again by hand, so that the next two steps can prove that they leave it alone.
    cone->SetVisible(1);
    Run(33674);
    EXPECT_EQ(model->IsVisible(), 1);
    EXPECT_EQ(model->GetDisplayMode(), 11);
    Run(33674);
    EXPECT_EQ(model->IsVisible(), 1);
    EXPECT_EQ(model->GetDisplayMode(), 12);
    EXPECT_EQ(cone->IsVisible(), 1);
}

TEST_F(CastingCommands, PrimaryAndTelescopicCrownCyclesShowOneAtATime)
{
    Start();
    CTestObject* model = AddEntry(kFixed);
    const std::vector<CTestObject*> cones = AddScene({{"C0", "ConeSegmented"}, {"C1", "ConeSegmented"}});
    // Model, crown 0, crown 1, model.
    const std::vector<std::vector<int>> primary = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    for (const auto& expected : primary) {
        Run(33677);
        EXPECT_EQ((std::vector<int>{model->IsVisible(), cones[0]->IsVisible(), cones[1]->IsVisible()}), expected);
    }
    // With the model hidden and no crown shown, crown 0 comes first.
    model->SetVisible(0);
    Run(33677);
    EXPECT_EQ(cones[0]->IsVisible(), 1);

    // Three telescopic crowns: all, first, second, third, all.
    const std::vector<CTestObject*> crowns = AddScene({Element("Telescopic Crown", 10), Element("Telescopic Crown", 10),
                                                       Element("Telescopic Crown", 10)});
    AddEntry({"Telescopic Crown", "CastConstIP"}); // not a finished element: never touched
    // Starts from all shown. An object in "CastConstIP" taken for a fourth crown would put another
    // step between the third crown and the row with all shown.
    const std::vector<std::vector<int>> telescopic = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (const auto& expected : telescopic) {
        Run(33693);
        EXPECT_EQ((std::vector<int>{crowns[0]->IsVisible(), crowns[1]->IsVisible(), crowns[2]->IsVisible()}), expected);
    }
    // None shown: all come back.
    for (CTestObject* c : crowns)
        c->SetVisible(0);
    Run(33693);
    // Crown 1 is checked because it tells "all" from "the first alone"; crown 0 would be visible
    // in both.
    EXPECT_EQ(crowns[1]->IsVisible(), 1);
}

// With one crown, "all" and "the first alone" are the same state, so the cycle must skip to hidden
// and back instead of seeming to do nothing.
TEST_F(CastingCommands, ASingleTelescopicCrownSwitchesOnAndOff)
{
    Start();
    CTestObject* crown = AddEntry(Element("Telescopic Crown", 10));
    Run(33693);
    EXPECT_EQ(crown->IsVisible(), 0);
    Run(33693);
    EXPECT_EQ(crown->IsVisible(), 1);
}

TEST_F(CastingCommands, HighlightConstructionSavesAndRestoresTheColour)
{
    Start();
    CTestObject* element = AddEntry({"Clasp", "CastConstIP"});
    element->SetColor(0x123456);
    // The highlight replaces the object's own colour, and the second run must bring back exactly
    // the value from before, so it has to be kept somewhere between the two runs.
    Run(33657);
    EXPECT_EQ(element->GetColor(), 0x434396);
    Run(33657);
    EXPECT_EQ(element->GetColor(), 0x123456);
}

TEST_F(CastingCommands, ToggleShowHideFlipsEverythingAndTheOffsetFollowsTheModel)
{
    Start();
    CTestObject* model = AddEntry(kFixed);
    CTestObject* offset = AddEntry({"RetentionOffset", "", 2, 1});
    CTestObject* hidden = AddEntry({"Hidden", "", 2, 0});
    // A locked object does not enable this command by itself, but it is flipped along with the
    // rest once the command runs.
    CTestObject* locked = AddEntry({"Locked", "", 2, 1, 12, -1, 1});
    Run(33069);
    EXPECT_EQ(model->IsVisible(), 0);
    // Follows the model to hidden. A plain flip would give the same result here; the second run
    // below separates the two.
    EXPECT_EQ(offset->IsVisible(), 0);
    EXPECT_EQ(hidden->IsVisible(), 1);
    EXPECT_EQ(locked->IsVisible(), 0);
    // Without the model the offset keeps its state.
    model->m_nEditLock = 1;
    model->SetName("Model");
    Run(33069);
    EXPECT_EQ(offset->IsVisible(), 0);
    EXPECT_EQ(hidden->IsVisible(), 0);
}

// Decides between the model and a primary crown by what is visible. An opaque model wins even over
// a shown crown, a transparent one gives way to it, and a hidden one is not used. The chosen
// object stays visible and the others are hidden.
TEST_F(CastingCommands, TelescopicCrownChoosesItsTarget)
{
    const struct {
        const char* what;
        int modelVisible, modelMode, crownVisible;
        const char* target; // null: nothing happens
        int followModel;
    } cases[] = {
        {"opaque model", 1, 12, 1, "FixedModel", 1},
        {"transparent model, no crown shown", 1, 11, 0, "FixedModel", 1},
        {"transparent model, crown shown", 1, 11, 1, "C1", 0},
        {"hidden model", 0, 12, 1, "C1", 0},
        {"nothing shown", 0, 12, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        RecordTools();
        CTestObject* model = AddEntry({"FixedModel", "", 2, c.modelVisible, c.modelMode});
        // Hidden in each case, so choosing "C1" shows that the first visible crown is taken, not
        // the first in the scene.
        AddEntry({"C0", "ConeSegmented", 2, 0});
        AddEntry({"C1", "ConeSegmented", 2, c.crownVisible});
        CTestObject* other = AddEntry(kAntagonist);
        m_Requests.clear();
        m_RequestNames.clear();
        // Drops the updates from building the scene; the hints compared below then come from the
        // command alone.
        m_View.m_Hints.clear();
        Run(33672);
        if (!c.target) {
            EXPECT_TRUE(m_Requests.empty());
            // Without a target the scene must stay untouched, so the antagonist is still shown.
            EXPECT_EQ(other->IsVisible(), 1);
        } else {
            ASSERT_EQ(m_Requests.size(), 1u);
            EXPECT_EQ(m_Requests[0].mode, 10);
            // Tells the tool whether it works on the model (1) or on a crown (0).
            EXPECT_EQ(m_Requests[0].option, c.followModel);
            EXPECT_EQ(m_RequestNames[0], std::vector<std::string>{c.target});
            EXPECT_EQ(other->IsVisible(), 0);
            EXPECT_EQ(m_Requests[0].objects[0]->IsVisible(), 1);
            // A crown target makes the views fit; the model keeps the camera.
            EXPECT_EQ(m_View.m_Hints, c.followModel ? std::vector<int>{} : std::vector<int>{0});
            // With a crown as target the model is hidden too, even when it was shown transparent
            // before the command.
            EXPECT_EQ(model->IsVisible(), c.followModel);
        }
        // The table of openers is reached through Get() and does not belong to the session, so
        // ending the session would not remove the recorders. They are taken out here, before the
        // next case registers its own.
        for (EQnlTool tool : AllTools())
            CQNLToolEntryPoints::Get().Register(tool, nullptr);
        m_pSession.reset();
    }
}

TEST_F(CastingCommands, OcclusionPlotOpensItsToolOnlyWhenNoneShows)
{
    Start();
    RecordTools();
    AddScene({kAntagonist, kFixed});
    Run(33626);
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_EQ(m_Requests[0].tool, EQnlTool::kOcclusionPlot);
    // An open occlusion display is the view tool's business: no second dialog.
    for (int state : {1, 2, 3}) {
        App().m_nOcclusionPlot = state;
        Run(33626);
    }
    App().m_nMaterialThickness = 1;
    Run(33662);
    EXPECT_EQ(m_Requests.size(), 1u);
    App().m_nMaterialThickness = 0;
    Run(33662);
    ASSERT_EQ(m_Requests.size(), 2u);
    EXPECT_EQ(m_Requests[1].tool, EQnlTool::kMaterialThickness);
}

// Runs the export three times: cancelled, written and failed. Only the written file may move the
// order to state 3, mark it modified and store the new folder.
TEST_F(CastingCommands, ExportCastingWritesTheCastingAndMarksTheOrderExported)
{
    Start();
    auto* casting = new CObjTriMesh;
    MakeSheet(*casting, 2, 2);
    Doc().AddObject(nullptr, casting, 0);
    // Export finds the casting by name and group, and no other construction element may be in the
    // scene.
    casting->SetName("FinalConstruction");
    casting->SetGroupName("CastConst");
    Doc().m_Order.m_JobId = "00042";
    App().m_DataPath = TestTempDir("export-casting").string();

    // Cancel: nothing written, the order unchanged.
    HeadlessUI().m_FileDialogAnswers.push_back({});
    Run(33645);
    EXPECT_EQ(Doc().m_Order.m_nState, 0);
    EXPECT_FALSE(Doc().m_bOrderModified);
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    // The suggested name is the order's job id with the STL extension.
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].fileName, "00042.stl");
    EXPECT_FALSE(HeadlessUI().m_FileDialogs[0].open);

    const std::filesystem::path path = TestTempDir("export-casting") / "out" / "00042.stl";
    // The folder has to exist before the run, because the export does not create it, as the last
    // part of the test shows.
    std::filesystem::create_directories(path.parent_path());
    HeadlessUI().m_FileDialogAnswers.push_back({path.string()});
    Run(33645);
    ASSERT_TRUE(std::filesystem::exists(path));
    // Size of a binary STL file: 80 bytes of header and 4 for the triangle count make 84, then
    // each triangle takes 12 floats (48 bytes) and a 2-byte attribute, 50 in all. A text file or a
    // lost triangle would change the sum.
    EXPECT_EQ(std::filesystem::file_size(path), 84u + 50u * casting->m_Triangles.size());
    EXPECT_EQ(Doc().m_Order.m_nState, 3);
    EXPECT_TRUE(Doc().m_bOrderModified);
    // The folder of the written file becomes the data path.
    EXPECT_EQ(App().m_DataPath, path.parent_path().string());

    // A file that cannot be written: reported, the order not touched again.
    Doc().m_Order.m_nState = 2;
    const std::string missing = (path.parent_path() / "missing" / "x.stl").string();
    HeadlessUI().m_FileDialogAnswers.push_back({missing});
    Run(33645);
    EXPECT_EQ(Doc().m_Order.m_nState, 2);
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(),
              "Error exporting the casting!\n" + missing + " cannot be created: No such file or directory.")
        << "the message names the file and the cause";
}

// While a display is open, the menu command goes to the active element of the view instead of
// opening a dialog. State 1 closes the tool, states 2 and 3 switch the antagonist, and an open
// thickness display is closed.
TEST_F(CastingCommands, OpenOcclusionAndThicknessDisplaysAreClosedOrSwitchedThroughTheViewTool)
{
    Start();
    RecordTools();
    AddScene({kAntagonist, kFixed, Element("Clasp")});
    CQNLView view(&Doc());
    // The commands find the view through the application context, so this one replaces the
    // session's context for the test and points to the local view.
    CQNLFixedAppContext context(&Doc(), &view, &App());
    SetQnlAppContext(&context);
    // Counts the calls instead of acting on them, so the application states stay as the test sets
    // them.
    struct Tool : CQNLInteractionElement {
        void CloseTool() override { ++m_nCloses; }
        void ToggleAntagonist() override { ++m_nToggles; }
        int m_nCloses = 0, m_nToggles = 0;
    } tool;
    view.SetActiveElement(&tool);
    // The counts add up over the loop: the 1 under closes in the second and third row is the call
    // from the first.
    const struct {
        int occlusion, closes, toggles;
    } steps[] = {{1, 1, 0}, {2, 1, 1}, {3, 1, 2}};
    for (const auto& s : steps) {
        App().m_nOcclusionPlot = s.occlusion;
        Run(33626);
        EXPECT_EQ(tool.m_nCloses, s.closes) << s.occlusion;
        EXPECT_EQ(tool.m_nToggles, s.toggles) << s.occlusion;
    }
    App().m_nMaterialThickness = 1;
    Run(33662);
    EXPECT_EQ(tool.m_nCloses, 2);
    EXPECT_TRUE(m_Requests.empty());
    // The view and the context hold pointers to local objects. The tool is detached and the
    // session made the context again before these locals are destroyed, so that later code does
    // not reach a dead object.
    view.SetActiveElement(nullptr);
    SetQnlAppContext(m_pSession.get());
}
