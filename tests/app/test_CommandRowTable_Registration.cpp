// The rows of the registration, modelling, inspection and CT commands: intraoral and in-ear
// alignment, jaw alignment, model creation, modelling, comparison, curvature plot and the CT
// image stacks, with Merge Meshes and Pick Plane.
#include "tests/app/CommandRowTable.h"

namespace {

constexpr EQnlRowEnding kOnResult = EQnlRowEnding::kUpdateOnResult;

const std::vector<CRowCase>& kRows = AddRowCases({
    Direct(32879, "2D Pointcloud", {"CQNLCTTools::Build2DPointCloud([A1 A2])"}),
    Direct(32880, "3D Pointcloud", {"CQNLCTTools::Build3DPointCloud([A1 A2])"}),
    Staged(32919, "Compare", {{"Select Nominal Surfaces", {2, 3, 7, 1, 13, 4}, kMultiple, kStage1Excluded}},
           {"CCompareNewDlg([A1 A2], [B1 B2])"}, kNoUpdate),
    Tool(32959, "Curvature Plot", "CCurvPlotDlg(A1)"),
    Direct(32982, "Next Image", {"CQNLCTImageStack::NextImage(A1)"}, kOnResult),
    Direct(32983, "Previous Image", {"CQNLCTImageStack::PreviousImage(A1)"}, kOnResult),
    Direct(32984, "Smoothes a CT-image\\Smooth Image ", {"CQNLCTTools::InvertImages([A1 A2])"}),
    NeedsTwo(33074, "Merge Meshes", {"CQNLMeshFunc::MergeMeshesCommand([A1 A2])"}),
    Tool(33101, "Pick Plane", "CFitDetectCylPickDlg{detection mode 2}([A1 A2])"),
    Direct(33118, "2D Modelling", {"CQNL2DModelling::StartModelling(A1)"}),
    Direct(33119, "3D Modelling", {"CQNL3DModelling::StartModelling(A1)"}),
    Direct(33172, "Re-Sampling", {"CQNLCTTools::Resample([A1 A2])"}),
    Direct(33207, "Goto Image", {"CQNLCTImageStack::GotoImage(A1)"}, kOnResult),
    Direct(33227, "3D Mesh", {"CQNLCTTools::Build3DMesh([A1 A2])"}),
    Direct(33230, "Subvoxeling", {"CQNLCTTools::EnableSubvoxeling([A1 A2])"}),
    // Every mesh is offered for stage 2.
    Staged(33287, "Store Feature Points", {{"Select Meshes", {2}, kMultiple, kNothingExcluded}},
           {"CQNLIntraOralFunc::StoreFeaturePoints([A1 A2], [B1 B2])"}),
    Direct(33295, "Calculate Feature Points", {"CQNLIntraOralFunc::CalcFeaturePoints([A1 A2])"}),
    Direct(33323, "Optimize Contour", {"CQNLCTContour::OptimizeContour([A1 A2])"}),
    // The stumps of stage 1 are offered again for the jaw (33371), not so for 33461.
    Staged(33371, "Create Model", {{"Select Jaw", {2}, kSingle, kNothingExcluded}},
           {"CQNLCreateModel::CreateModelWithStumps([A1 A2], B1)"}),
    Direct(33402, "Preprocess", {"CQNLInEarFunc::Preprocess([A1 A2])"}),
    Staged(33403, "Align", {{"Select Aligneds", {2}, kMultiple, kStage1Excluded}}, {"CQNLInEarAlign::Align(A1, [B1 B2])"}),
    Direct(33409, "Filter Scans", {"CQNLJawAlignTools::FilterScans([A1 A2])"}),
    Direct(33410, "Align Scans", {"CQNLJawAlignTools::AlignScans([A1 A2])"}),
    Direct(33412, "Segment Scans", {"CQNLJawAlignFunc::SegmentScans([A1 A2])"}),
    // The distances are shown in the operation's own dialog: no redraw in either stage.
    Staged(33417, "Evaluates alignment\\Evaluate Alignment", {{"Select Lower Jaw Scans", {2}, kMultiple, kStage1Excluded}},
           {"CQNLJawAlignFunc::EvaluateAlignment([A1 A2], [B1 B2])"}, kNoUpdate),
    Direct(33419, "", {"CQNLJawAlignTools::ProcessMeshes([A1 A2])"}),
    Direct(33420, "Feature Points", {"CQNLJawAlignTools::FeaturePoints([A1 A2])"}),
    Direct(33421, "Align Meta", {"CQNLInEarAlign::AlignMeta([A1 A2])"}),
    Direct(33425, "Filter", {"CQNLJawAlignTools::FilterParts([A1 A2])"}),
    Direct(33428, "Best-Fit Matching", {"CQNLInEarAlign::BestFitMatching([A1 A2])"}),
    Staged(33430, "Align Parts Evaluation", {{"Select Buccal Scan", {2}, kSingle, kStage1Excluded}},
           {"CQNLJawAlignFunc::AlignPartsEvaluation([A1 A2], [B1 B2])"}),
    Tool(33460, "", "CIOCreateCrvDlg([A1 A2])"),
    Staged(33461, "Create Model", {{"Select Jaw", {2}, kSingle, kStage1Excluded}},
           {"CQNLCreateModelNew::CreateModelCommand([A1 A2], B1)"}),
    Direct(33591, "", {"CIOScanSimulation::AddPositioningError([A1 A2])"}),
});

class CommandRowTableRegistration : public AppFixture {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Registration, CommandRowTable, ::testing::ValuesIn(kRows), RowCaseName);

// The image-stack navigation reads its operation's result: a negative one (the stack already
// at its end, or Goto cancelled) returns without redrawing.
TEST_F(CommandRowTableRegistration, ANavigationThatDidNotMoveDoesNotRedraw)
{
    CQNLDoc& doc = Start();
    CTestObject* stack = Add("Stack");
    CRowRecorder recorder;
    for (int id : {32982, 32983, 33207})
        for (int result : {0, -1}) {
            SCOPED_TRACE(::testing::Message() << id << " result " << result);
            recorder.Clear();
            recorder.m_nResult = result;
            m_View.m_Hints.clear();
            doc.m_nPendingCommand = id;
            doc.m_nStage = 1;
            doc.SetStageSelection({stack});
            doc.ExecutePendingCommand();
            EXPECT_EQ(recorder.m_Calls.size(), 1u);
            EXPECT_EQ(m_View.m_Hints, result == 0 ? std::vector<int>{1} : std::vector<int>{});
        }
}
