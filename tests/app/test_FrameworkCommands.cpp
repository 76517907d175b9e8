// The document's object and display commands: undo texts, Clear All, grid and mosaic switches,
// the display modes of all objects and of meshes, and the commands that start the selection
// road.
#include "tests/app/DocCommandFixture.h"
#include "app/dispatch/CQNLToolEntryPoints.h"

#include "objects/CObjPtCloud.h"

namespace {

using FrameworkCommands = DocCommandFixture;

} // namespace

TEST_F(FrameworkCommands, UndoMenuTextNamesTheStepAndKeepsItWhileAToolIsOpen)
{
    Start();
    CTestObject* a = Add("A", "CastConst");
    Doc().m_Undo.Begin("Delete Objects");
    Doc().MoveObjectToUndo(a);
    CQNLCmdUI ui = Update(57643);
    EXPECT_TRUE(ui.enabled);
    EXPECT_TRUE(ui.textChanged);
    EXPECT_EQ(ui.text, "Undo Delete Objects\tCtrl+Z");
    // Undo puts the object back and redraws.
    Run(57643);
    EXPECT_EQ(Doc().m_Objects.FindByName("A"), a);
    EXPECT_EQ(m_View.m_Hints.back(), 1);
    Doc().m_nToolActive = 1;
    ui = Update(57643);
    EXPECT_FALSE(ui.enabled);
    EXPECT_FALSE(ui.textChanged);
}

TEST_F(FrameworkCommands, ClearAllEmptiesTheDocumentAndResetsTheMosaic)
{
    QnlProfile().WriteProfileInt("Settings", "MosaicOn", 0);
    Start();
    EXPECT_FALSE(Update(32900).enabled);
    Add("A");
    Add("B");
    Doc().m_Undo.Begin("Step");
    Doc().m_nMosaic[1] = 1;
    Doc().m_Order.m_JobId = "00007";
    EXPECT_TRUE(Update(32900).enabled);
    Run(32900);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
    EXPECT_TRUE(Doc().m_Order.m_JobId.empty());
    EXPECT_EQ(Doc().m_nMosaic[1], 0);
    EXPECT_EQ(m_View.m_Hints.back(), 0);
    const CQNLCmdUI undo = Update(57643);
    EXPECT_EQ(undo.text, "Undo \tCtrl+Z");
    EXPECT_FALSE(undo.enabled);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}

TEST_F(FrameworkCommands, ClearAllAsksAboutAChangedOrderAndCancelKeepsIt)
{
    Start();
    Add("A");
    Doc().m_bOrderModified = true;
    HeadlessUI().m_Answers.push_back(IDCANCEL);
    Run(32900);
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Do you want to save your changes to Untitled?");
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_TRUE(Doc().m_bOrderModified);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Do you want to save your changes to Untitled?");
    // No throws the changes away.
    HeadlessUI().m_Answers.push_back(IDNO);
    Run(32900);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
    EXPECT_FALSE(Doc().m_bOrderModified);
}

