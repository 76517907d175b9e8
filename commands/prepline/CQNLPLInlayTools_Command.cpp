// The framework command "Find Base" (33197): the base curve and the base direction of every
// selected inlay cavity (cloud or mesh).

#include <string>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjLine.h"
#include "platform/StrFormat.h"
#include "prepline/CQNLPLInlayTools.h"

// Each object is tried as a mesh first and then as a point cloud. A found base adds two objects
// beside the cavity, the curve and a line that shows the direction; the cavity itself stays.
void CQNLPLInlayTools::FindBaseCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(*m_pDoc, "Find Base", "Finding Base...");
    for (CQNLObject* object : objects) {
        auto* curve = new CObjPtCloud;
        auto* axis = new CObjLine(0);
        float centre[3] = {0, 0, 0}, direction[3] = {0, 0, 1};
        // Starts as a failure, so an object that is neither mesh nor cloud, or a null entry, takes
        // the same path as a cavity without a base.
        int result = -1;
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(object))
            result = FindBaseInMesh(mesh, curve, centre, direction, -1.0f);
        else if (auto* cloud = dynamic_cast<CObjPtCloud*>(object))
            result = FindBaseInCloud(cloud, curve, centre, direction, -1.0f);
        if (result != 0) {
            // A cavity without a base does not stop the others.
            delete axis;
            // Fail takes over the curve, which is why only the axis is deleted by hand. A null
            // object has no name to report, so its text is empty.
            CQNLToolboxCommand::Fail(curve, object ? StrFormat("Could not find base in object %s",
                                                               object->GetName().c_str())
                                                   : std::string());
            continue;
        }
        command.AddResult(object, curve, 1, "Base curve", false);
        // The look is set after adding, because adding takes over attributes of the source object.
        curve->SetColor(255);
        curve->SetDisplayMode(CQNLObject::kPolyline);
        curve->m_DisplayFlags |= 2;
        axis->SetStartPoint(centre[0], centre[1], centre[2]);
        // The end is a point, not a direction: centre (1, 2, 3) with direction (0, 0, 1) ends at
        // (1, 2, 4).
        axis->SetEndPoint(centre[0] + direction[0], centre[1] + direction[1], centre[2] + direction[2]);
        command.AddResult(object, axis, 1, "Base dir", false);
        axis->SetColor(255);
    }
}

static void RegisterInlayToolsCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33197, QnlSelectionRow({CQNLObject::kPtCloud, CQNLObject::kTriMesh},
                                         "CQNLPLInlayTools::FindBaseCommand", &CQNLPLInlayTools::FindBaseCommand));
}

static const CQNLCommandSource kInlayToolsCommandRows(RegisterInlayToolsCommandRows);
