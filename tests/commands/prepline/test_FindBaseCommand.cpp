// "Find Base" (33197) through the dispatcher: a red closed base curve and a base direction per
// cavity, a message for a scan without a base and the next object still processed, one undo
// step.
#include <gtest/gtest.h>

#include "core/model/CQNLDataStructure.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjLine.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/prepline/CavityFixtures.h"

namespace {

// Runs command 33197 once on a flat scan, a cavity mesh and a cavity cloud, then checks messages,
// result groups and undo. AddCavity puts the generated inputs into the document, and InGroup
// collects results by group name, so the test needs no pointers from the command. The object count
// taken before the run is the reference for both the added results and the undo.
class FindBaseCommand : public MeshCommandFixture {
protected:
    // The type is chosen at compile time: CObjTriMesh takes the mesh generator, any other T the
    // cloud generator.
    template <class T> T* AddCavity(const char* name, float depth)
    {
        auto* object = new T;
        if constexpr (std::is_same_v<T, CObjTriMesh>)
            cavity_fixtures::MakeCavityMesh(*object, 0.1f, depth);
        else
            cavity_fixtures::MakeCavityCloud(*object, 0.05f, depth);
        object->SetName(name);
        Doc().AddObject(nullptr, object, 0);
        return object;
    }
    std::vector<CQNLObject*> InGroup(const char* group)
    {
        std::vector<CQNLObject*> out;
        Doc().m_Objects.CollectByGroup(group, out);
        return out;
    }
};

} // namespace

TEST_F(FindBaseCommand, EachCavityGetsItsBaseAndAFlatScanIsNamed)
{
    // Depth 0 leaves no cavity; being first in the selection, this failure must not stop the two
    // objects after it.
    CObjTriMesh* flat = AddCavity<CObjTriMesh>("Flat", 0.0f);
    CObjTriMesh* mesh = AddCavity<CObjTriMesh>("Inlay 16", cavity_fixtures::kFloorDepth);
    CObjPtCloud* cloud = AddCavity<CObjPtCloud>("Inlay 26", cavity_fixtures::kFloorDepth);
    const int before = Doc().m_Objects.GetCount();
    RunOn(33197, {flat, mesh, cloud});
    // Comparing the whole list also proves that neither cavity raised a message.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Could not find base in object Flat"});
    const std::vector<CQNLObject*> curves = InGroup("Base curve");
    const std::vector<CQNLObject*> axes = InGroup("Base dir");
    ASSERT_EQ(curves.size(), 2u);
    ASSERT_EQ(axes.size(), 2u);
    // Two curves plus two directions make the 4 added objects.
    EXPECT_EQ(Doc().m_Objects.GetCount(), before + 4) << "the sources stay";
    const char* names[] = {"Inlay 16", "Inlay 26"};
    // Index i pairs curve, axis and name, so both groups must keep the selection order.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(curves[i]->GetName(), names[i]);
        EXPECT_EQ(curves[i]->GetColor(), 255);
        EXPECT_EQ(curves[i]->GetDisplayMode(), CQNLObject::kPolyline);
        EXPECT_TRUE(curves[i]->m_DisplayFlags & 2);
        auto* axis = dynamic_cast<CObjLine*>(axes[i]);
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->GetColor(), 255);
        float sx, sy, sz, ex, ey, ez;
        axis->GetStartPoint(sx, sy, sz);
        axis->GetEndPoint(ex, ey, ez);
        EXPECT_NEAR(sz, cavity_fixtures::kFloorDepth, 0.05f);
        // For a unit vector, a z rise of at least 0.999 allows a tilt of about 2.6 degrees.
        EXPECT_NEAR(ez - sz, 1.0f, 1e-3f) << "the unit direction points up, out of the cavity";
    }
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    Doc().OnUndo();
    EXPECT_TRUE(InGroup("Base curve").empty());
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
}
