// The rows of the toolbox commands and the tool dialogs on the stage-1 selection.
#include "tests/app/CommandRowTable.h"

#include <utility>

namespace {

// Where the selection decides what runs, the text lists the alternatives joined by "or": three for
// 33120, two for 33210. The text of 33120 is split over two literals that the compiler joins, so
// the blank after A1 belongs to the expected "[A1 A2]" and must not be trimmed. That row also
// overrides the ending, which the other Tool rows leave at its default. 33210, 33569 and 33570 all
// name CPreplineDlg and are told apart by modes -1, -2 and -3.
const std::vector<CRowCase>& kRows = AddRowCases({
    Direct(32905, "Sort", {"CQNLSortPoints::SortCommand([A1 A2])"}),
    Direct(32920, "Dense Pointcloud", {"CQNLMeshFunc::MakeDensePointCloudCommand([A1 A2])"}),
    Direct(32970, "Split", {"CQNLMeshFunc::SplitMeshesCommand([A1 A2])"}),
    Direct(32986, "Invert Normals", {"CQNLMeshFunc::InvertNormalsCommand([A1 A2])"}),
    Direct(33097, "Remove Outliers ", {"CQNLPtCloudFunc::RemoveOutliersCommand([A1 A2])"}),
    Direct(33112, "Smooth Triangles", {"CQNLMeshFunc::RemoveDegenerateTrianglesCommand([A1 A2])"}),
    // Batch detection for two or more stumps, else the stump's own dialog; views updated.
    Tool(33120, "Prepline",
         "CQNLPLDetection::DetectPLCommand{failures 0} or CPreplineDlg{mode 0} or CPLInlayCorrectionDlg{mode 0}([A1 "
         "A2])",
         kViewsUpdated),
    Direct(33124, "Space Sampling", {"CQNLPtCloudFunc::SpaceSamplingCommand([A1 A2])"}),
    Tool(33131, "Prepline", "CPLInlayCorrectionDlg{mode 1}([A1 A2])"),
    Direct(33191, "Sample Mesh", {"CQNLMeshFunc::SampleMeshCommand([A1 A2])"}),
    Tool(33210, "Interactive Prepline", "CPreplineDlg{mode -1} or CPLInlayCorrectionDlg{mode -1}([A1 A2])"),
    Direct(33249, "Clip Mesh", {"CQNLMeshFunc::ClipMeshCommand([A1 A2])"}),
    Direct(33258, "Remove Single Vertex Connections", {"CQNLMeshFunc::ClearSingleVertexConnectionsCommand([A1 A2])"}),
    Direct(33275, "Align Normals", {"CQNLMeshFunc::AlignNormalsCommand([A1 A2])"}),
    Direct(33315, "Sample Mesh", {"CQNLMeshFunc::SampleMeshUmbrellaCommand([A1 A2])"}),
    Direct(33322, "Reverse", {"CQNLPtCloudFunc::ReverseOrderCommand([A1 A2])"}),
    Tool(33370, "Semiautomated Prepline", "CSemiAutoPLDlg{not shown}([A1 A2])"),
    Direct(33401, "Curvature Sampling", {"CQNLPtCloudFunc::CurvatureSamplingCommand([A1 A2])"}),
    Direct(33434, "Small Holes", {"CQNLMeshFunc::FillSmallHolesCommand([A1 A2])"}),
    Direct(33445, "Remove Small Parts", {"CQNLMeshFunc::RemoveSmallPartsCommand([A1 A2])"}),
    Direct(33456, "LOP filter", {"CQNLPtCloudFunc::LopFilterCommand([A1 A2])"}),
    Tool(33462, "Unify Z-Level", "CCreateModelClipDlg([A1 A2])"),
    Tool(33532, "Repair Mesh", "CRepairMeshDlg([A1 A2])"),
    Direct(33538, "", {"CQNLMeshFunc::CorrectFoldOversCommand([A1 A2])"}),
    Direct(33547, "Convex Hull", {"CQNLPtCloudFunc::ConvexHull2DCommand([A1 A2])"}),
    Direct(33548, "", {"CQNLMeshFunc::RemoveMultiEdgesCommand([A1 A2])"}),
    Direct(33550, "", {"CQNLMeshFunc::RepairMeshCommand([A1 A2])"}),
    Tool(33565, "", "CQNLScanSimDlg([A1 A2])"),
    Tool(33569, "3D Curve Drawing", "CPreplineDlg{mode -2, open curves}([A1 A2])"),
    Tool(33570, "2D Curve Drawing", "CPreplineDlg{mode -3, open curves}([A1 A2])"),
    Tool(33588, "", "CIOScanSimDlg([A1 A2])"),
    Tool(33600, "Adjust Gingiva Pressure", "CGingivaPressureDlg([A1 A2])"),
});

} // namespace

// The suite's test bodies are not tied to this table; it contributes only parameters, and the
// prefix Toolbox makes its tests selectable as a group.
INSTANTIATE_TEST_SUITE_P(Toolbox, CommandRowTable, ::testing::ValuesIn(kRows), RowCaseName);

// The kinds of object each command offers for stage 1 when its id is sent without a menu entry
// (1 point lists, 2 meshes, 17 indexed point clouds, -1 any object without edit lock).
TEST(CommandRowTableToolbox, EachRowOffersItsKindsOfObject)
{
    // The order inside the braces counts, since vectors are compared element by element: 33120,
    // 33131 and 33210 expect 2 before 1, while 33097 and 33547 expect 1 before 2. Besides all ids
    // of this table, the list ends with 33287, 33295, 33460 and 33591, whose rows are in the
    // registration table, so removing one of those commands also affects this test.
    const std::pair<int, std::vector<int>> offered[] = {
        {32905, {1}}, {32920, {2}},    {32970, {2}},  {32986, {2}},    {33097, {1, 2}}, {33112, {2}}, {33120, {2, 1}},
        {33124, {1}}, {33131, {2, 1}}, {33191, {2}},  {33210, {2, 1}}, {33249, {2}},    {33258, {2}}, {33275, {2}},
        {33315, {2}}, {33322, {1}},    {33370, {2}},  {33401, {1}},    {33434, {2}},    {33445, {2}}, {33456, {1}},
        {33462, {2}}, {33532, {2}},    {33538, {2}},  {33547, {1, 2}}, {33548, {2}},    {33550, {2}}, {33565, {-1}},
        {33569, {2}}, {33570, {2}},    {33588, {-1}}, {33600, {-1}}, {33287, {1}}, {33295, {2}}, {33460, {-1}},
        {33591, {1}},
    };
    // The ids are looked up in the order written, not sorted; the four registration ids therefore
    // come last and are reached only if all toolbox ids were found.
    for (const auto& [id, types] : offered) {
        const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(id);
        // A null result is fatal for the test, unlike a wrong list below, because there would be
        // nothing to compare.
        ASSERT_NE(data, nullptr) << id;
        // For 33565, 33588, 33600 and 33460 the expected list is the single entry -1; a list
        // spelling out individual kinds would not match it.
        EXPECT_EQ(data->stage1Types, types) << id;
    }
}
