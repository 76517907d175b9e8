// The framework command "Detect Prepline": every selected stump (mesh or point cloud) is replaced
// by its jaw, its cap and its preparation line, all in one undo step.

#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/prepline/PLDetectionResults.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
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
        // The viewer modes end with their viewer and never with results.
        PLTakeDetection(command, object, result, mode == 0, line, cap, jaw);
    }
}
