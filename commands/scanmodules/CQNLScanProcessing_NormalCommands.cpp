// The scan-processing commands that give scans their normals: "Add Mesh Normals" from a mesh
// the user picks, "Add Normals" from a rough mesh of the scans themselves.

#include <memory>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/scanmodules/ScanProcessingCommand.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/CQNLScanProcessing.h"
#include "tools/scanprocessing/CSPAddScanNormalsDlg.h"

namespace {
// Points farther from the surface than this get no normal and are left out.
constexpr float kNormalDistance = 2.0f;
const char* const kNormalsFailed = "Error adding scan normals!";
} // namespace

void CQNLScanProcessing::AddMeshNormals(const std::vector<CQNLObject*>& scans, CObjTriMesh* mesh)
{
    if (!m_pDoc || !mesh)
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Add Mesh Normals");
    if (keep < 0)
        return;
    CScanProcessingCommand command(*m_pDoc, m_pView, "Add Mesh Normals", "Processing...");
    // A scan no point of which lies near the mesh fails with the message instead of giving an
    // empty cloud in place of the scan.
    command.ForEachCloud(
        scans, keep, "Normals added", [](int) { return std::string(kNormalsFailed); },
        [&](CObjPtCloud* cloud, CObjPtCloud* result, int) {
            return NormalsFromMesh(cloud, mesh, kNormalDistance, result);
        });
}

void CQNLScanProcessing::AddScanNormals(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    std::vector<CObjPtCloud*> clouds;
    for (CQNLObject* object : selection)
        if (object->GetType() == CQNLObject::kPtCloud)
            clouds.push_back(static_cast<CObjPtCloud*>(object));
    CSPAddScanNormalsDlg dlg;
    dlg.m_fSampleRadius = 10.0f;
    dlg.m_nScans = static_cast<int>(selection.size());
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    const float factor = dlg.m_fSampleRadius;
    // A spacing of zero would sample nothing away and mesh every point of a noisy scan.
    if (factor <= 0.0f) {
        AfxMessageBox("Please enter a sample radius greater than 0", MB_OK);
        return;
    }
    CScanProcessingCommand command(*m_pDoc, m_pView, "Add Scan Normals", "Processing...");
    std::unique_ptr<CObjTriMesh> merged;
    if (dlg.m_nMergeScans) {
        CObjPtCloud all;
        CQNLEditFunc().MergePtClouds(clouds, &all);
        all.CalcAvgPointDistance();
        merged = std::make_unique<CObjTriMesh>();
        if (BuildRoughMesh(&all, merged.get(), factor * all.m_fAvgPointDistance) != 0) {
            AfxMessageBox("Error building merged rough mesh!", MB_OK);
            return;
        }
    }
    command.ForEachCloud(
        selection, dlg.m_nKeepOldData, "Normals added", [](int) { return std::string(kNormalsFailed); },
        [&](CObjPtCloud* cloud, CObjPtCloud* result, int) {
            if (merged)
                return NormalsFromMesh(cloud, merged.get(), kNormalDistance, result);
            if (cloud->m_fAvgPointDistance < 0.0f)
                cloud->CalcAvgPointDistance();
            CObjTriMesh rough;
            if (BuildRoughMesh(cloud, &rough, factor * cloud->m_fAvgPointDistance) != 0)
                return -1;
            return NormalsFromMesh(cloud, &rough, kNormalDistance, result);
        });
}
