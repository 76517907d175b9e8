// The rows of the scan-module commands: the framework's scan processing and confidence
// display, the Velt module (pre-registration, matching, meshing, cloud tools, artefact filters,
// hole filling, re-scan and evaluation), the Plenk module (matching, cloud tools, wax-up
// difference, mesh subtraction) and the Dravin fits and matching.
#include "tests/app/CommandRowTable.h"

#include <string>
#include <utility>

namespace {

// The second input of the Plenk two-stage rows: one mesh not chosen in stage 1.
CRowCase WithMesh(int id, std::string name, std::string prompt, std::string call)
{
    // The caller supplies the complete call with its arguments, because the rows differ in how
    // they pass their inputs: 33341 expects "([A1 A2], [B1 B2])", 33444 expects "(A1, B1)" and
    // 33568 expects "([A1 A2], B1)". That last row belongs to the scan processing and uses this
    // helper too, so a change made for the Plenk rows also affects it.
    return Staged(id, std::move(name), {{std::move(prompt), {2}, kSingle, kStage1Excluded}}, {std::move(call)});
}

// The name "Matching" stands for several commands, each in a class of its own: 33146 and 33154 in
// the Velt module, 33213, 33234 and 33351 in the Plenk module. Go by id when editing. The two ids
// that share the pre-registration call are 33145 and, further down, 33162. 33190 and 33566 are the
// rows that must leave the views alone, and 33190 also takes only the first chosen object.
const std::vector<CRowCase>& kRows = AddRowCases({
    Direct(33081, "Fit Zylinder", {"CDravinFitCylinder::FitCylinder([A1 A2])"}),
    Direct(33126, "Circle", {"CDravinFitCircle::FitCircle([A1 A2])"}),
    // Two ids for one call.
    Direct(33145, "From File", {"CVeltTools::PreRegistrate([A1 A2])"}),
    Direct(33146, "Matching", {"CVeltMain::Matching([A1 A2])"}),
    Direct(33147, "Meshing", {"CVeltMain::Meshing([A1 A2])"}),
    Tool(33148, "Fill Hole1", "CVeltFillHoleDlg([A1 A2])"),
    Direct(33150, "Merge Scans", {"CVeltTools::MergeScans([A1 A2])"}),
    Direct(33151, "Smooth Cloud", {"CVeltTools::SmoothCloud([A1 A2])"}),
    Direct(33152, "Find Holes", {"CVeltFillHoles::FindHoles([A1 A2])"}),
    Direct(33153, "Segment Scans", {"CVeltTools::SegmentScans([A1 A2])"}),
    Direct(33154, "Matching", {"CVeltMatching::Matching([A1 A2])"}),
    Tool(33155, "Analyze Scandata", "CVeltConfValDisplayDlg([A1 A2])"),
    Direct(33156, "Prepare Fake Scans", {"CVeltTools::PrepareFakeScans([A1 A2])"}),
    Direct(33162, "Pre-Registrate", {"CVeltTools::PreRegistrate([A1 A2])"}),
    Direct(33164, "Sample", {"CVeltTools::SampleCloud([A1 A2])"}),
    Direct(33165, "Filter", {"CVeltTools::FilterBorders([A1 A2])"}),
    Direct(33166, "Normals", {"CVeltTools::PrepareClouds([A1 A2])"}),
    Direct(33168, "Mesh Cloud", {"CVeltMeshing::MeshCloud([A1 A2])"}),
    Direct(33169, "Clip Mesh", {"CVeltTools::ClipMesh([A1 A2])"}),
    Tool(33174, "Fill Hole2", "CVeltFillHoleAutoDlg([A1 A2])"),
    Direct(33175, "Filter Artefacts", {"CVeltFilterArtefacts::FilterArtefacts([A1 A2])"}),
    Direct(33176, " Smooth Normals", {"CVeltFilterArtefacts::SmoothNormals([A1 A2])"}),
    Direct(33177, "Shows result of quadric filter", {"CVeltFilterArtefacts::ShowQuadricFilter([A1 A2])"}),
    Direct(33178, "Uses quadric filter", {"CVeltFilterArtefacts::QuadricFilter([A1 A2])"}),
    Direct(33179, "Removes outliers", {"CVeltFilterArtefacts::RemoveOutliers([A1 A2])"}),
    Direct(33180, "Smoothes borderpoints", {"CVeltFilterArtefacts::SmoothBorderpoints([A1 A2])"}),
    Direct(33188, "Matching 2-Dim", {"CDravinMatching::Matching2Dim([A1 A2])"}),
    Tool(33189, "Re-Scan", "CVeltReScanDlg([A1 A2])"),
    Direct(33190, "Evaluation", {"CVeltEvaluation::Evaluate(A1)"}, kNoUpdate),
    Direct(33213, "Matching", {"CPlenk_Main::Matching([A1 A2])"}),
    Direct(33234, "Matching", {"CPlenk_Matching::Matching([A1 A2])"}),
    Direct(33235, "Merge Scans", {"CPlenk_Tools::MergeScans([A1 A2])"}),
    Direct(33236, "Filter Artefacts", {"CPlenk_FilterArtefacts::FilterArtefacts([A1 A2])"}),
    Direct(33237, "Sample", {"CPlenk_Tools::SampleCloud([A1 A2])"}),
    Direct(33238, "Smooth Cloud", {"CPlenk_Tools::SmoothCloud([A1 A2])"}),
    WithMesh(33341, "Wax-Up", "Select Stump", "CPlenk_WaxUpDiff::WaxUpDifference([A1 A2], [B1 B2])"),
    WithMesh(33344, "Align Wax-Up", "Select Stump", "CPlenk_WaxUpDiff::AlignWaxUp([A1 A2], [B1 B2])"),
    Direct(33351, "Matching", {"CPlenk_MainOOC::Matching([A1 A2])"}),
    WithMesh(33444, "Mesh Subtraction", "Select Subtrahend", "CPlenk_WaxUpDiff::MeshSubtraction(A1, B1)"),
    Direct(33559, "Merge Objects", {"CQNLScanProcessing::MergeScans([A1 A2])"}),
    Direct(33560, "Filter Cloud", {"CQNLScanProcessing::FilterClouds([A1 A2])"}),
    Direct(33561, "Mesh Cloud", {"CQNLScanProcessing::MeshCloud([A1 A2])"}),
    Direct(33562, "Filter mesh", {"CQNLScanProcessing::FilterMesh([A1 A2])"}),
    Direct(33563, "Fill Holes", {"CQNLScanProcessing::FillHoles([A1 A2])"}),
    Direct(33564, "Reduce Mesh", {"CQNLScanProcessing::ReduceMesh([A1 A2])"}),
    Direct(33566, "", {"CQNLScanSimulation::DisplayConfidenceValues([A1 A2])"}, kNoUpdate),
    WithMesh(33568, "Add Mesh Normals", "Select Mesh", "CQNLScanProcessing::AddMeshNormals([A1 A2], B1)"),
    Direct(33577, "Add Normals", {"CQNLScanProcessing::AddScanNormals([A1 A2])"}),
});

} // namespace

