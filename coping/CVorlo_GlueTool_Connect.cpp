// The bridge tool's joins of whole elements: a connector glued into an element along its two
// longest intersection curves, and a crown welded onto an element by a one-try union.
#include <vector>

#include "coping/CQNLGlueing.h"
#include "coping/CVorlo_GlueTool.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

int CVorlo_GlueTool::GlueConnectorToElement(CObjTriMesh* element, CObjTriMesh* connector, CObjTriMesh* result)
{
    const int timer = m_pMonitor->StartTimer();
    auto fail = [&](const char* why) {
        m_pMonitor->LogElapsed(timer, "Connecting elements");
        m_pMonitor->Log(why);
        return -1;
    };
    // The bar moves after each step (curves, their choice, the glueing, the check); ESC there
    // stops the join.
    CQNLProgressSteps progress;
    constexpr int kSteps = 4;
    CQNLGlueing glueing;
    std::vector<CObjPtCloud> curves;
    if (glueing.IntersectionCurves(element, connector, result, curves) != 0)
        return fail("Error getting curves\n");
    if (progress.Show(1, kSteps))
        return kQnlStopped;
    std::vector<CObjPtCloud*> list;
    for (CObjPtCloud& c : curves)
        list.push_back(&c);
    int first = -1, second = -1;
    if (ChooseValidCurves(list, first, second) != 0)
        return fail("Error finding valid curves\n");
    if (progress.Show(2, kSteps))
        return kQnlStopped;
    CObjTriMesh part;
    if (glueing.GlueConnector(first, second, &part) != 0)
        return fail("Error glueing connector\n");
    if (progress.Show(3, kSteps))
        return kQnlStopped;
    CQNLMeshFunc meshFunc;
    if (m_bCheckSelfIntersection && meshFunc.FindSelfIntersections(&part, nullptr) != 0)
        return fail("Self-intersection in segmented connector!\n");
    m_pMonitor->LogElapsed(timer, "Connecting elements");
    return progress.Show(kSteps, kSteps) ? kQnlStopped : 0;
}

int CVorlo_GlueTool::UniteCrown(CObjTriMesh* result, CObjTriMesh* crown, std::vector<CObjPtCloud>& curves)
{
    CQNLGlueing glueing;
    const int united = glueing.Unite(result, crown, result);
    curves.clear();
    glueing.CurvePolylines(curves);
    if (united == 0 && !curves.empty()) {
        CQNLMeshFunc meshFunc;
        meshFunc.RemoveSmallParts(result, result, -1);
    }
    return united;
}
