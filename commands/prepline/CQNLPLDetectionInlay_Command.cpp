// The framework commands of the inlay detection along the estimated line: "Detect Prepline"
// (every found cavity replaced by its jaw, cap and line in one undo step; mode 1 opens the
// debug viewer per object) and "Calculate Estimation" (the estimated line added beside each
// cloud).

#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/prepline/PLDetectionResults.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "prepline/CQNLPLDetection.h"
#include "prepline/CQNLPLDetectionInlay.h"

void CQNLPLDetectionInlay::DetectPLCommand(const std::vector<CQNLObject*>& selection, int mode)
{
    if (!m_pDoc || mode < 0 || mode > 1)
        return;
    PLDetectionCalls calls;
    calls.cloud = [&](CObjPtCloud* cloud, CObjPtCloud* line, CObjPtCloud* cap, CObjPtCloud* jaw) {
        return Detect(cloud, 200, 2.0f * cloud->GetAvgPointDistance(), line, cap, jaw, mode);
    };
    // A mesh is detected on its vertices and then cut along the line.
    calls.mesh = [&](CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* cap, CObjTriMesh* jaw) {
        CObjPtCloud vertices;
        vertices.m_Points = mesh->m_Points;
        vertices.CalcBoundingBox();
        int result = Detect(&vertices, 200, 2.0f * vertices.GetAvgPointDistance(), line, nullptr, nullptr, mode);
        CObjPtCloud laid;
        if (result == 0 && CQNLPLDetection().CutAlongPL(mesh, line, cap, jaw, &laid) != 0)
            result = -1;
        return result;
    };
    calls.tell = [](int result) { return result == -1; };
    PLDetectEach(*m_pDoc, selection, calls);
}

void CQNLPLDetectionInlay::EstimationCommand(const std::vector<CQNLObject*>& selection, int mode)
{
    if (!m_pDoc || mode < 0 || mode > 1)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Calculate Estimation", "Calculating estimation...");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        auto* cloud = dynamic_cast<CObjPtCloud*>(object);
        if (!cloud)
            continue;
        auto* line = new CObjPtCloud;
        const int result = CalcEstimation(cloud, 2.0f * cloud->GetAvgPointDistance(), line, mode);
        if (result != 0) {
            CQNLToolboxCommand::Fail(line, result == -1 ? StrFormat("Could not find estimation in object %s",
                                                                    object->GetName().c_str())
                                                        : std::string());
            continue;
        }
        command.AddResult(object, line, 1, "Estimation", false);
        PLShowAsLine(line);
    }
}