// The rows are read through kRows, so a new command needs only a new entry in the list above and
// no further test code. Its generated name must still differ from those of the other rows.
INSTANTIATE_TEST_SUITE_P(ScanModules, CommandRowTable, ::testing::ValuesIn(kRows), RowCaseName);

// Checks the kinds of object offered in stage 1, which the rows above do not state. It needs no
// document or view, since it only looks up the command data, and is therefore a plain TEST. Its
// suite name must differ from CommandRowTable, because GoogleTest rejects a suite that mixes TEST
// with fixture-based tests.
TEST(CommandRowTableScanProcessing, EachRowOffersItsKindsOfObject)
{
    // Kind 1 is a point list and kind 2 a mesh. Covered are 33155 and the rows from 33559 on; the
    // other Velt, Plenk and Dravin rows have no entry, so a change to their kinds goes unnoticed
    // here. 33559 merges either kind, whereas 33568 offers only point lists in stage 1 and asks
    // for its mesh in stage 2.
    const std::pair<int, std::vector<int>> offered[] = {
        {33155, {1}}, {33559, {1, 2}}, {33560, {1}}, {33561, {1}}, {33562, {2}},
        {33563, {2}}, {33564, {2}}, {33566, {1}},    {33568, {1}}, {33577, {1}},
    };
    // Each entry is bound by reference, so the vectors of kinds are not copied.
    for (const auto& [id, types] : offered) {
        const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(id);
        // Must come before the comparison, which reads through the pointer. An id without command
        // data ends the test here with that id in the message.
        ASSERT_NE(data, nullptr) << id;
        // The whole list has to match: for 33559 a result of only 1, or of 2 before 1, would fail.
        EXPECT_EQ(data->stage1Types, types) << id;
    }
}
