// The dispatcher rows of the coping module's commands.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_SmoothShape.h"
#include "coping/CVorlo_NoiseFilter.h"
#include "coping/CVorlo_Tools.h"

static void RegisterCopingCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33358, QnlSelectionRow({CQNLObject::kPtCloud}, "CVorlo_Tools::MeshShapes", &CVorlo_Tools::MeshShapes));
    rows.Register(33457, QnlSelectionRow({CQNLObject::kTriMesh}, "CVorlo_Tools::CalcFrontDirection",
                                         &CVorlo_Tools::CalcFrontDirection));
    rows.Register(33365, QnlSelectionRow({CQNLObject::kPtCloud}, "CVorlo_NoiseFilter::RemoveOutliers",
                                         &CVorlo_NoiseFilter::RemoveOutliers));
    rows.Register(33366, QnlSelectionRow({CQNLObject::kPtCloud}, "CVorlo_NoiseFilter::SmoothLaplace",
                                         &CVorlo_NoiseFilter::SmoothLaplace));
    // Build Shape: the crown meshes first, then their border polylines, paired by position.
    rows.Register(33361, QnlStagedRow({{"Select Shape Border", {CQNLObject::kPtCloud}, 0, EQnlStageExclusion::kNone}},
                                      QnlRowCall("CVorlo_Shaping::BuildShapes", {EQnlRowArg::kStage1, EQnlRowArg::kStage2},
                                                 &CVorlo_Shaping::BuildShapes)));
    // Smooth: the shape, then the offset coping it must stay outside of (33398), or alone (33429).
    rows.Register(33398, QnlStagedRow({{"Select Offset Coping", {CQNLObject::kTriMesh}, 0, EQnlStageExclusion::kStage1}},
                                      CQNLRowOperation("CVorlo_SmoothShape::SmoothShapes",
                                                       {EQnlRowArg::kStage1, EQnlRowArg::kStage2},
                                                       [](CQNLDoc&, const CQNLRowArgs& args) {
                                                           CVorlo_SmoothShape smoothing;
                                                           smoothing.SmoothShapes(args.Objects(0), &args.Objects(1));
                                                       })));
    rows.Register(33429, QnlDirectRow(CQNLRowOperation("CVorlo_SmoothShape::SmoothShapes", {EQnlRowArg::kStage1},
                                                       [](CQNLDoc&, const CQNLRowArgs& args) {
                                                           CVorlo_SmoothShape smoothing;
                                                           smoothing.SmoothShapes(args.Objects(0), nullptr);
                                                       })));
}

static const CQNLCommandSource kCopingCommandRows(RegisterCopingCommandRows);