TEST_F(FrameworkCommands, GridAndMosaicSwitchesAreNeverDisabled)
{
    Start();
    CTestObject* mesh = Add("M");
    CTestObject* cloud = Add("C", "", CQNLObject::kPtCloud);
    Doc().m_nToolActive = 1;
    for (unsigned id : {33479u, 33049u, 33488u})
        EXPECT_TRUE(Update(id).enabled) << id;
    Run(33479);
    EXPECT_EQ(App().m_nGrid, 1);
    EXPECT_EQ(Update(33479).check, 1);
    Run(33479);
    EXPECT_EQ(App().m_nGrid, 0);
    // Mosaic (meshes) switches the mesh entry and the meshes' colour mode only.
    Run(33049);
    EXPECT_EQ(Update(33049).check, 1);
    EXPECT_EQ(mesh->m_nColorMode, 1);
    EXPECT_EQ(cloud->m_nColorMode, 0);
    // Mosaic (objects) with only the mesh entry on switches all four off, then all on.
    EXPECT_EQ(Update(33488).check, 1);
    Run(33488);
    EXPECT_EQ((std::vector<int>(Doc().m_nMosaic, Doc().m_nMosaic + 4)), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Update(33488).check, 0);
    Run(33488);
    EXPECT_EQ((std::vector<int>(Doc().m_nMosaic, Doc().m_nMosaic + 4)), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(cloud->m_nColorMode, 1);
}

TEST_F(FrameworkCommands, ObjectDisplayModesSetCategoriesAndTickByTheirOwnList)
{
    Start();
    Doc().m_nToolActive = 1; // these commands ignore open tools
    EXPECT_FALSE(Update(33493).enabled);
    CTestObject* mesh = Add("M");
    CTestObject* plane = Add("P", "", CQNLObject::kPlane);
    // Transparent sets meshes and primitives but ticks by the meshes alone.
    Run(33494);
    EXPECT_EQ(mesh->GetDisplayMode(), 11);
    EXPECT_EQ(plane->GetDisplayMode(), 11);
    plane->SetDisplayMode(6);
    CQNLCmdUI ui = Update(33494);
    EXPECT_TRUE(ui.enabled);
    EXPECT_EQ(ui.check, 1);
    // Wireframe: meshes 4, primitives 13.
    Run(33491);
    EXPECT_EQ(mesh->GetDisplayMode(), 4);
    EXPECT_EQ(plane->GetDisplayMode(), 13);
    EXPECT_EQ(Update(33491).check, 1);
    EXPECT_EQ(Update(33490).check, 0);
    // Flat Shaded counts a point list only with normals.
    auto* list = new CObjPtCloud;
    Doc().AddObject(nullptr, list, 0);
    list->m_Points.resize(3);
    mesh->SetDisplayMode(6);
    plane->SetDisplayMode(6);
    EXPECT_EQ(Update(33492).check, 1);
    list->m_bHasNormals = true;
    EXPECT_EQ(Update(33492).check, 0);
    Run(33492);
    EXPECT_EQ(list->GetDisplayMode(), 6);
    EXPECT_EQ(Update(33492).check, 1);
    // Points: clouds and meshes.
    Run(33490);
    EXPECT_EQ(list->GetDisplayMode(), 3);
    EXPECT_EQ(mesh->GetDisplayMode(), 3);
    EXPECT_EQ(plane->GetDisplayMode(), 6);
    EXPECT_EQ(Update(33490).check, 1);
}

TEST_F(FrameworkCommands, MeshDisplayModesOfferTheMeshesNotYetInTheirMode)
{
    WriteForceObjSel0();
    Start();
    EXPECT_FALSE(Update(33054).enabled);
    CTestObject* mesh = Add("M");
    CTestObject* cloud = Add("T", "", 15);
    cloud->SetDisplayMode(14);
    mesh->SetDisplayMode(14);
    // Flat - Wireframe counts only real meshes.
    EXPECT_FALSE(Update(33215).enabled);
    EXPECT_TRUE(Update(33054).enabled);
    Doc().m_nToolActive = 1;
    EXPECT_FALSE(Update(33054).enabled);
    Doc().m_nToolActive = 0;
    // Two candidates: the dialog with the command's prompt.
    Run(33055);
    CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetPrompt(), "Draw Meshes Gouraud-Shaded");
    dlg->ChooseObjects({cloud});
    dlg->OnOK();
    EXPECT_EQ(cloud->GetDisplayMode(), 12);
    EXPECT_EQ(mesh->GetDisplayMode(), 14);
    // One candidate left: it runs at once.
    Run(33055);
    EXPECT_EQ(mesh->GetDisplayMode(), 12);
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
}

TEST_F(FrameworkCommands, ShowHideAndColoursStartTheSelectionRoad)
{
    WriteForceObjSel0();
    Start();
    CTestObject* shown = Add("Shown");
    CTestObject* hidden = Add("Hidden");
    hidden->SetVisible(0);
    CTestObject* offset = Add("RetentionOffset");
    offset->SetVisible(0);
    // The hidden offset makes Show usable, but it is never offered: nothing starts.
    hidden->m_nEditLock = 1;
    EXPECT_TRUE(Update(33042).enabled);
    Run(33042);
    EXPECT_EQ(Doc().m_nPendingCommand, -1);
    EXPECT_EQ(offset->IsVisible(), 0);
    // One hidden candidate runs at once.
    hidden->m_nEditLock = 0;
    Run(33042);
    EXPECT_EQ(Doc().m_nPendingCommand, 33042);
    EXPECT_EQ(hidden->IsVisible(), 1);
    EXPECT_EQ(offset->IsVisible(), 0);
    // Hide offers the shown objects in the dialog of its kind.
    Run(33043);
    CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetPrompt(), "Hide Objects");
    EXPECT_EQ(dlg->GetSelectionMode(), 3);
    EXPECT_EQ(dlg->GetListedObjects(), (std::vector<CQNLObject*>{shown, hidden}));
    // While the dialog is open the road's commands are disabled.
    for (unsigned id : {33042u, 33043u, 33067u, 32827u, 32926u, 32900u})
        EXPECT_FALSE(Update(id).enabled) << id;
    dlg->OnCancel();
    Run(33067);
    dlg = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetPrompt(), "Object Color");
    dlg->OnCancel();
}

