// The framework command "Detect Prepline": every selected stump (mesh or point cloud) is replaced
// by its jaw, its cap and its preparation line, all in one undo step.

#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "prepline/CQNLPLDetection.h"

void CQNLPLDetection::DetectPLCommand(const std::vector<CQNLObject*>& selection, int mode)
{
    if (!m_pDoc || mode < 0 || mode > 2)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Detect Prepline", "Detecting prepline...");
    // The document changes the selection while objects are replaced.
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        auto* line = new CObjPtCloud;
        CQNLObject* cap = nullptr;
        CQNLObject* jaw = nullptr;
        int result = -1;
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(object)) {
            auto* meshCap = new CObjTriMesh;
            auto* meshJaw = new CObjTriMesh;
            cap = meshCap;
            jaw = meshJaw;
            result = DetectAndSplitMesh(mesh, m_nCommandSlices, line, meshCap, meshJaw, mode);
        } else if (auto* cloud = dynamic_cast<CObjPtCloud*>(object)) {
            auto* cloudCap = new CObjPtCloud;
            auto* cloudJaw = new CObjPtCloud;
            cap = cloudCap;
            jaw = cloudJaw;
            result = DetectAndSplitCloud(cloud, m_nCommandSlices, cloud->GetAvgPointDistance() * m_fSectionFactor,
                                         line, cloudCap, cloudJaw, mode);
        }
        if (result != 0) {
            delete cap;
            delete jaw;
            // The viewer mode ends with its viewer and never with results.
            CQNLToolboxCommand::Fail(line, mode == 0 ? StrFormat("Could not find prepline in object %s",
                                                                 object->GetName().c_str())
                                                     : std::string());
            continue;
        }
        command.AddResult(object, jaw, 1, "Jaw", false);
        command.AddResult(object, cap, 1, "Cap", false);
        cap->SetColor(255);
        command.AddResult(object, line, 1, "Prepline", false);
        line->SetColor(0xFFFF);
        line->SetDisplayMode(CQNLObject::kPolyline);
        line->SetPointSize(2.0f);
        line->m_DisplayFlags |= 2 | 4;
        command.MoveToUndo(object);
    }
}
