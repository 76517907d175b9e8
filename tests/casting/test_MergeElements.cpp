// Merge Elements, Separate Elements and Remove Penetration on the document: the final
// construction and its locked copies, the extras, undo, the voxel fallback, the failures and
// the mended behaviour (originals never move, no step on failure).
#include <algorithm>
#include <filesystem>

#include "casting/finishing/CCastFinalize.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "tests/casting/FinishingSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/PunchedHoles.h"

namespace {

class MergeElements : public FinishingSession {
protected:
    // A plate as the model, three overlapping element balls, a retention offset reaching into
    // the middle one and a cement gap into the last.
    void BuildScene(int elements = 3, bool extras = true)
    {
        CObjTriMesh plate;
        MakeSheet(plate, 30, 10, 1.0f, -4.0f, -5.0f, -5.0f);
        AddMesh(plate, "FixedModel", "Imported");
        const char* names[] = {"Clasp", "Lower Base", "Connector"};
        for (int i = 0; i < elements; ++i)
            m_Elements.push_back(AddBall(names[i], "CastConst", 3.0f, 4.0f * static_cast<float>(i), 0.3f * i, 0.1f * i));
        if (extras) {
            m_Extras.push_back(AddBall("RetentionOffset", "Calculated", 1.5f, 4.0f, 0.0f, 3.0f, 2));
            m_Extras.push_back(AddBall("GapNoGo", "Calculated", 1.0f, 8.0f, 0.0f, -3.0f, 2));
        }
        for (CObjTriMesh* m : m_Elements)
            m_ElementIds.push_back(m->GetId());
    }
    std::vector<CObjTriMesh*> m_Elements, m_Extras;
    std::vector<int> m_ElementIds;
};

std::vector<int> Ids(const std::vector<CObjTriMesh*>& meshes)
{
    std::vector<int> ids;
    for (const CObjTriMesh* m : meshes)
        ids.push_back(m->GetId());
    return ids;
}

} // namespace

TEST_F(MergeElements, MergeGivesACleanFinalConstructionThenUndoAndSeparateGoBack)
{
    BuildScene();
    const CObjTriMesh offsetBefore(*m_Extras[0]), gapBefore(*m_Extras[1]), firstBefore(*m_Elements[0]);
    CMonitorLogCapture log;
    ASSERT_TRUE(Doc().OnCommand(33642));
    EXPECT_TRUE(Messages().empty()) << Messages().front();

    CObjTriMesh* final = Named("FinalConstruction");
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->GetGroupName(), "CastConst");
    EXPECT_EQ(final->m_nEditLock, 0);
    EXPECT_TRUE(CheckCastingMesh(final).Passes());
    const std::vector<CObjTriMesh*> locked = InGroup("CastConst", true);
    ASSERT_EQ(locked.size(), 3u);
    EXPECT_EQ(final->m_Attributes, Ids(locked));
    EXPECT_TRUE(SameMesh(*locked[0], firstBefore)) << "the locked copy is the element as it was";
    for (int id : m_ElementIds)
        EXPECT_EQ(Doc().m_Objects.FindById(id), nullptr) << "the elements went into the undo step";
    // The extras were shifted and subtracted on copies only.
    EXPECT_TRUE(SameMesh(*m_Extras[0], offsetBefore));
    EXPECT_TRUE(SameMesh(*m_Extras[1], gapBefore));
    for (const char* line : {"Adding element 1: ", "Adding element 2: ", "Removing element 1 (Retention Offset): ",
                             "Removing element 2 (Cement Gap): ", "Merge Elements: "})
        EXPECT_TRUE(log.Has(line)) << line;
    EXPECT_FALSE(log.Has("Volumetric Fallback"));
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "autosave.tmp"));
    std::string undo;
    EXPECT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Merge Elements\tCtrl+Z");

    // Undo: the elements come back with their old ids, the merge is gone.
    Doc().OnUndo();
    EXPECT_EQ(Named("FinalConstruction"), nullptr);
    EXPECT_EQ(Ids(InGroup("CastConst")), m_ElementIds);
    EXPECT_TRUE(InGroup("CastConst", true).empty());

    // Redo, then Separate: unlocked copies with new ids, the final construction gone.
    Doc().OnUndo();
    final = Named("FinalConstruction");
    ASSERT_NE(final, nullptr);
    const std::vector<int> lockedIds = final->m_Attributes;
    CQNLCmdUI ui;
    ui.id = 33700;
    Doc().OnUpdateCommand(ui);
    EXPECT_TRUE(ui.enabled);
    ASSERT_TRUE(Doc().OnCommand(33700));
    EXPECT_EQ(Named("FinalConstruction"), nullptr);
    const std::vector<CObjTriMesh*> separated = InGroup("CastConst");
    ASSERT_EQ(separated.size(), 3u);
    EXPECT_TRUE(InGroup("CastConst", true).empty());
    for (CObjTriMesh* m : separated) {
        EXPECT_EQ(std::find(lockedIds.begin(), lockedIds.end(), m->GetId()), lockedIds.end());
        EXPECT_EQ(std::find(m_ElementIds.begin(), m_ElementIds.end(), m->GetId()), m_ElementIds.end());
    }
    EXPECT_EQ(separated[1]->GetName(), "Lower Base");
}

