// "Create Model" with insertable stumps in the real program with its Qt windows: two teeth cut
// out of a real scan are the stumps and the rest of the scan is the jaw; the command comes
// through the frame's command route, the stumps and the jaw are chosen in the selection
// dialogs, the parameter dialog is confirmed with its defaults, the model base is moved with a
// right drag and confirmed with Enter; the caps and the jaw model are closed manifold solids,
// and Edit > Undo brings the scan parts back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <vector>

#include "app/document/CQNLDocCommandSupport.h"
#include "objects/CObjTriMesh.h"
#include "resources/ModelCreationIds.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/StumpScans.h"
#include "tests/support/TestSupport.h"
#include "tools/modelling/CCreateModelClipDlg.h"

namespace {

std::vector<CObjTriMesh*> MeshesOfGroup(CQNLDoc& doc, const std::string& group)
{
    std::vector<CObjTriMesh*> out;
    for (CQNLObject* o : DocumentObjects(doc))
        if (o->GetGroupName() == group)
            if (auto* mesh = dynamic_cast<CObjTriMesh*>(o))
                out.push_back(mesh);
    return out;
}

float LowestZ(const CQNLObject& o)
{
    float x0, x1, y0, y1, z0, z1;
    o.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    return z0;
}

CObjTriMesh* AddMesh(CProgramRun& run, const CObjTriMesh& part, const std::string& name)
{
    auto* mesh = new CObjTriMesh(part);
    run.Doc().AddObject(nullptr, mesh, 0);
    mesh->SetName(name);
    return mesh;
}

// Clicks the entries that start with the texts (CTRL keeps the earlier ones), then OK.
void ChooseSeveralAndOk(CObjectSelectionDlg& dlg, const std::vector<std::string>& entries)
{
    auto* list = ControlOf<QListWidget>(dlg, IDC_SEL_LIST);
    ASSERT_NE(list, nullptr);
    for (const std::string& entry : entries) {
        const auto found = list->findItems(QString::fromStdString(entry), Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1) << entry;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(found[0]).center());
    }
    QTest::mouseClick(ControlOf<QPushButton>(dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
}

} // namespace

TEST(CreateModelInProgram, StumpCapsAndJawModelFromARealScanThenUndo)
{
    QNL_REQUIRE_SHARED_DATA();
    StumpScan scan;
    ASSERT_TRUE(LoadStumpScan({3, 14}, scan));
    UseFreshSettings("qt-create-model", 1);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* jaw = AddMesh(run, scan.jaw, "Jaw");
    CObjTriMesh* molar = AddMesh(run, scan.stumps[0], "Stump 3");
    CObjTriMesh* other = AddMesh(run, scan.stumps[1], "Stump 14");
    run.Doc().UpdateAllViews(0);
    QApplication::processEvents();
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Create Model");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(ControlOf<QRadioButton>(*dlg, IDC_CM_AXIS_STUMP)->isChecked());
        EXPECT_TRUE(ControlOf<QRadioButton>(*dlg, IDC_CM_RP)->isChecked());
        const std::pair<int, float> fields[] = {{IDC_CM_ROOT_LENGTH, 10.0f}, {IDC_CM_ROOT_ANGLE, 5.0f},
                                                {IDC_CM_DISTANCE, 2.0f},     {IDC_CM_ENLARGEMENT, 0.5f},
                                                {IDC_CM_THICKNESS, 0.5f},    {IDC_CM_HOLE_RADIUS, 2.0f}};
        for (const auto& [id, value] : fields)
            EXPECT_EQ(ControlOf<QLineEdit>(*dlg, id)->text().toFloat(), value) << id;
        EXPECT_FALSE(ControlOf<QCheckBox>(*dlg, IDC_CM_KEEP_OLD_DATA)->isChecked()) << "KOD starts at 0";
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    CMessageBoxesFail noMessages;
    ASSERT_TRUE(SendFrameCommand(33461)) << "the frame offers the command";
    CObjectSelectionDlg* stumps = ShownSelectionDialog();
    ASSERT_NE(stumps, nullptr) << "the stumps are asked for";
    ChooseSeveralAndOk(*stumps, {"Stump 3", "Stump 14"});
    CObjectSelectionDlg* jaws = ShownSelectionDialog();
    ASSERT_NE(jaws, nullptr) << "the jaw is asked for";
    EXPECT_EQ(QnlQtDialogPeer(*jaws)->Window()->windowTitle(), "Select Jaw");
    EXPECT_EQ(ListTexts(*jaws).size(), 1u) << "the stumps are not offered again";
    ChooseAndOk(*jaws, "Jaw");
    for (int round = 0; round < 100 && !answered; ++round)
        QTest::qWait(20);
    ASSERT_TRUE(answered) << "the parameter dialog appeared";
    CCreateModelClipDlg* tool = nullptr;
    for (int round = 0; round < 1500 && !tool; ++round) {
        tool = dynamic_cast<CCreateModelClipDlg*>(QnlActiveElement());
        if (!tool)
            QTest::qWait(20);
    }
    ASSERT_NE(tool, nullptr) << "the model base tool opened";

    // The caps are in the document before the tool ends, in place of the stumps.
    const std::vector<CObjTriMesh*> caps = MeshesOfGroup(run.Doc(), "ModelCap");
    ASSERT_EQ(caps.size(), 2u);
    for (CObjTriMesh* cap : caps) {
        EXPECT_EQ(cap->GetColor(), 0xFFE8E8);
        EXPECT_EQ(cap->GetDisplayMode(), CQNLObject::kGouraud);
    }
    EXPECT_EQ(run.Doc().m_Objects.FindById(molar->GetId()), nullptr);
    EXPECT_LT(tool->m_fUpperLimit, std::min(LowestZ(*caps[0]), LowestZ(*caps[1])));

    // The base moved with a right drag in the view, then confirmed with Enter.
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    const float x0 = tool->m_Base.m_Points[0].x, y0 = tool->m_Base.m_Points[0].y, z0 = tool->m_Base.m_Points[0].z;
    const QPoint middle(pane->width() / 2, pane->height() / 2);
    DragInPane(pane, middle, middle + QPoint(30, 20), Qt::RightButton);
    const CQNLPt& moved = tool->m_Base.m_Points[0];
    EXPECT_TRUE(moved.x != x0 || moved.y != y0 || moved.z != z0) << "the drag moved the base";
    QTest::keyClick(pane, Qt::Key_Return);
    for (int round = 0; round < 3000 && QnlActiveElement() == tool; ++round)
        QTest::qWait(20);
    EXPECT_NE(QnlActiveElement(), tool) << "Enter ended the tool";

    const std::vector<CObjTriMesh*> models = MeshesOfGroup(run.Doc(), "ModelJaw");
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0]->GetName(), "Jaw");
    EXPECT_EQ(models[0]->GetDisplayMode(), CQNLObject::kGouraud);
    for (CObjTriMesh* mesh : {caps[0], caps[1], models[0]}) {
        const EdgeCensus census = CountEdges(*mesh);
        EXPECT_EQ(census.open, 0) << mesh->GetName() << " is closed";
        EXPECT_EQ(census.nonManifold, 0) << mesh->GetName() << " is manifold";
    }
    EXPECT_EQ(run.Doc().m_Objects.FindById(jaw->GetId()), nullptr) << "the jaw model replaced the jaw";

    ASSERT_TRUE(run.Choose("Undo Create Model", "&Edit")) << "one step holds the caps and the jaw model";
    QApplication::processEvents();
    std::vector<CQNLObject*> after = DocumentObjects(run.Doc());
    EXPECT_EQ(after.size(), before.size());
    for (CQNLObject* o : before)
        EXPECT_NE(std::find(after.begin(), after.end(), o), after.end()) << o->GetName() << " is back";
    EXPECT_TRUE(MeshesOfGroup(run.Doc(), "ModelCap").empty());
    EXPECT_TRUE(MeshesOfGroup(run.Doc(), "ModelJaw").empty());
    (void)other;
}
