// The framework command "Axis" (33218): the stump axis of every selected cloud or mesh as a line.

#include <vector>

#include "analysis/tooth/CQNLCalcAxis.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/analysis/StumpAxisLine.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

// Runs an axis calculation on each selected object and adds a line for each success.
// CalcAxisCommand picks the mesh or the cloud calculation by the object's dynamic type; both fill
// a point and a direction, which NewStumpAxisLine turns into end points and AddStumpAxisLine adds
// to the command. A failed object is reported and the loop goes on with the next.
void CQNLCalcAxis::CalcAxisCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(*m_pDoc, "Calc Axis", "Calculating axis...");
    for (CQNLObject* object : objects) {
        float point[3], direction[3];
        // Stays -1 for an object of neither kind, which then takes the failure branch, so the
        // unset point and direction are not used for it.
        int result = -1;
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(object))
            result = CalcAxisOfMesh(mesh, point, direction);
        else if (auto* cloud = dynamic_cast<CObjPtCloud*>(object))
            result = CalcAxisOfCloud(cloud, point, direction);
        if (result != 0) {
            CQNLToolboxCommand::Fail(nullptr, StrFormat("Could not find axis in object %s", object->GetName().c_str()));
            continue;
        }
        // With point (0, 0, 5) and direction (0, 0, 1) the line runs from z = -15 to z = 15.
        AddStumpAxisLine(command, object, NewStumpAxisLine(point, direction));
    }
}

static void RegisterCalcAxisCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33218, QnlSelectionRow({CQNLObject::kPtCloud, CQNLObject::kTriMesh}, "CQNLCalcAxis::CalcAxisCommand",
                                         &CQNLCalcAxis::CalcAxisCommand));
}

static const CQNLCommandSource kCalcAxisCommandRows(RegisterCalcAxisCommandRows);