TEST_F(MergeElements, OneElementIsCopiedWithoutAUnion)
{
    BuildScene(1, false);
    CMonitorLogCapture log;
    Doc().OnCommand(33642);
    CObjTriMesh* final = Named("FinalConstruction");
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->m_Attributes.size(), 1u);
    EXPECT_FALSE(log.Has("Adding element"));
    EXPECT_EQ(final->GetNumTriangles(), InGroup("CastConst", true).front()->GetNumTriangles());
}

TEST_F(MergeElements, AnOpenElementTakesTheVoxelMerge)
{
    // The Booleans need one closed mesh of the two: with both open the union fails.
    BuildScene(2, false);
    for (CObjTriMesh* element : m_Elements)
        PunchHoles(*element, {element->m_Triangles[50].v[0]});
    CMonitorLogCapture log;
    Doc().OnCommand(33642);
    EXPECT_TRUE(log.Has("\n*** Volumetric Fallback ***\n"));
    EXPECT_TRUE(log.Has("Adding element 1\n"));
    CObjTriMesh* final = Named("FinalConstruction");
    ASSERT_NE(final, nullptr);
    EXPECT_TRUE(CheckCastingMesh(final).Passes());
    EXPECT_EQ(final->m_Attributes.size(), 2u);
}

TEST_F(MergeElements, FailuresChangeNothingAndKeepThePreviousUndoStep)
{
    BuildScene(2, false);
    // A previous step that must survive.
    Doc().m_Undo.Begin("Earlier Step");
    Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(m_ElementIds[0]));
    // An open sheet wider than the voxel volume can hold: both merges fail.
    CObjTriMesh huge;
    MakeSheet(huge, 2, 2, 2000.0f, 0.0f);
    AddMesh(huge, "Huge", "CastConst");
    const int objects = Doc().m_Objects.GetCount();
    Doc().OnCommand(33642);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Merging failed!");
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_EQ(Named("FinalConstruction"), nullptr);
    std::string undo;
    EXPECT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Earlier Step\tCtrl+Z");

    // No model: refused before anything runs.
    Messages().clear();
    Named("FixedModel")->SetName("Plate");
    Doc().OnCommand(33642);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("FixedModel"), std::string::npos);
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
}

TEST_F(MergeElements, SeparateRefusesAMissingElementAndIsDisabledForAnEmptyVector)
{
    BuildScene(2, false);
    Doc().OnCommand(33642);
    CObjTriMesh* final = Named("FinalConstruction");
    ASSERT_NE(final, nullptr);
    final->m_Attributes.push_back(99999);
    const int objects = Doc().m_Objects.GetCount();
    Doc().OnCommand(33700);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("99999"), std::string::npos);
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_EQ(Named("FinalConstruction"), final);

    final->m_Attributes.clear();
    CQNLCmdUI ui;
    ui.id = 33700;
    Doc().OnUpdateCommand(ui);
    EXPECT_FALSE(ui.enabled);
}
