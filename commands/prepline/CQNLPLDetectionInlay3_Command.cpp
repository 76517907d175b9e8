// The framework command "Detect Prepline" of the curve-aligned inlay detection: every selected
// cavity (mesh or point cloud) is replaced by its jaw, its cap and its preparation line, all in
// one undo step; mode 1 opens the debug viewer per object and adds nothing.

#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/prepline/PLDetectionResults.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetectionInlay3.h"

void CQNLPLDetectionInlay3::DetectPLCommand(const std::vector<CQNLObject*>& selection, int mode)
{
    if (!m_pDoc || mode < 0 || mode > 1)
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
            result = DetectAndSplitMesh(mesh, m_nSliceCount, line, meshCap, meshJaw, mode);
        } else if (auto* cloud = dynamic_cast<CObjPtCloud*>(object)) {
            auto* cloudCap = new CObjPtCloud;
            auto* cloudJaw = new CObjPtCloud;
            cap = cloudCap;
            jaw = cloudJaw;
            result = DetectAndSplitCloud(cloud, m_nSliceCount, cloud->GetAvgPointDistance() * m_fSectionWidthFactor,
                                         line, cloudCap, cloudJaw, mode);
        }
        // Only a failed detection is told; the viewer mode ends with its viewer.
        PLTakeDetection(command, object, result, result == -1, line, cap, jaw);
    }
}
