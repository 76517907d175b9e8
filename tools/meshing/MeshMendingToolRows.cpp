// The dispatcher rows of the mesh mending tools "Fill Holes" (33240), "Check Mesh" (33372) and
// "Repair Mesh" (33532): each opens on the first object of the stage-1 selection when it is a
// mesh, and nothing opens otherwise.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "objects/CObjTriMesh.h"
#include "tools/meshing/CCheckMeshDlg.h"
#include "tools/meshing/CRepairMeshDlg.h"
#include "tools/meshing/FillHoleDlg.h"

namespace {

template <class Tool>
void OpenMeshTool(CQNLDoc&, const CQNLRowArgs& args)
{
    const std::vector<CQNLObject*>& objects = args.Objects(0);
    if (objects.empty() || !dynamic_cast<CObjTriMesh*>(objects.front()))
        return;
    auto* tool = new Tool;
    tool->SetObjects(objects);
    if (tool->Create(Tool::IDD))
        tool->ShowWindow(SW_SHOW);
    else
        delete tool;
}

void RegisterMeshMendingToolRows(CQNLCommandRows& rows)
{
    rows.Register(33240, QnlOfferedOn({CQNLObject::kTriMesh},
                                      QnlToolRow({"FillHoleDlg", {EQnlRowArg::kStage1}, OpenMeshTool<FillHoleDlg>})));
    rows.Register(33372, QnlOfferedOn({CQNLObject::kTriMesh},
                                      QnlToolRow({"CCheckMeshDlg", {EQnlRowArg::kStage1}, OpenMeshTool<CCheckMeshDlg>})));
    rows.Register(33532, QnlOfferedOn({CQNLObject::kTriMesh},
                                      QnlToolRow({"CRepairMeshDlg", {EQnlRowArg::kStage1}, OpenMeshTool<CRepairMeshDlg>})));
}

const CQNLCommandSource kMeshMendingToolRows(RegisterMeshMendingToolRows);

} // namespace
