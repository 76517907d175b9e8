// The rows of the mesh-processing commands: smoothing, curves on meshes, Booleans, offsets,
// reduction, refinement, repair, stitching and tooth analysis.
#include "tests/app/CommandRowTable.h"

#include <utility>

namespace {

// The Booleans ask for the one second mesh; the first mesh's selection is not offered.
CRowCase Boolean(int id, std::string name, std::string operation)
{
    // Both inputs are written as lists, although stage 2 asks for a single mesh; compare 33206,
    // where the second input is the plain object B1. For 33436 the text becomes
    // "CQNLBoole::UnionCommand([A1 A2], [B1 B2])". Moving operation lets the suffix be appended to
    // its own buffer, so it must not be read after this.
    return Staged(id, std::move(name), {{"Select Mesh2", {2}, kSingle, kStage1Excluded}},
                  {std::move(operation) + "([A1 A2], [B1 B2])"});
}

// The number of strings in a row is the number of calls expected. 32906 handles one object per
// call and therefore lists A1 and A2 separately, 32971 expects a call for A1 alone, and most
// others pass the whole selection at once. Look closely at near twins: 33219 and 33224 differ only
// in the debug setting, 33220 and 33226 only in CalcFissureCommand against CalcFissuresCommand,
// and the two "Reduce Mesh" ids call different classes.
const std::vector<CRowCase>& kRows = AddRowCases({
    Direct(32874, "Reduce Mesh", {"CReduceSTLFunc::ReduceMeshCommand([A1 A2])"}),
    Direct(32906, "Prepline",
           {"CQNLFeatureDetection::DetectPreplineCommand(A1)", "CQNLFeatureDetection::DetectPreplineCommand(A2)"}),
    Direct(32971, "Sharp edges", {"CQNLFeatureDetection::SharpEdgesCommand(A1)"}),
    Direct(33070, "Mesh Boundaries", {"CQNLMeshBoundaries::MeshBoundariesCommand([A1 A2])"}),
    Direct(33136, "Arithmetic Smoothing", {"CQNLSmoother::SmoothPolylineCommand([A1 A2])"}),
    // Every mesh is offered for the target, the curves too.
    Staged(33206, "Project Curve", {{"Select Mesh", {2}, kSingle, kNothingExcluded}},
           {"CQNLClipMesh::ProjectCurveCommand([A1 A2], B1)"}),
    Direct(33216, "Reduce Mesh", {"CQNLMeshReducer::ReduceMeshCommand([A1 A2])"}),
    Direct(33218, "Axis", {"CQNLCalcAxis::CalcAxisCommand([A1 A2])"}),
    Direct(33219, "Equator", {"CQNLCalcEquator::CalcEquatorCommand{debug 0}([A1 A2])"}),
    Direct(33220, "Fissure", {"CQNLCalcFissure::CalcFissureCommand([A1 A2])"}),
    Direct(33224, "Equator", {"CQNLCalcEquator::CalcEquatorCommand{debug 1}([A1 A2])"}),
    Direct(33226, "Fissure", {"CQNLCalcFissure::CalcFissuresCommand([A1 A2])"}),
    Direct(33248, "Refines Mesh", {"CQNLRefineMesh::RefineByFactorCommand([A1 A2])"}),
    Direct(33251, "Collapses Edges", {"CQNLCollapseEdge::CollapseEdgesCommand([A1 A2])"}),
    Direct(33278, "Laplacian Smoothing", {"CQNLSmoother::LaplacianCloudSmoothingCommand([A1 A2])"}),
    Direct(33279, "Fill Holes Automated", {"CQNLFillHole::FillHolesCommand([A1 A2])"}),
    Direct(33316, "Average Smoothing", {"CQNLSmoother::LaplacianMeshSmoothingCommand([A1 A2])"}),
    NeedsTwo(33320, "Stitch meshes", {"CQNLStitchMeshes::StitchCommand([A1 A2])"}),
    Boolean(33339, "Intersect Meshes", "CQNLBoole::IntersectionCommand"),
    Direct(33343, "", {"CQNLRefineMesh::RelaxEdgesCommand([A1 A2])"}),
    Direct(33395, "Average Smoothing", {"CQNLSmoother::AverageSmoothingCommand([A1 A2])"}),
    Boolean(33436, "Unite Meshes", "CQNLBoole::UnionCommand"),
    Boolean(33437, "Subtract Meshes", "CQNLBoole::DifferenceCommand"),
    Boolean(33438, "Find Intersection Curves", "CQNLBoole::IntersectionCurvesCommand"),
    Direct(33441, "Pyramid filter", {"CQNLSmoother::PyramidFilterCommand([A1 A2])"}),
    Direct(33448, "Offset Polyline", {"CQNLOffsetPolyline::OffsetPolylineCommand([A1 A2])"}),
    Direct(33450, "Reduce Noise", {"CQNLSmoother::ReduceNoiseCommand([A1 A2])"}),
    Direct(33452, "", {"CQNLSmoother::SmoothGeneralCommand([A1 A2])"}),
    Direct(33454, "Sharpen Mesh", {"CQNLMeshSharpening::SharpenCommand([A1 A2])"}),
    Direct(33455, "Filter Mesh", {"CQNLMeshSharpening::FilterCommand([A1 A2])"}),
    Staged(33530, "", {{"Select Outer Mesh", {2}, kSingle, kStage1Excluded}},
           {"CTrevo_Main::OffsetMeshCommand(A1, B1)"}),
    Direct(33540, "", {"CQNLAlignImplant::AlignImplantCommand([A1 A2])"}),
    Direct(33557, "", {"CQNLDelaunay::DelaunayCommand([A1 A2])"}),
    Direct(33583, "", {"CQNLDualContour::RemeshCommand([A1 A2])"}),
    Direct(33586, "", {"CQNLRefineMesh::RefineCommand([A1 A2])"}),
    Direct(33594, "Create Emergence Profile", {"CQNLAlignImplant::EmergenceProfileCommand([A1 A2])"}),
});

} // namespace

