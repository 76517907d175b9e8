#include "app/CQNLCommandRows.h"

#include "app/CQNLDoc.h"
#include "app/CQNLToolEntryPoints.h"

// Rows of the editing commands (Delete, Reverse Direction, Align View, Rotate, New->Old Cloud)
// and of the measuring and information tools; the editing tools provide them.
void RegisterEditFuncCommandRows(CQNLCommandRows& rows);
void RegisterEditToolRows(CQNLCommandRows& rows);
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
// Row of the quadric reduction (meshops/commands/).
void RegisterMeshReducerCommandRows(CQNLCommandRows& rows);
// Rows of the polyline offset, the sharpening and filtering and the polyline connection
// (meshops/commands/).
void RegisterOffsetPolylineCommandRows(CQNLCommandRows& rows);
void RegisterMeshSharpeningCommandRows(CQNLCommandRows& rows);
void RegisterConnectPolylinesCommandRows(CQNLCommandRows& rows);
// Entry points of the casting finishing (casting/commands/).
void RegisterCastFinishingRows(CQNLCommandRows& rows);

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
    RegisterFileCommandRows(*this);
    RegisterMeshingCommandRows(*this);
    RegisterCurvatureCommandRows(*this);
    RegisterMeshBoundariesCommandRows(*this);
    RegisterCollapseEdgeCommandRows(*this);
    RegisterFillHoleCommandRows(*this);
    RegisterCurveDefinitionRows(*this);
    RegisterMeshReducerCommandRows(*this);
    // Mesh toolbox commands on curves and scans.
    RegisterMeshCurveScanCommandRows(*this);
    RegisterDualContourCommandRows(*this);
    RegisterBooleCommandRows(*this);
    RegisterDelaunayCommandRows(*this);
    RegisterOffsetPolylineCommandRows(*this);
    RegisterMeshSharpeningCommandRows(*this);
    RegisterConnectPolylinesCommandRows(*this);
    RegisterCastFinishingRows(*this);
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

void CQNLCommandRows::Register(int id, CQNLCommandRowSpec spec)
{
    Register(id, MakeRow(std::move(spec)));
}

CQNLCommandRow CQNLCommandRows::MakeRow(CQNLCommandRowSpec spec)
{
    return [spec = std::move(spec)](CQNLDoc& doc) {
        if (spec.needsTwo && doc.m_Selection1.size() < 2)
            return false;
        const size_t asked = doc.m_nStage >= 1 ? static_cast<size_t>(doc.m_nStage - 1) : 0;
        if (spec.shape == EQnlRowShape::kStaged && asked < spec.requests.size()) {
            const CQNLStageRequest& request = spec.requests[asked];
            std::vector<CQNLObject*> exclusion;
            switch (request.exclusion) {
            case EQnlStageExclusion::kNone: break;
            case EQnlStageExclusion::kStage1: exclusion = doc.m_Selection1; break;
            case EQnlStageExclusion::kStage2: exclusion = doc.m_Selection2; break;
            case EQnlStageExclusion::kStages1And2:
                exclusion = doc.m_Selection1;
                exclusion.insert(exclusion.end(), doc.m_Selection2.begin(), doc.m_Selection2.end());
                break;
            }
            std::vector<int> types = request.types;
            doc.AskNextSelection(request.prompt, types, doc.m_nPendingCommand, doc.m_nStage + 1, request.mode,
                                 request.exclusion == EQnlStageExclusion::kNone ? nullptr : &exclusion);
            return false;
        }
        if (spec.run)
            spec.run(doc);
        return spec.ending == EQnlRowEnding::kUpdateViews;
    };
}

const CQNLCommandRow* CQNLCommandRows::Find(int id) const
{
    auto it = m_Rows.find(id);
    return it == m_Rows.end() || !it->second ? nullptr : &it->second;
}
