#include "app/CQNLCommandRows.h"

#include "app/CQNLToolEntryPoints.h"

// Rows of the editing commands (Delete, Reverse Direction, Align View, Rotate, New->Old Cloud)
// and of the measuring and information tools; the editing tools provide them.
void RegisterEditFuncCommandRows(CQNLCommandRows& rows);
void RegisterEditToolRows(CQNLCommandRows& rows);
// Openers of the occlusion plot and the material thickness (casting/).
void RegisterCastAnalysisToolRows(CQNLCommandRows& rows);
// Rows of the polyline and polygon meshers (meshing/commands/).
void RegisterMeshingCommandRows(CQNLCommandRows& rows);
// Row of the volume remeshing (meshops/commands/).
void RegisterDualContourCommandRows(CQNLCommandRows& rows);
// Rows of the curvature commands (analysis/commands/).
void RegisterCurvatureCommandRows(CQNLCommandRows& rows);
// Rows of the mesh boundary, edge collapse and offset commands.
void RegisterMeshBoundariesCommandRows(CQNLCommandRows& rows);
void RegisterCollapseEdgeCommandRows(CQNLCommandRows& rows);
// Row of the automatic hole filling (meshops/commands/).
void RegisterFillHoleCommandRows(CQNLCommandRows& rows);
// Rows and entry points of the curve-definition dialog and the semi-automatic preparation line
// (tools/curves/).
void RegisterCurveDefinitionRows(CQNLCommandRows& rows);
// Rows of the quadric and the tolerance reduction (meshops/commands/).
void RegisterMeshReducerCommandRows(CQNLCommandRows& rows);
void RegisterReduceSTLCommandRows(CQNLCommandRows& rows);
// Rows of the polyline offset, the sharpening and filtering and the polyline connection
// (meshops/commands/).
void RegisterOffsetPolylineCommandRows(CQNLCommandRows& rows);
void RegisterMeshSharpeningCommandRows(CQNLCommandRows& rows);
void RegisterConnectPolylinesCommandRows(CQNLCommandRows& rows);

CQNLCommandRows::CQNLCommandRows()
{
    RegisterDocumentCommandRows(*this);
    RegisterPtCloudFuncCommandRows(*this);
    RegisterSortPointsCommandRows(*this);
    RegisterSmootherCommandRows(*this);
    RegisterClipMeshCommandRows(*this);
    RegisterMeshFuncCommandRows(*this);
    RegisterMeshRepairCommandRows(*this);
    RegisterMeshSampleCommandRows(*this);
    RegisterFrameworkToolRows(*this);
    RegisterEditFuncCommandRows(*this);
    RegisterEditToolRows(*this);
    RegisterCastingToolRows(*this);
    RegisterCastAnalysisToolRows(*this);
    RegisterFileCommandRows(*this);
    RegisterMeshingCommandRows(*this);
    RegisterCurvatureCommandRows(*this);
    RegisterMeshBoundariesCommandRows(*this);
    RegisterCollapseEdgeCommandRows(*this);
    RegisterFillHoleCommandRows(*this);
    RegisterCurveDefinitionRows(*this);
    RegisterMeshReducerCommandRows(*this);
    RegisterReduceSTLCommandRows(*this);
    // Mesh toolbox commands on curves and scans.
    RegisterMeshCurveScanCommandRows(*this);
    RegisterDualContourCommandRows(*this);
    RegisterBooleCommandRows(*this);
    RegisterDelaunayCommandRows(*this);
    RegisterOffsetPolylineCommandRows(*this);
    RegisterMeshSharpeningCommandRows(*this);
    RegisterConnectPolylinesCommandRows(*this);
    // Edit Element's row hands the element to this opener unless a tool took its place.
    if (!CQNLToolEntryPoints::Get().HasOpener(EQnlTool::kEditElement))
        RegisterEditElementTool();
}

CQNLCommandRows& CQNLCommandRows::Get()
{
    static CQNLCommandRows rows;
    return rows;
}

void CQNLCommandRows::Register(int id, CQNLCommandRow row)
{
    m_Rows[id] = std::move(row);
}

const CQNLCommandRow* CQNLCommandRows::Find(int id) const
{
    auto it = m_Rows.find(id);
    return it == m_Rows.end() || !it->second ? nullptr : &it->second;
}
