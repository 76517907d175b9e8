// The dispatcher rows of the bridge assembly tool's commands. A second or third input is one
// triangle mesh not chosen in an earlier stage.
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "coping/CVorlo_GlueTool.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Gives the tool's command numbers their dispatcher rows: which inputs are asked for, and which
// method gets them in which order. Rows with further inputs carry a list of stage requests, and
// the direct rows carry a call alone. The request lists are built once at the top and shared, so a
// change to one of them reaches each row that uses it. Most rows bind a member function of the
// tool; the two for hidden lines go through a lambda that checks the object kinds itself. The
// static object at the end hands this function over during program start.
static void RegisterGlueToolRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    using Tool = CVorlo_GlueTool;
    constexpr int kMesh = CQNLObject::kTriMesh;
    // Builds the one-entry request list of the two-input rows, which differ in the prompt alone.
    // The limit of 1 and the exclusion of stage 1 go together: the second input is a single mesh
    // and cannot be the first one again.
    auto second = [](const char* prompt) {
        return std::vector<CQNLStageRequest>{{prompt, {kMesh}, 1, EQnlStageExclusion::kStage1}};
    };
    // The third stage excludes a copy of stage 1 followed by stage 2.
    const std::vector<CQNLStageRequest> elements{{"Select Pre Element", {kMesh}, 1, EQnlStageExclusion::kStage1},
                                                 {"Select Post Element", {kMesh}, 1, EQnlStageExclusion::kStages1And2}};

    // The argument list follows the parameter order of the bound method: kFirstOf1 is the mesh
    // from the first selection, kFirstOf2 the one picked at the prompt. Both are meshes, so a swap
    // would still compile and would exchange their roles.
    rows.Register(33468, QnlStagedRow(second("Select Coping Layer"),
                                      QnlRowCall("CVorlo_GlueTool::GlueCrown", {kFirstOf1, kFirstOf2}, &Tool::GlueCrown)));
    rows.Register(33470, QnlStagedRow(second("Select Connector"), QnlRowCall("CVorlo_GlueTool::ConnectElements",
                                                                             {kFirstOf1, kFirstOf2}, &Tool::ConnectElements)));
    rows.Register(33472, QnlDirectRow(QnlRowCall("CVorlo_GlueTool::CheckIntersections", {kStage1}, &Tool::CheckIntersections)));
    rows.Register(33473, QnlDirectRow(QnlRowCall("CVorlo_GlueTool::FindIntersectionPoints", {kStage1},
                                                 &Tool::FindIntersectionPoints),
                                      true));
    rows.Register(33502, QnlStagedRow(second("Select Element"),
                                      QnlRowCall("CVorlo_GlueTool::AddClawRing", {kFirstOf1, kFirstOf2}, &Tool::AddClawRing)));
    rows.Register(33505, QnlStagedRow(second("Select Mesh 2"), QnlRowCall("CVorlo_GlueTool::IntersectionCurves",
                                                                          {kFirstOf1, kFirstOf2}, &Tool::IntersectionCurves)));
    rows.Register(33509, QnlDirectRow(QnlRowCall("CVorlo_GlueTool::RemoveSelfIntersections", {kFirstOf1},
                                                 &Tool::RemoveSelfIntersections)));
    rows.Register(33512, QnlDirectRow(QnlRowCall("CVorlo_GlueTool::CloseConnector", {kStage1}, &Tool::CloseConnector)));
    rows.Register(33514, QnlDirectRow(QnlRowCall("CVorlo_GlueTool::RecalcConnector", {kFirstOf1}, &Tool::RecalcConnector)));
    rows.Register(33519, QnlStagedRow(second("Select Crown"),
                                      QnlRowCall("CVorlo_GlueTool::AddCrown", {kFirstOf1, kFirstOf2}, &Tool::AddCrown)));
    // This row and the three after it share the list above: the first selection is stage 1, the
    // Pre element stage 2 and the Post element stage 3. Reordering the two requests would hand the
    // method Pre and Post the wrong way round.
    rows.Register(33520, QnlStagedRow(elements, QnlRowCall("CVorlo_GlueTool::BuildCylinderConnector",
                                                           {kFirstOf1, kFirstOf2, kFirstOf3}, &Tool::BuildCylinderConnector)));
    rows.Register(33521, QnlStagedRow(elements, QnlRowCall("CVorlo_GlueTool::ConnectEntryCurves",
                                                           {kFirstOf1, kFirstOf2, kFirstOf3}, &Tool::ConnectEntryCurves)));
    rows.Register(33531, QnlStagedRow(elements, QnlRowCall("CVorlo_GlueTool::LocalExtrusion",
                                                           {kFirstOf1, kFirstOf2, kFirstOf3}, &Tool::LocalExtrusion)));
    rows.Register(33535, QnlStagedRow(elements, QnlRowCall("CVorlo_GlueTool::LocalExtrusionGlued",
                                                           {kFirstOf1, kFirstOf2, kFirstOf3}, &Tool::LocalExtrusionGlued)));
    rows.Register(33526, QnlDirectRow(QnlRowCall("CVorlo_GlueTool::RefillConnector", {kFirstOf1}, &Tool::RefillConnector)));
    rows.Register(33527, QnlDirectRow(QnlRowCall("CVorlo_GlueTool::RepairMesh", {kStage1}, &Tool::RepairMesh)));
    // Uncover PL: the element, the hidden line and (33605) the neighbouring line, which may be
    // one chosen in stage 1 (only stage 2 is left out); 33607 has no neighbouring line.
    const auto uncover = [](CQNLDoc& doc, const CQNLRowArgs& args) {
        // The arguments arrive as general objects. The casts give null both for an absent object
        // and for one of another kind, so the test below has to tell these two cases apart.
        auto* element = dynamic_cast<CObjTriMesh*>(args.Object(0));
        auto* hidden = dynamic_cast<CObjPtCloud*>(args.Object(1));
        auto* neighbour = dynamic_cast<CObjPtCloud*>(args.Object(2));
        // Element and hidden line are required, the neighbour is optional. With no third object
        // the neighbour stays null and the call goes on; a third object that is no point list ends
        // the command without a change.
        if (!element || !hidden || (args.Object(2) && !neighbour))
            return;
        // The lambda makes its own tool for each call, so the document has to be set here before
        // the method runs.
        Tool tool;
        tool.m_pDoc = &doc;
        tool.UncoverPrepLine(element, hidden, neighbour);
    };
    constexpr int kLine = CQNLObject::kPtCloud;
    // The element is stage 1, so the hidden line becomes stage 2 and the neighbour stage 3.
    // Leaving out stage 2 keeps a line from being chosen as its own neighbour.
    rows.Register(33605, QnlStagedRow({{"Select Hidden PL", {kLine}, 1, EQnlStageExclusion::kNone},
                                       {"Select Neighbored PL", {kLine}, 1, EQnlStageExclusion::kStage2}},
                                      {"CVorlo_GlueTool::UncoverPrepLine", {kFirstOf1, kFirstOf2, kFirstOf3}, uncover}));
    // Same lambda with kNone in the third place: the neighbour arrives as null, which the lambda
    // accepts.
    rows.Register(33607, QnlStagedRow({{"Select Hidden PL", {kLine}, 1, EQnlStageExclusion::kNone}},
                                      {"CVorlo_GlueTool::UncoverPrepLine", {kFirstOf1, kFirstOf2, kNone}, uncover}));
}

// Nothing refers to this object by name; its construction is what brings the rows in. If this code
// goes into a static library, the linker may drop it along with the rows.
static const CQNLCommandSource kGlueToolRows(RegisterGlueToolRows);
