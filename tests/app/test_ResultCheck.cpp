// The one check where command results enter the document: a result holding a coordinate that
// is no number is refused, the command's message names it, and the document is as it was
// before the command (its undo step taken back, objects added outside a step deleted).
#include <gtest/gtest.h>

#include <limits>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLEventGuard.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/TriMeshFixtures.h"
#include "tests/support/VeltScanFiles.h"

using namespace velt_files;

namespace {

class ResultCheck : public MeshCommandFixture {
protected:
    CObjPtCloud* AddCloud(const char* name, float x)
    {
        auto* cloud = new CObjPtCloud;
        CQNLPt p;
        p.x = x;
        cloud->AddPoint(p);
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
};

} // namespace

// A transform file that is a proper rotation with a large, finite shift moves a scan whose
// points lie far out past the largest float: Pre-Registration's result is refused, both scans
// stay where they were and the undo step is not left half done.
TEST_F(ResultCheck, PreRegistrationWhoseResultOverflowsLeavesTheDocumentAsItWas)
{
    CObjPtCloud* near = AddCloud("Near", 1.0f);
    CObjPtCloud* far = AddCloud("Far", 3e38f);
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 2, 2, 1.0f);
    mesh->SetName("Sheet");
    Doc().AddObject(nullptr, mesh, 0);
    const std::string shift = (std::filesystem::path(App().m_DataPath) / "shift.bin").string();
    WriteBinaryTrafo(shift, {1, 0, 0, 0, 1, 0, 0, 0, 1, 3e38f, 0, 0});

    HeadlessUI().m_FileDialogAnswers = {{shift}, {shift}, {shift}};
    RunOn(33145, {near, far, mesh});
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{near, far, mesh}));
    EXPECT_EQ(far->m_Points[0].x, 3e38f);
    EXPECT_EQ(UndoText().find("Pre-Registration"), std::string::npos);
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(),
              "Pre-Registration failed: its result \"Far\" holds coordinates that are not numbers (NaN or "
              "infinite). The document is left as it was.");

    // The same file on the scans it can move is taken.
    HeadlessUI().Reset();
    HeadlessUI().m_FileDialogAnswers = {{shift}};
    RunOn(33145, {near});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    ASSERT_EQ(Objects().size(), 3u);
    EXPECT_NE(UndoText().find("Pre-Registration"), std::string::npos);
}

// A handler of the window system (a tool's button) that adds a result without an undo step is
// checked when it returns: the object without finite coordinates leaves again, the finite one
// stays.
TEST_F(ResultCheck, GuardedHandlerResultsAreCheckedWhenItReturns)
{
    CObjPtCloud* kept = nullptr;
    QnlRunGuarded([&] {
        kept = AddCloud("Finite", 2.0f);
    });
    EXPECT_EQ(Objects(), std::vector<CQNLObject*>{kept});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());

    QnlRunGuarded([&] {
        AddCloud("Broken", std::numeric_limits<float>::quiet_NaN());
    });
    EXPECT_EQ(Objects(), std::vector<CQNLObject*>{kept});
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"The command failed: its result \"Broken\" holds coordinates that are not "
                                       "numbers (NaN or infinite). The document is left as it was."});
}
