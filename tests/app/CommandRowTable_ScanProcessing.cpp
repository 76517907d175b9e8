// The rows of the framework's scan processing and of the confidence display.
#include "tests/app/CommandRowTable.h"

#include <utility>

namespace {

// Initialised at program start, which also enters the cases in the shared list. It has to stand
// above the instantiation that reads it.
const std::vector<CRowCase>& kRows = AddRowCases({
    Tool(33155, "Analyze Scandata", "CVeltConfValDisplayDlg([A1 A2])"),
    Direct(33559, "Merge Objects", {"CQNLScanProcessing::MergeScans([A1 A2])"}),
    Direct(33560, "Filter Cloud", {"CQNLScanProcessing::FilterClouds([A1 A2])"}),
    Direct(33561, "Mesh Cloud", {"CQNLScanProcessing::MeshCloud([A1 A2])"}),
    Direct(33562, "Filter mesh", {"CQNLScanProcessing::FilterMesh([A1 A2])"}),
    Direct(33563, "Fill Holes", {"CQNLScanProcessing::FillHoles([A1 A2])"}),
    Direct(33564, "Reduce Mesh", {"CQNLScanProcessing::ReduceMesh([A1 A2])"}),
    Direct(33566, "", {"CQNLScanSimulation::DisplayConfidenceValues([A1 A2])"}, kNoUpdate),
    Staged(33568, "Add Mesh Normals", {{"Select Mesh", {2}, kSingle, kStage1Excluded}},
           {"CQNLScanProcessing::AddMeshNormals([A1 A2], B1)"}),
    Direct(33577, "Add Normals", {"CQNLScanProcessing::AddScanNormals([A1 A2])"}),
});

} // namespace

INSTANTIATE_TEST_SUITE_P(ScanProcessing, CommandRowTable, ::testing::ValuesIn(kRows), RowCaseName);

// The cases above do not say which kinds of object stage 1 accepts, so this test compares them
// with the registered row data.
TEST(CommandRowTableScanProcessing, EachRowOffersItsKindsOfObject)
{
    // Lists the same ids as kRows; a new row needs an entry in both. The order of the types counts
    // too: {1, 2} does not match {2, 1}.
    const std::pair<int, std::vector<int>> offered[] = {
        {33155, {1}}, {33559, {1, 2}}, {33560, {1}}, {33561, {1}}, {33562, {2}},
        {33563, {2}}, {33564, {2}}, {33566, {1}},    {33568, {1}}, {33577, {1}},
    };
    for (const auto& [id, types] : offered) {
        const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(id);
        // Stops the test at an id without row data, because the next line reads through the
        // pointer.
        ASSERT_NE(data, nullptr) << id;
        EXPECT_EQ(data->stage1Types, types) << id;
    }
}
