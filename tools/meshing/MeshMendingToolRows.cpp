// The dispatcher rows of the mesh mending tools "Fill Holes" (33240), "Check Mesh" (33372),
// "Repair Mesh" (33532), "Add Triangles" (33317), "Delete Triangles" (33245) and "Invert
// Triangles" (33394): each opens on the first object of the stage-1 selection when it is a
// mesh, and nothing opens otherwise. "Fill Holes Manual" (33433) asks for the hole's boundary
// after the mesh and gets both lists before its window is made.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tools/editing/CEditAddTrisDlg.h"
#include "tools/editing/CEditDelTrisDlg.h"
#include "tools/meshing/CCheckMeshDlg.h"
#include "tools/meshing/CFillHolesManualDlg.h"
#include "tools/meshing/CRepairMeshDlg.h"
#include "tools/meshing/FillHoleDlg.h"

namespace {

template <class Tool>
Tool* OpenMeshTool(const CQNLRowArgs& args)
{
    const std::vector<CQNLObject*>& objects = args.Objects(0);
    if (objects.empty() || !dynamic_cast<CObjTriMesh*>(objects.front()))
        return nullptr;
    auto* tool = new Tool;
    tool->SetObjects(objects);
    if (!tool->Create(Tool::IDD)) {
        delete tool;
        return nullptr;
    }
    tool->ShowWindow(SW_SHOW);
    return tool;
}

template <class Tool>
void OpenTool(CQNLDoc&, const CQNLRowArgs& args)
{
    OpenMeshTool<Tool>(args);
}

// The triangle tool in its mode (1 delete, 0 invert), set after showing.
template <unsigned char mode>
void OpenTriangleTool(CQNLDoc&, const CQNLRowArgs& args)
{
    if (CEditDelTrisDlg* tool = OpenMeshTool<CEditDelTrisDlg>(args))
        tool->m_nMode = mode;
}

void OpenManualFilling(CQNLDoc&, const CQNLRowArgs& args)
{
    const std::vector<CQNLObject*>& meshes = args.Objects(0);
    const std::vector<CQNLObject*>& boundaries = args.Objects(1);
    if (meshes.empty() || !dynamic_cast<CObjTriMesh*>(meshes.front()) || boundaries.empty() ||
        !dynamic_cast<CObjPtCloud*>(boundaries.front()))
        return;
    auto* tool = new CFillHolesManualDlg;
    tool->m_Meshes = meshes;
    tool->m_Boundaries = boundaries;
    if (tool->Create(CFillHolesManualDlg::IDD))
        tool->ShowWindow(SW_SHOW);
    else
        delete tool;
}

CQNLCommandRowData MeshToolRow(const char* name, CQNLRowOperation::Call call)
{
    return QnlOfferedOn({CQNLObject::kTriMesh}, QnlToolRow({name, {EQnlRowArg::kStage1}, call}));
}

void RegisterMeshMendingToolRows(CQNLCommandRows& rows)
{
    rows.Register(33240, MeshToolRow("FillHoleDlg", OpenTool<FillHoleDlg>));
    rows.Register(33372, MeshToolRow("CCheckMeshDlg", OpenTool<CCheckMeshDlg>));
    rows.Register(33532, MeshToolRow("CRepairMeshDlg", OpenTool<CRepairMeshDlg>));
    rows.Register(33317, MeshToolRow("CEditAddTrisDlg", OpenTool<CEditAddTrisDlg>));
    rows.Register(33245, MeshToolRow("CEditDelTrisDlg{mode 1 after showing}", OpenTriangleTool<1>));
    rows.Register(33394, MeshToolRow("CEditDelTrisDlg{mode 0 after showing}", OpenTriangleTool<0>));
    rows.Register(33433, QnlStagedRow({{"Select Boundaries", {CQNLObject::kTriMesh, CQNLObject::kPtCloud}, 1,
                                        EQnlStageExclusion::kStage1}},
                                      {"CFillHolesManualDlg", {EQnlRowArg::kStage1, EQnlRowArg::kStage2}, OpenManualFilling},
                                      EQnlRowEnding::kNoUpdate));
}

const CQNLCommandSource kMeshMendingToolRows(RegisterMeshMendingToolRows);

} // namespace
