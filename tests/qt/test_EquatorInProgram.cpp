// "Equator" (33219) in the real program on a real scan: a crown cut from the segmented upper
// arch stands in the document, the command goes through the main window's command route (the
// lone mesh is taken at once), the stump axis and the closed equator join the document beside
// the crown, and Edit > Undo takes both away again.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjLine.h"
#include "tests/analysis/tooth/LabelledTooth.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"

TEST(EquatorInProgram, TheCrownGetsItsAxisAndEquatorAndUndoTakesThemAway)
{
    if (!std::filesystem::exists(SharedDataPath("dental/upper_ios_100k.ply")))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettings("qt-equator");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* tooth = new CObjTriMesh;
    ASSERT_TRUE(labelled_tooth::CutLargestTooth(*tooth));
    tooth->SetName("Crown");
    run.Doc().AddObject(nullptr, tooth, 0);
    run.Doc().UpdateAllViews(0);
    QApplication::processEvents();
    const size_t before = DocumentObjects(run.Doc()).size();

    ASSERT_TRUE(SendFrameCommand(33219)) << "the frame offers the command";
    CObjLine* axis = nullptr;
    CObjPtCloud* equator = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc())) {
        if (o->GetGroupName() == "Axis")
            axis = dynamic_cast<CObjLine*>(o);
        if (o->GetGroupName() == "Equator")
            equator = dynamic_cast<CObjPtCloud*>(o);
    }
    ASSERT_NE(axis, nullptr);
    ASSERT_NE(equator, nullptr);
    EXPECT_EQ(axis->GetName(), "Crown");
    EXPECT_EQ(equator->GetNumPoints(), 200);
    EXPECT_EQ(equator->m_DisplayFlags & CObjPtCloud::kFlagLineClosed, CObjPtCloud::kFlagLineClosed);
    float b[6], e[6];
    tooth->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    equator->GetBoundingBox(e[0], e[1], e[2], e[3], e[4], e[5]);
    EXPECT_GT(e[4], b[4]) << "round the crown, within its height";
    EXPECT_LT(e[5], b[5]);
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), before + 2);

    ASSERT_TRUE(run.Choose("Undo Calc Equator", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), before);
}
