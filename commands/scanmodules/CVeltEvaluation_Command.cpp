// Command 33190 "Evaluation": the first selected cloud or mesh cut at ZSegmentation, registered
// onto the reference model, put in its place in "Prepared" (undo step "Evaluation"), its
// coverage of the model logged and the point-to-model comparison (222) opened on it.
//
// Two guards beyond the plain run: a failed registration is reported and leaves the document
// and its last undo step as they were; a search distance of 0 (options never set) is refused
// before anything is loaded, since the comparison would then measure nothing.

#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/velt/CVeltEvaluation.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tools/inspection/CComparePointSTLDlg.h"

namespace {

constexpr const char* kRegistrationFailed = "Evaluation: the result could not be registered onto the model";

// The comparison of the registered result with the model: mode 1 (model hidden), tolerance
// SearchDistance, resolution 4, the model not drawn.
void OpenComparison(CObjTriMesh* reference, CQNLObject* result)
{
    auto* tool = new CComparePointSTLDlg;
    tool->SetOptions(1, QnlVeltOptions().SearchDistance, 4, 0);
    tool->m_Nominal = {reference};
    tool->SetObjects({result});
    if (!tool->Create(CComparePointSTLDlg::IDD))
        delete tool;
}

// The cut plane z = ZSegmentation, its normal +z.
struct CutPlane {
    float point[3] = {0.0f, 0.0f, QnlVeltOptions().ZSegmentation};
    float normal[3] = {0.0f, 0.0f, 1.0f};
};

} // namespace

void CVeltEvaluation::Evaluate(CQNLObject* object)
{
    if (!m_pDoc || !object)
        return;
    const VeltOptions& options = QnlVeltOptions();
    if (!options.ReferenceFile.empty() && !(options.SearchDistance > 0.0f)) {
        AfxMessageBox("Please set the evaluation options first: the search distance is 0");
        return;
    }
    CObjTriMesh* reference = LoadReference(options.ReferenceFile);
    if (!reference) {
        AfxMessageBox("Unable to load model");
        return;
    }
    if (object->GetType() == CQNLObject::kPtCloud)
        EvaluateCloud(static_cast<CObjPtCloud*>(object), reference);
    else if (object->GetType() == CQNLObject::kTriMesh)
        EvaluateMesh(static_cast<CObjTriMesh*>(object), reference);
}

void CVeltEvaluation::EvaluateCloud(CObjPtCloud* cloud, CObjTriMesh* reference)
{
    CQNLToolboxCommand command(*m_pDoc, "Evaluation");
    const CutPlane plane;
    CObjPtCloud above;
    CQNLPtCloudFunc().PointsAbovePlane(cloud, &above, plane.point, plane.normal);
    above.m_bHasNormals = cloud->m_bHasNormals;
    above.CalcBoundingBox();
    float R[9], t[3];
    if (Register(reference, &above, R, t) != 0) {
        AfxMessageBox(kRegistrationFailed);
        return;
    }
    auto* result = new CObjPtCloud;
    MoveCloud(above, R, t, *result);
    command.AddResult(cloud, result, 0, "Prepared", true);
    m_pMonitor->LogFormat("Coverage: %.2f\n", static_cast<double>(CalcCoverage(reference, result)));
    OpenComparison(reference, result);
}

void CVeltEvaluation::EvaluateMesh(CObjTriMesh* mesh, CObjTriMesh* reference)
{
    CQNLToolboxCommand command(*m_pDoc, "Evaluation");
    const CutPlane plane;
    CObjTriMesh above;
    CQNLMeshFunc().KeepTrianglesAbovePlane(mesh, plane.point, plane.normal, &above);
    above.CalcBoundingBox();
    float R[9], t[3];
    if (Register(reference, &above, R, t) != 0) {
        AfxMessageBox(kRegistrationFailed);
        return;
    }
    auto* result = new CObjTriMesh;
    MoveMesh(above, R, t, *result);
    result->BuildEdges();
    command.AddResult(mesh, result, 0, "Prepared", true);
    CObjPtCloud vertices;
    CQNLEditFunc().CopyMeshVerticesToPtCloud(result, &vertices);
    m_pMonitor->LogFormat("Coverage: %.2f\n", static_cast<double>(CalcCoverage(reference, &vertices)));
    OpenComparison(reference, result);
}
