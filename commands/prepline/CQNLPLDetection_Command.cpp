// The framework command "Detect Prepline": every selected stump (mesh or point cloud) is replaced
// by its jaw, its cap and its preparation line, all in one undo step.

#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/prepline/PLDetectionResults.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetection.h"

void CQNLPLDetection::DetectPLCommand(const std::vector<CQNLObject*>& selection, int mode)
{
    if (!m_pDoc || mode < 0 || mode > 2)
        return;
    PLDetectionCalls calls;
    calls.mesh = [&](CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* cap, CObjTriMesh* jaw) {
        return DetectAndSplitMesh(mesh, m_nCommandSlices, line, cap, jaw, mode);
    };
    calls.cloud = [&](CObjPtCloud* cloud, CObjPtCloud* line, CObjPtCloud* cap, CObjPtCloud* jaw) {
        return DetectAndSplitCloud(cloud, m_nCommandSlices, cloud->GetAvgPointDistance() * m_fSectionFactor, line, cap,
                                   jaw, mode);
    };
    // The viewer modes end with their viewer and never with results.
    calls.tell = [mode](int) { return mode == 0; };
    PLDetectEach(*m_pDoc, selection, calls);
}
