// A scan-processing command over several clouds that the user stops with ESC: no result reaches
// the document, however many were already computed; without ESC every result is handed over in
// order.
#include <gtest/gtest.h>

#include "commands/scanmodules/ScanProcessingCommand.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/ScriptedEsc.h"

namespace {

// Runs the same two one-point clouds through the command twice, first with a scripted ESC and then
// without. The work function copies its input, counts its calls and reports progress, and the
// document's list of names and groups is compared after each run.
class PendingResults : public MeshCommandFixture {
protected:
    // Lists "name/group" in document order; an object without a group ends in a bare slash, as in
    // "Scan 1/".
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
        // Progress is reported after the result is filled, and 0 is returned even then, so the
        // first cloud is dropped because of ESC and not through a failure code.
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
    // Two entries, not four: the results took the place of their inputs.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Scan 1/Filtered", "Scan 2/Filtered"}));
}
