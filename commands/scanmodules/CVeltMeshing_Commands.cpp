// Command 33168 "Mesh Cloud" and the meshing commands of the Velt pipeline, 33146 "Matching" and
// 33147 "Meshing": each selected cloud meshed into a new mesh in group "Meshed", Gouraud shaded.

#include <functional>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/scanmodules/MatchingPipelineCommand.h"
#include "commands/scanmodules/VeltCloudCommand.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/velt/CVeltMain.h"
#include "scanmodules/velt/CVeltMeshing.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tools/scanmodules/CVeltMeshingDlg.h"

namespace {

constexpr int kGouraud = 12;

// Meshes every selected cloud with the work into a new mesh that replaces the cloud (or stays
// beside it with keep set); a failure tells the cloud's name (and the cause, when the work's
// failure record names one) and keeps it.
void MeshEachCloud(CQNLDoc& doc, const std::vector<CQNLObject*>& selection, int keep,
                   const std::function<int(CObjPtCloud*, CObjTriMesh*)>& work, const CQNLFailureCause* cause = nullptr)
{
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(doc, "Meshing", "Meshing...");
    const int timer = monitor->StartTimer();
    for (CQNLObject* object : objects) {
        if (object->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* mesh = new CObjTriMesh;
        if (work(static_cast<CObjPtCloud*>(object), mesh) != 0) {
            const std::string error = QnlVeltErrorText("Error meshing Object %s", object);
            CQNLToolboxCommand::Fail(mesh, cause ? cause->Named(error) : error);
            continue;
        }
        command.AddResult(object, mesh, keep, "Meshed", false);
        mesh->SetDisplayMode(kGouraud);
    }
    monitor->LogElapsed(timer, "Meshing");
}

} // namespace

void CVeltMeshing::MeshCloud(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CVeltMeshingDlg dlg;
    dlg.m_fProjectionRadius = 2.5f;
    dlg.m_fCubeSize = 1.2f;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    const float projection = dlg.m_fProjectionRadius, cube = dlg.m_fCubeSize;
    MeshEachCloud(*m_pDoc, selection, dlg.m_nKeepOldData, [&](CObjPtCloud* cloud, CObjTriMesh* mesh) {
        const float avg = cloud->GetAvgPointDistance();
        return Triangulate(cloud, mesh, projection * avg, cube * avg, QnlVeltOptions().EnlHoles, nullptr, false);
    }, &m_Failure);
}

void CVeltMain::Meshing(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const VeltOptions& o = QnlVeltOptions();
    const int resolution = o.MeshResolution;
    const bool interpolate = o.Interpolation != 0;
    MeshEachCloud(*m_pDoc, selection, 0, [&](CObjPtCloud* cloud, CObjTriMesh* mesh) {
        return interpolate ? InterpolateMesh(cloud, mesh) : ExecuteMeshing(cloud, mesh, resolution);
    });
}

void CVeltMain::Matching(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const VeltOptions& o = QnlVeltOptions();
    const float mergeRadius = o.MergeRadius / 1.1f;
    QnlRunMatchingPipeline(*m_pDoc, *m_pMonitor, selection, [&](const std::vector<CObjPtCloud*>& scans, CObjPtCloud* result) {
        int quality = 0;
        return ExecuteMatching(scans, result, o.FastMatching, mergeRadius, o.Smoothing, quality);
    });
}
