// A toolbox command over several objects that the user stops with ESC: no result reaches the
// document, however many were already computed, and the undo step stays the one before; without
// ESC every result is handed over in order. Both loops, the meshes' and the scan clouds'.
#include <gtest/gtest.h>

#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/scanmodules/ScanProcessingCommand.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

class PendingResults : public MeshCommandFixture {
protected:
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            out.push_back(o->GetName() + "/" + o->GetGroupName());
        return out;
    }
    std::string UndoName()
    {
        std::string name;
        Doc().m_Undo.GetMenuName(name);
        return name;
    }
    template <class T> T* Add(T* object, const char* name)
    {
        object->SetName(name);
        Doc().AddObject(nullptr, object, 0);
        return object;
    }
};

} // namespace

TEST_F(PendingResults, EscWhileMeshesAreWorkedOnHandsNoneOver)
{
    std::vector<CObjTriMesh*> meshes;
    for (const char* name : {"A", "B", "C"}) {
        auto* mesh = new CObjTriMesh;
        MakeSheet(*mesh, 3, 3);
        meshes.push_back(Add(mesh, name));
    }
    Doc().m_Undo.Begin("Earlier step");
    Doc().m_Undo.RecordCreatedId(meshes[0]->GetId());
    const std::vector<std::string> before = Names();
    // Each mesh reports progress; ESC is seen at the second mesh's report.
    const auto work = [](CObjTriMesh* mesh, CObjTriMesh* result) {
        static int value = 0;
        *result = *mesh;
        QnlProgress().SetProgress(++value % 999 + 1);
        return 0;
    };
    {
        CScriptedEsc esc(2);
        CQNLToolboxCommand command(Doc(), "Smoothing");
        command.ForEachMesh(meshes, 0, "Smoothed", true, "failed", work);
        EXPECT_FALSE(command.Changed());
    }
    EXPECT_EQ(Names(), before) << "the document as it was";
    EXPECT_EQ(UndoName(), "Earlier step");
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    {
        CScriptedEsc never(-1);
        CQNLToolboxCommand command(Doc(), "Smoothing");
        command.ForEachMesh(meshes, 0, "Smoothed", true, "failed", work);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"A/Smoothed", "B/Smoothed", "C/Smoothed"}));
    EXPECT_EQ(UndoName(), "Smoothing");
}

TEST_F(PendingResults, EscWhileScanCloudsAreWorkedOnHandsNoneOver)
{
    std::vector<CQNLObject*> clouds;
    for (const char* name : {"Scan 1", "Scan 2"}) {
        auto* cloud = new CObjPtCloud;
        cloud->AddPoint(CQNLPt());
        clouds.push_back(Add(cloud, name));
    }
    const std::vector<std::string> before = Names();
    int calls = 0;
    const auto work = [&calls](CObjPtCloud* cloud, CObjPtCloud* result, int) {
        *result = *cloud;
        QnlProgress().SetProgress(++calls * 10);
        return 0;
    };
    {
        CScriptedEsc esc(1);
        CScanProcessingCommand command(Doc(), nullptr, "Filtering Clouds", "Filtering...");
        command.ForEachCloud(clouds, 0, "Filtered", [](int) { return std::string("failed"); }, work);
    }
    EXPECT_EQ(calls, 1) << "the loop stops at the cloud that saw ESC";
    EXPECT_EQ(Names(), before);
    {
        CScriptedEsc never(-1);
        CScanProcessingCommand command(Doc(), nullptr, "Filtering Clouds", "Filtering...");
        command.ForEachCloud(clouds, 0, "Filtered", [](int) { return std::string("failed"); }, work);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Scan 1/Filtered", "Scan 2/Filtered"}));
}