INSTANTIATE_TEST_SUITE_P(MeshProcessing, CommandRowTable, ::testing::ValuesIn(kRows), RowCaseName);

// The kinds of object each command offers for stage 1 when its id is sent without a menu entry
// (1 point lists, 2 meshes, 17 indexed point clouds, -1 any object without edit lock).
TEST(CommandRowTableMeshProcessing, EachRowOffersItsKindsOfObject)
{
    // This list is kept by hand beside kRows and has one entry for each of its ids; a row added
    // above is not checked here until its id is entered too. Only stage 1 is covered: 33206
    // expects kind 1 here for the curve, while the mesh it asks for in stage 2 is part of its
    // Staged row. The neighbours 33220 and 33226 differ, the first accepting kinds 1 and 2, the
    // second only 2.
    const std::pair<int, std::vector<int>> offered[] = {
        {32874, {2}}, {32906, {17}},   {32971, {-1}},   {33070, {2}},    {33136, {1}},    {33206, {1}},
        {33216, {2}}, {33218, {1, 2}}, {33219, {1, 2}}, {33220, {1, 2}}, {33224, {1, 2}}, {33226, {2}},
        {33248, {2}}, {33251, {2}},    {33278, {1}},    {33279, {2}},    {33316, {2}},    {33320, {2}},
        {33339, {2}}, {33343, {2}},    {33395, {2}},    {33436, {2}},    {33437, {2}},    {33438, {2}},
        {33441, {2}}, {33448, {1}},    {33450, {1}},    {33452, {1, 2}}, {33454, {2}},    {33455, {2}},
        {33530, {2}}, {33540, {2}},    {33557, {2}},    {33583, {2}},    {33586, {2}},    {33594, {2}},
    };
    // One loop serves all ids, so the id is streamed into both checks; without it a failure would
    // not tell which command it concerns.
    for (const auto& [id, types] : offered) {
        const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(id);
        // An ASSERT leaves the test at once, which keeps the next check from dereferencing a null
        // pointer. The price is that ids after an unknown one are not looked at in that run.
        ASSERT_NE(data, nullptr) << id;
        // A wrong list of kinds is only recorded and the loop goes on, so one run reports all
        // mismatches among the ids it reaches.
        EXPECT_EQ(data->stage1Types, types) << id;
    }
}
