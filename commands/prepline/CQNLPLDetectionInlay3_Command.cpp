// The framework command "Detect Prepline" of the curve-aligned inlay detection: every selected
// cavity (mesh or point cloud) is replaced by its jaw, its cap and its preparation line, all in
// one undo step; mode 1 opens the debug viewer per object and adds nothing.

#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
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
        if (result != 0) {
            delete cap;
            delete jaw;
            // Only a failed detection is told; the viewer mode ends with its viewer.
            CQNLToolboxCommand::Fail(line, result == -1 ? StrFormat("Could not find prepline in object %s",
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
