// The rows of the reconstruction, detection and fitting commands: meshing of clouds, the
// preparation-line detections with their viewer and undercut modes, feature detection, the
// least-squares, spline and min/max fits and the picked-point detection tool.
#include "tests/app/CommandRowTable.h"

#include <string>


namespace {

// A fit run by the common operation of its base class on its own fit object.
CRowCase Fit(int id, std::string name, const std::string& fitObject)
{
    // The fit object goes into the braces because the operation's name is the same for all these
    // rows; without it a cylinder fit could not be told from a sphere fit. 32837 expects
    // "CQNLFitBase::FitObjectCommand{CCalcFitCylinder}([A1 A2])".
    return Direct(id, std::move(name), {"CQNLFitBase::FitObjectCommand{" + fitObject + "}([A1 A2])"});
}
// Same scheme as Fit, but for the min/max fits, which run through another base class and another
// operation name. A fit object entered with the wrong helper would expect the wrong base class.
CRowCase MinMax(int id, std::string name, const std::string& fitObject)
{
    return Direct(id, std::move(name), {"CQNLMinMaxFitBase::FitCommand{" + fitObject + "}([A1 A2])"});
}
// For fits that are separate members of one class. The member name alone identifies the fit, so no
// brace part is needed: "FitConeCommand" gives "CQNLFitElements::FitConeCommand([A1 A2])".
CRowCase Elements(int id, std::string name, const std::string& member)
{
    return Direct(id, std::move(name), {"CQNLFitElements::" + member + "([A1 A2])"});
}

// Many detection rows share a name and differ only in class, mode or tracking: 33127 and 33243
// both expect mode 1 of CQNLPLDetection, but only the second has extended tracking. 33202 and
// 33209 expect exactly the same call under different names. The Tool rows 32964 and 33103 open one
// dialog with element 1 and element 3.
const std::vector<CRowCase>& kRows = AddRowCases({
    Fit(32837, "Cylinder", "CCalcFitCylinder"),
    Elements(32838, "Plane", "FitPlaneCommand"),
    Elements(32839, "Line", "FitLineCommand"),
    Fit(32857, "Sphere", "CCalcFitSphere"),
    Elements(32859, "B-Spline Curve", "FitBSplineCurveCommand"),
    Elements(32861, "Smooth B-Spline Curve", "FitBSplineCurve2Command"),
    Fit(32866, "Circle", "CCalcFitCircle"),
    Fit(32867, "Ellipse", "CCalcFitEllipse"),
    Elements(32872, "Polyline", "FitPolylineCommand"),
    Direct(32878, "Tolerance B-Spline Curve", {"CQNLSplineFunc::FitSplineCurveCommand([A1 A2])"}),
    Direct(32885, "Mesh Cloud", {"CQNLMeshPoints::MeshCommand([A1 A2])"}),
    Direct(32886, "Mesh Point-Normals",
           {"CQNLSTLStuff::MeshPointsUsingNormalsCommand(A1)", "CQNLSTLStuff::MeshPointsUsingNormalsCommand(A2)"}),
    Elements(32895, "B-Spline Surface", "FitBSplineSurfaceCommand"),
    Elements(32897, "Bezier", "FitBezierPatchCommand"),
    Elements(32899, "Interpolate B-Spline Curve", "InterpolateBSplineCurveCommand"),
    Elements(32924, "Cone", "FitConeCommand"),
    Direct(32935, "Mesh Slices", {"CStructuredTriangulation::MeshSlicesCommand([A1 A2])"}),
    Elements(32960, "Inner Circle", "FitInnerCircleCommand"),
    Elements(32961, "Outer Circle", "FitOuterCircleCommand"),
    Direct(32962, "Cylinder Detection", {"CDetectCylinder::DetectCylinderCommand([A1 A2])"}),
    Tool(32964, "Pick Cylinder", "CFitDetectCylPickDlg{element 1}([A1 A2])"),
    MinMax(32968, "Minmax Circle", "CCalcMinMaxCircle"),
    Elements(32969, "Enclosing Box", "FitBoxCommand"),
    Elements(32973, "Quadric Surface", "FitQuadricCommand"),
    Direct(32989, "Curvature Plot", {"CQNLCurvatures::CurvaturePlotObjectCommand([A1 A2])"}),
    Tool(33103, "", "CFitDetectCylPickDlg{element 3}([A1 A2])"),
    Direct(33105, "Mesh Pixelarray", {"CQNLMeshPoints::MeshPixelArrayCommand([A1 A2])"}),
    Direct(33106, "Preprocess Pixelarray", {"CQNLMeshPoints::PreprocessPixelArrayCommand([A1 A2])"}),
    Direct(33127, "Prepline", {"CQNLPLDetection::DetectPLCommand{mode 1}([A1 A2])"}),
    Direct(33132, "Prepline", {"CQNLPLDetectionInlay::DetectPLCommand{mode 1}([A1 A2])"}),
    Direct(33142, "Undercuts", {"CQNLPLDetection::DetectPLCommand{mode 2}([A1 A2])"}),
    Direct(33196, "Mesh Cloud", {"CQNLMeshing::MeshCloudCommand([A1 A2])"}),
    Direct(33197, "Find Axis", {"CQNLPLInlayTools::FindBaseCommand([A1 A2])"}),
    Direct(33198, "Estimation", {"CQNLPLDetectionInlay::EstimationCommand{mode 0}([A1 A2])"}),
    Direct(33199, "Estimation", {"CQNLPLDetectionInlay::EstimationCommand{mode 1}([A1 A2])"}),
    Direct(33200, "Radial Sections", {"CQNLPLDetectionInlay2::DetectPLCommand{mode 1}([A1 A2])"}),
    Direct(33201, "Radial Sections", {"CQNLPLDetectionInlay2::DetectPLCommand{mode 0}([A1 A2])"}),
    Direct(33202, "Curve-Aligned Sections", {"CQNLPLDetectionInlay3::DetectPLCommand{mode 1}([A1 A2])"}),
    Direct(33204, "Interpolation", {"CQNLMeshing::InterpolateCloudCommand([A1 A2])"}),
    // Two or more cavities: the detection (one object: a tool dialog, see below).
    Direct(33208, "Prepline", {"CQNLPLDetectionInlay3::DetectPLCommand{mode 0}([A1 A2])"}),
    Direct(33209, "Prepline", {"CQNLPLDetectionInlay3::DetectPLCommand{mode 1}([A1 A2])"}),
    Direct(33223, "Find Border", {"CQNLFindBorder::FindBorderCommand([A1 A2])"}),
    // The meshing module's own id makes the same call as 33196.
    Direct(33233, "Meshing", {"CQNLMeshing::MeshCloudCommand([A1 A2])"}),
    MinMax(33242, "Minmax Cylinder", "CCalcMinMaxCylinder"),
    Direct(33243, "Prepline", {"CQNLPLDetection::DetectPLCommand{mode 1, extended tracking 1}([A1 A2])"}),
    Direct(33244, "Prepline", {"CQNLPLDetection::DetectPLCommand{mode 0, extended tracking 1}([A1 A2])"}),
    MinMax(33264, "Minmax Line", "CCalcMinMaxLine"),
    MinMax(33265, "Minmax Plane", "CCalcMinMaxPlane"),
    MinMax(33266, "Minmax Sphere", "CCalcMinMaxSphere"),
    MinMax(33267, "Minmax Cone", "CCalcMinMaxCone"),
    MinMax(33270, "Minmax 3D Line", "CCalcMinMaxLine3D"),
    Direct(33276, "Mesh Cloud Meta", {"CQNLMeshing::MeshCloudsMetaCommand([A1 A2])"}),
    Direct(33314, "Curvature Plot", {"CQNLCurvatures::CurvaturePlotCommand([A1 A2])"}),
    NeedsTwo(33321, "Mesh Polylines", {"CQNLMeshingStructured::MeshPolylinesCommand([A1 A2])"}),
    Direct(33337, "", {"CQNLDetectLine::DetectLinesCommand([A1 A2])"}),
    Direct(33340, "Mesh Polygon", {"CQNLMeshPolygon::MeshPolygonsCommand([A1 A2])"}),
    Direct(33604, "", {"CQNLMeshingDelaunay::MeshCommand([A1 A2])"}),
});

// Adds nothing to AppFixture; it gives the TEST_F below its own suite name. GoogleTest does not
// allow tests of one suite to use different fixture classes, so that test could not simply join
// CommandRowTable.
class CommandRowTableReconstruction : public AppFixture {};

} // namespace

