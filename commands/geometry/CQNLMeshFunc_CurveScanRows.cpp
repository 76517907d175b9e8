// Dispatcher rows of the mesh toolbox commands on curves and scans. A command with two inputs
// asks for its second selection after the first; the command itself refuses a selection it
// cannot use, with its message, before it asks anything else.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

static void RegisterMeshCurveScanCommandRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    const std::vector<int> polylineTypes = {CQNLObject::kPtCloud};
    const std::vector<int> meshTypes = {CQNLObject::kTriMesh};
    // The lines and the nominal surfaces come first, before the selection of stage 1.
    rows.Register(33524, QnlStagedRow({{"Select Line", polylineTypes, 0, EQnlStageExclusion::kNone}},
                                      QnlRowCall("CQNLMeshFunc::IntersectMeshWithLinesCommand", {kStage2, kFirstOf1},
                                                 &CQNLMeshFunc::IntersectMeshWithLinesCommand)));
    rows.Register(33033, QnlStagedRow({{"Select Nominal Surfaces", meshTypes, 0, EQnlStageExclusion::kNone}},
                                      QnlRowCall("CQNLMeshFunc::SegmentationUsingPatchesCommand", {kStage2, kStage1},
                                                 &CQNLMeshFunc::SegmentationUsingPatchesCommand)));
    rows.Register(33449, QnlStagedRow({{"Select Mesh", meshTypes, 1, EQnlStageExclusion::kStage1}},
                                      QnlRowCall("CQNLMeshFunc::OffsetPolylineOnMeshCommand", {kStage1, kFirstOf2},
                                                 &CQNLMeshFunc::OffsetPolylineOnMeshCommand)));
    rows.Register(33593, QnlStagedRow({{"Select Mesh", meshTypes, 1, EQnlStageExclusion::kStage1}},
                                      QnlRowCall("CQNLMeshFunc::FitSplineCurveCommand", {kFirstOf1, kFirstOf2},
                                                 &CQNLMeshFunc::FitSplineCurveCommand)));
    rows.Register(33315, QnlOfferedOn(meshTypes, QnlDirectRow(QnlRowCall("CQNLMeshFunc::SampleMeshUmbrellaCommand",
                                                                         {kStage1}, &CQNLMeshFunc::SampleMeshUmbrellaCommand))));
    rows.Register(33550, QnlOfferedOn(meshTypes, QnlDirectRow(QnlRowCall("CQNLMeshFunc::RepairMeshCommand", {kStage1},
                                                                         &CQNLMeshFunc::RepairMeshCommand))));
}

static const CQNLCommandSource kMeshCurveScanCommandRows(RegisterMeshCurveScanCommandRows);
