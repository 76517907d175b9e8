// The scan-processing commands that produce or clean meshes: "Mesh Cloud", "Filter mesh",
// "Reduce Mesh" and "Fill Holes".

#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLPendingResults.h"
#include "commands/scanmodules/ScanProcessingCommand.h"
#include "meshing/CQNLMeshing.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "scanmodules/CQNLScanProcessing.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tools/scanprocessing/CSPFilterMeshDlg.h"

void CQNLScanProcessing::MeshCloud(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Mesh Cloud");
    if (keep < 0)
        return;
    CScanProcessingCommand command(*m_pDoc, m_pView, "Meshing Clouds", "Meshing...");
    const std::vector<CQNLObject*> objects = selection;
    CQNLPendingResults pending(command.Toolbox());
    for (size_t i = 0; i < objects.size() && !pending.Stopped(); ++i) {
        if (objects[i]->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* cloud = static_cast<CObjPtCloud*>(objects[i]);
        if (cloud->m_fAvgPointDistance < 0.0f)
            cloud->CalcAvgPointDistance();
        // The mesher overwrites the states of the cloud it meshes: it meshes a copy, so that the
        // scan's weights and pixel positions stay.
        CObjPtCloud work;
        work = *cloud;
        auto* mesh = new CObjTriMesh;
        CQNLMeshing mesher;
        const int code = mesher.MeshCloud(&work, 4.0f * cloud->m_fAvgPointDistance, 2.0943952f, -1.0f, 0, mesh, 0, 0);
        if (pending.Stopped()) {
            delete mesh;
            break;
        }
        if (code != 0) {
            CQNLToolboxCommand::Fail(mesh, mesher.m_Failure.Named(objects.size() == 1
                                                                      ? std::string("Error meshing cloud")
                                                                      : StrFormat("Error meshing cloud %d", static_cast<int>(i))));
            continue;
        }
        mesh->SetDisplayMode(CQNLObject::kGouraud);
        pending.Add(cloud, mesh, keep, "Meshed", false);
    }
    pending.HandOver();
}

void CQNLScanProcessing::FilterMesh(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (meshes.empty())
        return;
    CSPFilterMeshDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    const int iterations = dlg.IterationsArg();
    const float spikeAngle = dlg.SpikeAngleArg();
    const int minPart = dlg.SmallPartsArg();
    CScanProcessingCommand command(*m_pDoc, m_pView, "Filtering Mesh", "Filtering...");
    command.Toolbox().ForEachMesh(meshes, dlg.m_nKeepOldData, "Filtered", true, "Filtering failed",
                                  [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                                      return ApplyMeshFilters(mesh, iterations, dlg.m_fMaxDeviation, spikeAngle,
                                                              minPart, result);
                                  });
}

void CQNLScanProcessing::ReduceMesh(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (meshes.empty())
        return;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Reduce Mesh", "   Tolerance:", " mm   ", 0.005f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    CScanProcessingCommand command(*m_pDoc, m_pView, "Reduce Mesh", "Reducing mesh...");
    CReduceSTLFunc reducer;
    command.Toolbox().ForEachMesh(meshes, dlg.m_nKeepOldData, "Reduced", true, "Error Reducing Mesh",
                                  [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                                      return reducer.ReduceMesh(mesh, result, dlg.m_fValue, 0.0f, 0.05f, 0, 50, -1.0f);
                                  });
}

void CQNLScanProcessing::FillHoles(const std::vector<CQNLObject*>& selection)
{
    CQNLFillHole filler;
    filler.m_pDoc = m_pDoc;
    filler.m_pView = m_pView;
    filler.FillHolesCommand(selection);
}
