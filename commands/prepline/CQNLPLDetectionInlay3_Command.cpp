// The framework command "Detect Prepline" of the curve-aligned inlay detection: every selected
// cavity (mesh or point cloud) is replaced by its jaw, its cap and its preparation line, all in
// one undo step; mode 1 opens the debug viewer per object and adds nothing.

#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/prepline/PLDetectionResults.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetectionInlay3.h"

void CQNLPLDetectionInlay3::DetectPLCommand(const std::vector<CQNLObject*>& selection, int mode)
{
    if (!m_pDoc || mode < 0 || mode > 1)
        return;
    PLDetectionCalls calls;
    calls.mesh = [&](CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* cap, CObjTriMesh* jaw) {
        return DetectAndSplitMesh(mesh, m_nSliceCount, line, cap, jaw, mode);
    };
    calls.cloud = [&](CObjPtCloud* cloud, CObjPtCloud* line, CObjPtCloud* cap, CObjPtCloud* jaw) {
        return DetectAndSplitCloud(cloud, m_nSliceCount, cloud->GetAvgPointDistance() * m_fSectionWidthFactor, line,
                                   cap, jaw, mode);
    };
    // Only a failed detection is told; the viewer mode ends with its viewer.
    calls.tell = [](int result) { return result == -1; };
    PLDetectEach(*m_pDoc, selection, calls);
}
