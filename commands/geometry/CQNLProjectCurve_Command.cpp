// The document command "Project Points Onto Mesh": the point lists of the first selection onto
// the mesh of the second.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/projection/CQNLProjectCurve.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tools/parameters/CSingleParamInputDlg.h"

void CQNLProjectCurve::ProjectPointsOntoMeshCommand(const std::vector<CQNLObject*>& lists, CObjTriMesh* mesh)
{
    if (!m_pDoc || !mesh)
        return;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Project Points Onto Mesh", "Search Radius:", "mm              ", 5.0f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    // A negative value projects along the line of sight into the scene (the view's viewing
    // axis points towards the viewer; without a view, the default camera's).
    const float radius = dlg.m_fValue;
    float direction[3] = {0.0f, 0.0f, 1.0f};
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(direction);
    for (float& c : direction)
        c = -c;
    CQNLToolboxCommand command(*m_pDoc, "Project Points Onto Mesh", "Projecting...");
    const std::vector<CQNLObject*> objects = lists;
    for (CQNLObject* object : objects) {
        auto* list = dynamic_cast<CObjPtCloud*>(object);
        if (!list)
            continue;
        auto* projected = new CObjPtCloud;
        if (ProjectPoints(list, 0, mesh, projected, radius, radius < 0.0f ? direction : nullptr) != 0) {
            CQNLToolboxCommand::Fail(projected, "Projection failed!");
            continue;
        }
        command.AddResult(list, projected, dlg.m_nKeepOldData, "Projected", false);
    }
}

static void RegisterProjectCurveCommandRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    // The point lists first, then the one mesh.
    rows.Register(33601, QnlStagedRow({{"Select Mesh", {CQNLObject::kTriMesh}, 1, EQnlStageExclusion::kNone}},
                                      QnlRowCall("CQNLProjectCurve::ProjectPointsOntoMeshCommand", {kStage1, kFirstOf2},
                                                 &CQNLProjectCurve::ProjectPointsOntoMeshCommand)));
}

static const CQNLCommandSource kProjectCurveCommandRows(RegisterProjectCurveCommandRows);
