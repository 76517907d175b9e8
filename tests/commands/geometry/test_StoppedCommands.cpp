// Commands over several objects that the user stops with ESC. A scan-processing command over
// clouds: no result reaches the document, however many were already computed; without ESC every
// result is handed over in order. A toolbox command over meshes: the mesh that saw ESC gives no
// result and no failure message, the others go on.
#include <gtest/gtest.h>

#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/scanmodules/ScanProcessingCommand.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

class StoppedCommands : public MeshCommandFixture {
protected:
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            out.push_back(o->GetName() + "/" + o->GetGroupName());
        return out;
    }
    template <class T> T* Add(T* object, const char* name)
    {
        object->SetName(name);
        Doc().AddObject(nullptr, object, 0);
        return object;
    }
};

} // namespace

TEST_F(StoppedCommands, EscWhileScanCloudsAreWorkedOnHandsNoneOver)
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

TEST_F(StoppedCommands, EscOnOneMeshDropsItWithoutAMessage)
{
    std::vector<CObjTriMesh*> meshes;
    for (const char* name : {"A", "B"}) {
        auto* mesh = new CObjTriMesh;
        MakeSheet(*mesh, 3, 3);
        meshes.push_back(Add(mesh, name));
    }
    CEscOnceUI ui;
    ui.m_CancelAfterPumps = 1;
    CInstalledUI installed(ui);
    int calls = 0;
    {
        CQNLToolboxCommand command(Doc(), "Reduce Mesh");
        // The first mesh sees ESC and its work fails, as a stopped reduction does.
        command.ForEachMesh(meshes, 1, "Reduced", true, "Error Reducing Mesh", [&calls](CObjTriMesh* mesh, CObjTriMesh* result) {
            *result = *mesh;
            result->m_Points[0].z += 1.0f;
            return QnlProgress().SetProgress(++calls * 10) ? -1 : 0;
        });
    }
    EXPECT_EQ(calls, 2) << "the second mesh still runs";
    EXPECT_EQ(Names(), (std::vector<std::string>{"A/", "B/", "B/Reduced"}));
    EXPECT_TRUE(ui.m_Messages.empty()) << "no failure message for the stopped mesh";
}
