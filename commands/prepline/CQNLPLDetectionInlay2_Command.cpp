// The framework command "Detect Prepline" of the radial-section step: each cavity (a mesh by
// its vertices) is sliced and analysed; mode 1 shows the result in the inlay debug viewer. The
// step builds no line, so mode 0 adds nothing, changes nothing and says so; a failure is told.

#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "prepline/CQNLPLDetectionInlay2.h"

void CQNLPLDetectionInlay2::DetectPLCommand(const std::vector<CQNLObject*>& selection, int mode)
{
    if (!m_pDoc || mode < 0 || mode > 1)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Detect Prepline", "Detecting prepline...");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        CObjPtCloud vertices;
        auto* cloud = dynamic_cast<CObjPtCloud*>(object);
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(object)) {
            vertices.m_Points = mesh->m_Points;
            vertices.CalcBoundingBox();
            cloud = &vertices;
        }
        if (!cloud)
            continue;
        CObjPtCloud line, cap, jaw;
        const int result = Detect(cloud, m_nSliceCount, m_fSliceWidthFactor * cloud->GetAvgPointDistance(), &line, &cap,
                                  &jaw, mode);
        if (result == -1)
            CQNLToolboxCommand::Fail(nullptr, StrFormat("Could not find prepline in object %s", object->GetName().c_str()));
        // The analysis ran but leaves nothing to see: the user is told so rather than seeing nothing.
        else if (result == 0)
            CQNLToolboxCommand::Refuse(StrFormat("Radial sections of %s analysed: this step builds no preparation line",
                                                 object->GetName().c_str()));
    }
}
