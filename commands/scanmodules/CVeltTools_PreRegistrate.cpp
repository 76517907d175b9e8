// The pre-registration command of the Velt tool box: scans moved by transform files.
#include <algorithm>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltTools.h"

void CVeltTools::PreRegistrate(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // The step begins with the first moved scan, so a first cancelled file keeps the previous
    // undo step.
    CQNLToolboxCommand command(*m_pDoc, "Pre-Registration");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        float t[3], R[9];
        if (ImportTrafo(t, R) != 0)
            break;
        // The identity would give back a copy equal to the scan, in an undo step of its own.
        static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        if (std::equal(R, R + 9, kIdentity) && t[0] == 0 && t[1] == 0 && t[2] == 0) {
            CQNLToolboxCommand::Refuse(StrFormat("The transform leaves %s where it is", object->GetName().c_str()));
            continue;
        }
        CQNLObject* result = nullptr;
        if (object->GetType() == CQNLObject::kPtCloud) {
            auto* cloud = new CObjPtCloud;
            CQNLPtCloudFunc().TransformCloud(static_cast<CObjPtCloud*>(object), cloud, R, t);
            result = cloud;
        } else if (object->GetType() == CQNLObject::kTriMesh) {
            auto* mesh = new CObjTriMesh;
            CQNLMeshFunc().TransformMesh(static_cast<CObjTriMesh*>(object), mesh, R, t);
            result = mesh;
        } else {
            continue;
        }
        const int scanId = object->m_nScanId;
        command.AddResult(object, result, 0, "Pre-Registrated", true);
        // A vertical z image has no position: the scan id stays as it was.
        int tilt = 0, rotation = 0;
        const float zImage[3] = {R[2], R[5], R[8]};
        result->m_nScanId = DirectionToTiltRot(zImage, tilt, rotation) == 0 ? PackPosition(tilt, rotation) : scanId;
    }
}
