// The reduced coping commands in the real program: a crown-shaped coping and its offset coping
// lie in the document, the user turns the view to look at the tooth from the front, runs Find
// Reduction Area Front through the frame's command route (the coping in the selection dialog,
// the threshold angles confirmed) and then Partly Reduced Coping Front (the coping, then the
// offset coping, the angles and the reduction distance): the reduced coping replaces the coping,
// and Edit > Undo brings the coping back.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/view/CQNLView.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/OffsetTableFixtures.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/qt/SelectionDialogRun.h"

namespace {

// Confirms the next modal dialog with OK when its title is the one expected, then runs next.
void AcceptWhenShown(const char* title, bool& answered, std::function<void()> next = {})
{
    WhenModalShown([title, &answered, next](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), title);
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        if (next)
            next();
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
}

void WaitFor(const bool& flag)
{
    for (int round = 0; round < 200 && !flag; ++round)
        QTest::qWait(20);
}

// The transition curve bears the coping's name: the coping is the first entry of that name.
void ChooseFirstAndOk(CObjectSelectionDlg& dlg, const std::string& entry)
{
    auto* list = ControlOf<QListWidget>(dlg, IDC_SEL_LIST);
    ASSERT_NE(list, nullptr);
    const auto found = list->findItems(QString::fromStdString(entry), Qt::MatchStartsWith);
    ASSERT_FALSE(found.empty()) << entry;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found[0]).center());
    QTest::mouseClick(ControlOf<QPushButton>(dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
}

CObjTriMesh* InGroup(CQNLDoc& doc, const char* group)
{
    for (CQNLObject* o : DocumentObjects(doc))
        if (o->GetGroupName() == group)
            return dynamic_cast<CObjTriMesh*>(o);
    return nullptr;
}

} // namespace

TEST(ReducedCopingInProgram, FindAreaThenPartlyReducedFrontAndUndo)
{
    auto* coping = new CObjTriMesh;
    tablefixtures::MakeCrownShape(*coping, 36, 6, 10, 4.0f, 6.0f);
    coping->SetName("Coping");
    // The offset coping: the coping moved 0.4 mm inwards, every border closed.
    coping->CalcAvgEdgeLength();
    auto* offset = new CObjTriMesh;
    CVorlo_Tools tools;
    ASSERT_EQ(tools.OffsetAndClip(coping, offset, std::vector<float>(coping->GetNumPoints(), -0.4f), nullptr), 0);
    offset->SetName("Offset");

    UseFreshSettings("qt-reduced-coping", 1);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    run.Doc().AddObject(nullptr, coping, 0);
    run.Doc().AddObject(nullptr, offset, 0);
    auto* view = LeftPaneView(run);
    ASSERT_NE(view, nullptr);
    TurnView(*view, EViewSide::kFront);

    // Find Reduction Area Front: the transition curve beside the coping.
    ASSERT_TRUE(SendFrameCommand(33386));
    CObjectSelectionDlg* select = ShownSelectionDialog();
    ASSERT_NE(select, nullptr);
    bool angles = false;
    AcceptWhenShown("Find Reduction Area", angles);
    ChooseAndOk(*select, "Coping");
    WaitFor(angles);
    ASSERT_TRUE(angles);
    QApplication::processEvents();
    CObjPtCloud* curve = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Transition curve")
            curve = dynamic_cast<CObjPtCloud*>(o);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetName(), "Coping");
    EXPECT_GT(curve->GetNumPoints(), 10);

    // Partly Reduced Coping Front: coping, offset coping, angles, distance.
    ASSERT_TRUE(SendFrameCommand(33387));
    select = ShownSelectionDialog();
    ASSERT_NE(select, nullptr);
    ChooseFirstAndOk(*select, "Coping");
    select = ShownSelectionDialog();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*select)->Window()->windowTitle(), "Select Offset Coping");
    bool distance = false;
    angles = false;
    AcceptWhenShown("Find Reduction Area", angles, [&distance] { AcceptWhenShown("Partly Reduced Coping", distance); });
    ChooseAndOk(*select, "Offset");
    WaitFor(angles);
    WaitFor(distance);
    ASSERT_TRUE(distance) << "the reduction distance was asked";
    QApplication::processEvents();

    CObjTriMesh* reduced = InGroup(run.Doc(), "Reduced Coping");
    ASSERT_NE(reduced, nullptr) << "the reduced coping is in the document";
    EXPECT_EQ(reduced->GetName(), "Coping");
    EXPECT_GT(reduced->GetNumTriangles(), 1000);
    std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    EXPECT_EQ(std::count(objects.begin(), objects.end(), coping), 0) << "the coping went into the undo step";

    ASSERT_TRUE(run.Choose("Undo Reduced Coping", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    objects = DocumentObjects(run.Doc());
    EXPECT_EQ(std::count(objects.begin(), objects.end(), coping), 1) << "Undo brings the coping back";
    EXPECT_EQ(InGroup(run.Doc(), "Reduced Coping"), nullptr);
}
