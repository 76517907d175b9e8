// The dispatcher rows of the coping module's commands.
#include <string>
#include <utility>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "commands/coping/CVorlo_Main.h"
#include "coping/CVorlo_OffsetTable.h"
#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_SmoothShape.h"
#include "coping/CVorlo_FindRedArea.h"
#include "coping/CVorlo_NoiseFilter.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Ties the coping command numbers to the methods that do the work. Selection rows pass the
// selected objects to a method, direct rows run on the first selection alone, and staged rows ask
// for further objects first. The argument list of a row says which selection fills which
// parameter, so one method can serve a form with an offset coping and a form without. The table
// rows also carry an ending that leaves the views without an update.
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
                                                           // The stage 2 list is passed by address because this
                                                           // parameter is optional: a null pointer stands for
                                                           // no offset coping, as in the next row.
                                                           smoothing.SmoothShapes(args.Objects(0), &args.Objects(1));
                                                       })));
    // The same method without a second stage. The kNone entry holds the place of the offset
    // coping, and nothing more is asked of the user.
    rows.Register(33429, QnlDirectRow(CQNLRowOperation("CVorlo_SmoothShape::SmoothShapes",
                                                       {EQnlRowArg::kStage1, EQnlRowArg::kNone},
                                                       [](CQNLDoc&, const CQNLRowArgs& args) {
                                                           CVorlo_SmoothShape smoothing;
                                                           smoothing.SmoothShapes(args.Objects(0), nullptr);
                                                       })));

    // Offset tables and the reduced copings: the coping, then the offset coping it must stay
    // outside of (a triangle mesh other than the coping) and, for the partly reduced table,
    // the transition curve. The pontic forms take no offset coping.
    using enum EQnlRowArg;
    // Shared by the staged rows below. The exclusion of stage 1 stops the user from picking the
    // coping as its own offset coping.
    const CQNLStageRequest offsetCoping{"Select Offset Coping", {CQNLObject::kTriMesh}, 1, EQnlStageExclusion::kStage1};
    // Needs no exclusion, because a point cloud cannot be the triangle mesh chosen as the coping.
    const CQNLStageRequest curve{"Select Transition Curve", {CQNLObject::kPtCloud}, 1, EQnlStageExclusion::kNone};
    rows.Register(33364, QnlStagedRow({offsetCoping}, QnlRowCall("CVorlo_Main::CheckAnatomicCoping", {kFirstOf1, kFirstOf2},
                                                                 &CVorlo_Main::CheckAnatomicCoping)));
    rows.Register(33363, QnlStagedRow({offsetCoping}, QnlRowCall("CVorlo_Main::FullyReducedCoping", {kFirstOf1, kFirstOf2},
                                                                 &CVorlo_Main::FullyReducedCoping)));
    // The form without an offset coping: kNone fills the method's second parameter, so a direct
    // row is enough. Rows 33390 and 33389 are built the same way.
    rows.Register(33382, QnlDirectRow(QnlRowCall("CVorlo_Main::FullyReducedCoping", {kFirstOf1, kNone},
                                                 &CVorlo_Main::FullyReducedCoping)));
    rows.Register(33355, QnlSelectionRow({CQNLObject::kTriMesh}, "CVorlo_Main::ExportShape", &CVorlo_Main::ExportShape));
    rows.Register(33386, QnlSelectionRow({CQNLObject::kTriMesh}, "CVorlo_FindRedArea::FindAreaFront",
                                         &CVorlo_FindRedArea::FindAreaFront));
    rows.Register(33385, QnlSelectionRow({CQNLObject::kTriMesh}, "CVorlo_FindRedArea::FindAreaMolar",
                                         &CVorlo_FindRedArea::FindAreaMolar));
    rows.Register(33387, QnlStagedRow({offsetCoping}, QnlRowCall("CVorlo_Main::PartlyReducedCopingFront", {kFirstOf1, kFirstOf2},
                                                                 &CVorlo_Main::PartlyReducedCopingFront)));
    rows.Register(33390, QnlDirectRow(QnlRowCall("CVorlo_Main::PartlyReducedCopingFront", {kFirstOf1, kNone},
                                                 &CVorlo_Main::PartlyReducedCopingFront)));
    rows.Register(33388, QnlStagedRow({offsetCoping}, QnlRowCall("CVorlo_Main::PartlyReducedCopingMolar", {kFirstOf1, kFirstOf2},
                                                                 &CVorlo_Main::PartlyReducedCopingMolar)));
    rows.Register(33389, QnlDirectRow(QnlRowCall("CVorlo_Main::PartlyReducedCopingMolar", {kFirstOf1, kNone},
                                                 &CVorlo_Main::PartlyReducedCopingMolar)));
    rows.Register(33375, QnlStagedRow({offsetCoping},
                                      QnlRowCall("CVorlo_OffsetTable::ShowCheckAnatomicTable", {kFirstOf1, kFirstOf2},
                                                 &CVorlo_OffsetTable::ShowCheckAnatomicTable),
                                      EQnlRowEnding::kNoUpdate));
    // Builds the operation for the three fully reduced tables. withOffset decides whether the
    // second argument is filled and read, and regionsOnly goes both into the name and to the
    // method's last parameter: (false, true) gives "ask 1" with no offset coping. The inner lambda
    // captures both flags by value, as it runs after this registration has returned.
    auto fullyReducedTable = [](bool withOffset, bool regionsOnly) {
        // Named with its ask flag: 1 takes the preset reduction values without asking.
        return CQNLRowOperation(std::string("CVorlo_OffsetTable::ShowFullyReducedTable{ask ") + (regionsOnly ? "1}" : "0}"),
                                {kFirstOf1, withOffset ? kFirstOf2 : kNone},
                                [withOffset, regionsOnly](CQNLDoc& doc, const CQNLRowArgs& args) {
                                    // The rows using this operation name no object kind for the
                                    // first selection, so the type is tested here. An absent
                                    // object or one that is not a triangle mesh gives null, and no
                                    // table is shown.
                                    auto* coping = dynamic_cast<CObjTriMesh*>(args.Object(0));
                                    if (!coping)
                                        return;
                                    CVorlo_OffsetTable tables;
                                    tables.m_pDoc = &doc;
                                    // The second object is read only if the row has filled that
                                    // argument; otherwise the method gets null.
                                    tables.ShowFullyReducedTable(coping, withOffset ? args.Object(1) : nullptr,
                                                                 regionsOnly);
                                });
    };
    // The flag and the stage belong together: withOffset makes the operation take the first object
    // of stage 2, which exists only because the offsetCoping stage asks for it.
    rows.Register(33376, QnlStagedRow({offsetCoping}, fullyReducedTable(true, false), EQnlRowEnding::kNoUpdate));
    // The table is shown in its own dialog: the views are left alone.
    for (const auto& [id, regionsOnly] : {std::pair{33378, false}, std::pair{33396, true}}) {
        // A direct row is made from the operation alone, so its ending is set afterwards and must
        // be in place before the row is moved into Register. The staged rows pass it as their last
        // argument.
        CQNLCommandRowData table = QnlDirectRow(fullyReducedTable(false, regionsOnly));
        table.ending = EQnlRowEnding::kNoUpdate;
        rows.Register(id, std::move(table));
    }
    // The order of the stages fixes the argument indices: the coping is selection 1, the offset
    // coping 2 and the curve 3. Swapping the stages would mean swapping kFirstOf2 and kFirstOf3 as
    // well.
    rows.Register(33377, QnlStagedRow({offsetCoping, curve},
                                      QnlRowCall("CVorlo_OffsetTable::ShowPartlyReducedTable",
                                                 {kFirstOf1, kFirstOf2, kFirstOf3}, &CVorlo_OffsetTable::ShowPartlyReducedTable),
                                      EQnlRowEnding::kNoUpdate));
    // Without the offset stage the curve becomes selection 2, yet it is still the method's third
    // parameter. So kFirstOf2 stands in the third place and kNone keeps the second one for the
    // missing offset coping.
    rows.Register(33379, QnlStagedRow({curve},
                                      QnlRowCall("CVorlo_OffsetTable::ShowPartlyReducedTable", {kFirstOf1, kNone, kFirstOf2},
                                                 &CVorlo_OffsetTable::ShowPartlyReducedTable),
                                      EQnlRowEnding::kNoUpdate));
}

// Nothing in this file calls the registration function directly; it is handed over when this
// static object is constructed.
static const CQNLCommandSource kCopingCommandRows(RegisterCopingCommandRows);
