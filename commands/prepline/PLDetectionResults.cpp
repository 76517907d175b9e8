/*
 * Runs a detector over the selected meshes and point clouds and turns each outcome into document
 * objects or a failure message. PLDetectEach creates empty result objects of the input's own type,
 * lets the matching callback fill them and passes them to PLTakeDetection, which either adds them
 * or disposes of them. One toolbox command spans the whole loop, so all replacements share one
 * undo step. A failed object does not stop those after it.
 */
#include "commands/prepline/PLDetectionResults.h"

#include <string>

#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

void PLShowAsLine(CObjPtCloud* line)
{
    line->SetColor(0xFFFF);
    line->SetDisplayMode(CQNLObject::kPolyline);
    line->SetPointSize(2.0f);
    line->m_DisplayFlags |= 2 | 4;
}

void PLTakeDetection(CQNLToolboxCommand& command, CQNLObject* object, int result, bool tell, CObjPtCloud* line,
                     CQNLObject* cap, CQNLObject* jaw)
{
    if (result != 0) {
        // Cap and jaw are freed here and the line by Fail, so the caller must not touch the three
        // after a failure.
        delete cap;
        delete jaw;
        CQNLToolboxCommand::Fail(line, tell ? StrFormat("Could not find prepline in object %s", object->GetName().c_str())
                                            : std::string());
        return;
    }
    command.AddResult(object, jaw, 1, "Jaw", false);
    command.AddResult(object, cap, 1, "Cap", false);
    cap->SetColor(255);
    command.AddResult(object, line, 1, "Prepline", false);
    PLShowAsLine(line);
    // Comes last, because the object is the source of the three results added above.
    command.MoveToUndo(object);
}

void PLDetectEach(CQNLDoc& doc, const std::vector<CQNLObject*>& selection, const PLDetectionCalls& calls)
{
    CQNLToolboxCommand command(doc, "Detect Prepline", "Detecting prepline...");
    // The document changes the selection while objects are replaced.
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        auto* mesh = dynamic_cast<CObjTriMesh*>(object);
        auto* cloud = dynamic_cast<CObjPtCloud*>(object);
        if (!mesh && !cloud)
            continue;
        auto* line = new CObjPtCloud;
        CQNLObject* cap = nullptr;
        CQNLObject* jaw = nullptr;
        int result = -1;
        if (mesh) {
            auto* meshCap = new CObjTriMesh;
            auto* meshJaw = new CObjTriMesh;
            cap = meshCap;
            jaw = meshJaw;
            result = calls.mesh(mesh, line, meshCap, meshJaw);
        } else {
            auto* cloudCap = new CObjPtCloud;
            auto* cloudJaw = new CObjPtCloud;
            cap = cloudCap;
            jaw = cloudJaw;
            result = calls.cloud(cloud, line, cloudCap, cloudJaw);
        }
        // The short circuit asks tell only about failures, so a callback that ignores the result
        // and just checks the mode cannot report a success as failed.
        PLTakeDetection(command, object, result, result != 0 && calls.tell(result), line, cap, jaw);
    }
}