// For 33208 and 33244 the table holds the call for two objects only. What happens with a single
// object is covered by the test that follows.
INSTANTIATE_TEST_SUITE_P(Reconstruction, CommandRowTable, ::testing::ValuesIn(kRows), RowCaseName);

// The two Prepline rows choose by the stage-1 selection: two or more objects of any kinds go to
// the detection and redraw; one mesh opens the curve-definition tool, one object of another
// kind the correction tool, in the row's mode, without redrawing.
TEST_F(CommandRowTableReconstruction, PreplineChoosesDetectionOrTheToolByTheFirstObject)
{
    CQNLDoc& doc = Start();
    // The titles given here come back in the expected calls, as in "[Cloud Mesh]", so renaming an
    // object means changing the cases as well.
    CTestObject* mesh = Add("Mesh", "", CQNLObject::kTriMesh);
    CTestObject* cloud = Add("Cloud", "", CQNLObject::kPtCloud);
    // One selection and its expected outcome: the exact text of the single call, and whether the
    // view gets an update.
    struct Case {
        int id;
        std::vector<CQNLObject*> chosen;
        std::string call;
        bool redraws;
    };
    // With two objects the kinds do not matter: the cloud comes first in the first case and
    // detection still runs. The same mesh chosen twice counts as two entries and is expected as
    // "[Mesh Mesh]". The mode need not carry over to the dialogs: 33244 keeps mode 0 in all three
    // calls, while 33208 detects with mode 0 but opens either dialog with mode 2.
    const Case cases[] = {
        {33244, {cloud, mesh}, "CQNLPLDetection::DetectPLCommand{mode 0, extended tracking 1}([Cloud Mesh])", true},
        {33244, {mesh}, "CPreplineDlg{mode 0, extended tracking 1}(Mesh)", false},
        {33244, {cloud}, "CPLInlayCorrectionDlg{mode 0, extended tracking 1}(Cloud)", false},
        {33208, {mesh, mesh}, "CQNLPLDetectionInlay3::DetectPLCommand{mode 0}([Mesh Mesh])", true},
        {33208, {mesh}, "CPreplineDlg{mode 2}(Mesh)", false},
        {33208, {cloud}, "CPLInlayCorrectionDlg{mode 2}(Cloud)", false},
    };
    // One recorder serves all cases, so it has to be cleared before each; otherwise the second
    // case would compare its one expected call with two recorded ones.
    CRowRecorder recorder;
    for (const Case& c : cases) {
        // The expected call is different in each case, so it labels a failure unambiguously, also
        // for the redraw check.
        SCOPED_TRACE(c.call);
        recorder.Clear();
        // The view outlives the loop body, and hints left by the setup or by an earlier redrawing
        // case would make a dialog case fail.
        m_View.m_Hints.clear();
        // Id, stage and selection are put straight into the document, which stands in for the menu
        // and the picking. All three are set again for each case, so none depends on what the
        // previous command left behind.
        doc.m_nPendingCommand = c.id;
        doc.m_nStage = 1;
        doc.SetStageSelection(c.chosen);
        doc.ExecutePendingCommand();
        // Comparing whole vectors also catches an extra call, such as detection running in
        // addition to the dialog.
        EXPECT_EQ(recorder.m_Calls, std::vector<std::string>{c.call});
        // A redraw means exactly one hint with value 1, and a dialog case means none at all. The
        // braces matter: vector<int>{1} holds the value 1, whereas vector<int>(1) would hold a
        // single 0.
        EXPECT_EQ(m_View.m_Hints, c.redraws ? std::vector<int>{1} : std::vector<int>{});
    }
}