TEST_F(FrameworkCommands, DeleteOffersConstructionElementsOnly)
{
    WriteForceObjSel0();
    Start();
    Add("FixedModel");
    EXPECT_FALSE(Update(32827).enabled);
    CTestObject* clasp = Add("Clasp", "CastConst");
    EXPECT_TRUE(Update(32827).enabled);
    Run(32827);
    EXPECT_EQ(Doc().m_Objects.FindByName("Clasp"), nullptr);
    EXPECT_NE(Doc().m_Objects.FindByName("FixedModel"), nullptr);
    EXPECT_TRUE(Doc().m_bOrderModified);
    EXPECT_EQ(Update(57643).text, "Undo Delete Objects\tCtrl+Z");
    Run(57643);
    EXPECT_EQ(Doc().m_Objects.FindByName("Clasp"), clasp);
}

TEST_F(FrameworkCommands, ViewAndMeasuringToolsGetTheirObjects)
{
    WriteForceObjSel0();
    Start();
    RecordTools();
    CTestObject* mesh = Add("M");
    CTestObject* hiddenCloud = Add("C", "", CQNLObject::kPtCloud);
    hiddenCloud->SetVisible(0);
    Add("Line", "", CQNLObject::kLine);
    // Set Rotation Point: the visible clouds and meshes, no pending command.
    Run(32909);
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_EQ(m_Requests[0].tool, EQnlTool::kSetRotationPoint);
    EXPECT_EQ(m_RequestNames[0], std::vector<std::string>{"M"});
    EXPECT_EQ(Doc().m_nPendingCommand, -1);
    // Point Distance 3D offers hidden objects too; with one candidate left it runs at once.
    Run(32926);
    ASSERT_NE(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    CObjectSelectionDlg::GetOpenDialog()->OnCancel();
    Doc().m_Objects.DeleteById(hiddenCloud->GetId());
    Run(32926);
    ASSERT_EQ(m_Requests.size(), 2u);
    EXPECT_EQ(m_Requests[1].tool, EQnlTool::kPointDistance3D);
    EXPECT_EQ(m_Requests[1].objects, std::vector<CQNLObject*>{mesh});
    // Object Info lists every object, locked ones included.
    Run(32825);
    EXPECT_EQ(m_Requests.back().tool, EQnlTool::kObjectInfo);
    EXPECT_EQ(m_Requests.back().objects.size(), 2u);
}

TEST_F(FrameworkCommands, TheFrameworkToolsAreAvailable)
{
    Start();
    for (EQnlTool tool : {EQnlTool::kObjectInfo, EQnlTool::kRectangularZoom, EQnlTool::kSetRotationPoint})
        EXPECT_TRUE(CQNLToolEntryPoints::Get().IsAvailable(tool)) << static_cast<int>(tool);
}

// The file commands of the menu reach the importer: each opens its file dialog (cancelled here)
// and leaves the document as it was.
TEST_F(FrameworkCommands, FileCommandsOpenTheirFileDialogs)
{
    Start();
    Add("M");
    const struct {
        unsigned id;
        const char* title;
    } cases[] = {{32870, "Import Objects"}, {32809, "Open Workspace"}, {33181, "Open Workspace"}};
    for (const auto& c : cases) {
        HeadlessUI().m_FileDialogs.clear();
        HeadlessUI().m_Answers.push_back(IDYES); // Open Workspace first asks to empty the document
        EXPECT_TRUE(Update(c.id).enabled) << c.id;
        Run(c.id);
        ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u) << c.id;
        EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, c.title);
        EXPECT_EQ(Doc().m_Objects.GetCount(), 1) << c.id;
        HeadlessUI().m_Answers.clear();
    }
}
