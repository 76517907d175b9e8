// The rows of the coping design commands: shapes, fully and partly reduced copings with their
// offset tables, reduction areas, noise filters, shape smoothing, the bridge assembly of the
// glue tool and Connect Polyline.
#include "tests/app/CommandRowTable.h"

#include <string>

namespace {

// The second input of a two-stage coping row: one mesh not chosen in stage 1.
CQNLStageRequest SecondMesh(std::string prompt)
{
    // The braces fill CQNLStageRequest by position: prompt, kinds of object offered, how many may
    // be chosen, what is left out. The prompt comes in by value so that it can be moved into the
    // request.
    return {std::move(prompt), {2}, kSingle, kStage1Excluded};
}
// Rows that take their objects one at a time. The operation arrives without its argument list and
// may end in a brace part: kTable + "ShowFullyReducedTable{ask 0}" is expected as
// "CVorlo_OffsetTable::ShowFullyReducedTable{ask 0}(A1, B1)". The default ending suits commands
// that change the scene; the rows that show a table must pass kNoUpdate themselves.
CRowCase WithSecondMesh(int id, std::string name, std::string prompt, const std::string& operation,
                        EQnlRowEnding ending = kViewsUpdated)
{
    // The outer braces make a list with one request, for stage 2. A call whose arguments are not
    // exactly A1 and B1 needs its own Staged row, as 33377 and 33398 have.
    return Staged(id, std::move(name), {SecondMesh(std::move(prompt))}, {operation + "(A1, B1)"}, ending);
}
// The three-stage rows: the pre element, then the post element, which is neither of the
// objects chosen before.
CRowCase Connector(int id, std::string name, const std::string& operation)
{
    // Requests stand in stage order, so the first answer becomes B1 and the second C1; swapping
    // them would swap the two elements in the expected call. The operation is the bare member
    // name: "LocalExtrusion" gives "CVorlo_GlueTool::LocalExtrusion(A1, B1, C1)". The class prefix
    // is spelled out because kGlue is declared only further down.
    return Staged(id, std::move(name),
                  {SecondMesh("Select Pre Element"), {"Select Post Element", {2}, kSingle, kStages1And2Excluded}},
                  {"CVorlo_GlueTool::" + operation + "(A1, B1, C1)"});
}

// These prefixes are std::string objects so that kMain + "ExportShape([A1 A2])" concatenates; two
// plain literals cannot be added. They must stay above kRows, whose initializer uses them.
const std::string kMain = "CVorlo_Main::";
const std::string kTable = "CVorlo_OffsetTable::";
const std::string kGlue = "CVorlo_GlueTool::";

// In the expected texts A, B and C stand for the objects of stages 1, 2 and 3, brackets hold a
// list, braces a setting of the call, and a dash an input that was not supplied. Thus 33376 and
// 33378 reach the same table operation, the first with B1 and the second with a dash, while 33396
// differs from 33378 only in ask 1. Names repeat ("Smooth" is both 33398 and 33429) or are empty,
// so the id is what tells rows apart.
const std::vector<CRowCase>& kRows = AddRowCases({
    Direct(33355, "Export Shape", {kMain + "ExportShape([A1 A2])"}),
    Direct(33358, "Mesh Shape", {"CVorlo_Tools::MeshShapes([A1 A2])"}),
    WithSecondMesh(33363, "Fully Reduced Coping", "Select Offset Coping", kMain + "FullyReducedCoping"),
    WithSecondMesh(33364, "Check Anatomic Coping", "Select Offset Coping", kMain + "CheckAnatomicCoping"),
    Direct(33365, "Remove Outliers ", {"CVorlo_NoiseFilter::RemoveOutliers([A1 A2])"}),
    Direct(33366, "Smooth Laplace", {"CVorlo_NoiseFilter::SmoothLaplace([A1 A2])"}),
    WithSecondMesh(33375, "Check Anatomic Coping Table", "Select Offset Coping", kTable + "ShowCheckAnatomicTable",
                   kNoUpdate),
    WithSecondMesh(33376, "Fully Reduced Coping Table", "Select Offset Coping", kTable + "ShowFullyReducedTable{ask 0}",
                   kNoUpdate),
    // The transition curve may be any polyline: nothing is excluded, and no stage redraws.
    Staged(33377, "Partly Reduced Coping Table",
           {SecondMesh("Select Offset Coping"), {"Select Transition Curve", {1}, kSingle, kNothingExcluded}},
           {kTable + "ShowPartlyReducedTable(A1, B1, C1)"}, kNoUpdate),
    Direct(33378, "Fully Reduced Coping Table", {kTable + "ShowFullyReducedTable{ask 0}(A1, -)"}, kNoUpdate),
    Direct(33382, "Fully Reduced Coping Pontic", {kMain + "FullyReducedCoping(A1, -)"}),
    Direct(33385, "Find Reduction Area Molar", {"CVorlo_FindRedArea::FindAreaMolar([A1 A2])"}),
    Direct(33386, "Find Reduction Area Front", {"CVorlo_FindRedArea::FindAreaFront([A1 A2])"}),
    WithSecondMesh(33387, "Partly Reduced Coping Front", "Select Offset Coping", kMain + "PartlyReducedCopingFront"),
    WithSecondMesh(33388, "Partly Reduced Coping Molar", "Select Offset Coping", kMain + "PartlyReducedCopingMolar"),
    Direct(33389, "Partly Reduced Coping Pontic Molar", {kMain + "PartlyReducedCopingMolar(A1, -)"}),
    Direct(33390, "Partly Reduced Coping Pontic Front", {kMain + "PartlyReducedCopingFront(A1, -)"}),
    Direct(33396, "Find Fully Reducing Areas", {kTable + "ShowFullyReducedTable{ask 1}(A1, -)"}, kNoUpdate),
    // Several offset copings may be chosen; the smoothing itself runs on one of each only.
    Staged(33398, "Smooth", {{"Select Offset Coping", {2}, kMultiple, kStage1Excluded}},
           {"CVorlo_SmoothShape::SmoothShapes([A1 A2], [B1 B2])"}),
    Direct(33429, "Smooth", {"CVorlo_SmoothShape::SmoothShapes([A1 A2], -)"}),
    Direct(33457, "Calculate Front Direction", {"CVorlo_Tools::CalcFrontDirection([A1 A2])"}),
    WithSecondMesh(33468, "Glue Crown", "Select Coping Layer", kGlue + "GlueCrown"),
    WithSecondMesh(33470, "Glues Connector", "Select Connector", kGlue + "ConnectElements"),
    Direct(33472, "Check Intersections", {kGlue + "CheckIntersections([A1 A2])"}),
    NeedsTwo(33473, "Finds intersection points between multiple objects", {kGlue + "FindIntersectionPoints([A1 A2])"}),
    WithSecondMesh(33502, "Adds claw ring to ensure intersection", "Select Element", kGlue + "AddClawRing"),
    WithSecondMesh(33505, "Finds intersection curves between 2 objects", "Select Mesh 2", kGlue + "IntersectionCurves"),
    Direct(33509, "Interpolates corrupt meridians", {kGlue + "RemoveSelfIntersections(A1)"}),
    Direct(33512, "", {kGlue + "CloseConnector([A1 A2])"}),
    Direct(33514, "Re-meshes connector on each side", {kGlue + "RecalcConnector(A1)"}),
    WithSecondMesh(33519, "", "Select Crown", kGlue + "AddCrown"),
    Connector(33520, "Creates cylinder connector", "BuildCylinderConnector"),
    Connector(33521, "Uses entry curves to build connector", "ConnectEntryCurves"),
    Direct(33526, "", {kGlue + "RefillConnector(A1)"}),
    Direct(33527, "Repair Intersections", {kGlue + "RepairMesh([A1 A2])"}),
    Connector(33531, "Performs local extrusion if necessary", "LocalExtrusion"),
    Connector(33535, "Performs local extrusion if necessary", "LocalExtrusionGlued"),
    Staged(33536, "Connect Polyline", {{"Select Polyline", {1}, kSingle, kStage1Excluded}},
           {"CQNLConnectPolylines::ConnectPolylineCommand(A1, B1)"}),
});

} // namespace

// GoogleTest demands a distinct, non-empty name for each parameter of a suite, so RowCaseName
// cannot rest on the menu name alone. The prefix Coping separates these tests from the other
// tables that instantiate the same suite; kRows can have the same name in each of them because the
// unnamed namespace keeps it local.
INSTANTIATE_TEST_SUITE_P(Coping, CommandRowTable, ::testing::ValuesIn(kRows), RowCaseName);
