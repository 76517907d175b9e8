// "Preprocess" (33106) and "Mesh Pixelarray" (33105): range-image clouds smoothed and thinned,
// or meshed along their raster; and their dispatcher rows.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLProgress.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/meshing/CPreProcessPixelArrayDlg.h"

namespace {
constexpr int kMeshedDisplayMode = 12;

// The point clouds of the selection (polylines and other kinds are skipped).
std::vector<CObjPtCloud*> SelectedClouds(const std::vector<CQNLObject*>& selection)
{
    // An object must pass both the type tag and the cast to be taken. Entries are dereferenced
    // untested, so the selection must hold no null pointers. Selection order is kept, and a
    // selection without clouds gives an empty list.
    std::vector<CObjPtCloud*> clouds;
    for (CQNLObject* object : selection)
        if (object->GetType() == CQNLObject::kPtCloud)
            if (auto* cloud = dynamic_cast<CObjPtCloud*>(object))
                clouds.push_back(cloud);
    return clouds;
}
} // namespace

void CQNLMeshPoints::PreprocessPixelArrayCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjPtCloud*> clouds = SelectedClouds(selection);
    CPreProcessPixelArrayDlg dlg;
    // The keep choice is preset before the dialog opens and read back for each result, so what the
    // user confirms there applies to all clouds of the run.
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Preprocess");
    for (CObjPtCloud* cloud : clouds) {
        auto* result = new CObjPtCloud;
        // Zero means success. Any other status hands the unfinished result to Fail, and the loop
        // goes on with the next cloud, so one bad cloud does not cost the others their results.
        if (PreprocessPixelArray(cloud, result, dlg.m_nSmoothingMask, dlg.m_nSkipPixels, 0) != 0) {
            CQNLToolboxCommand::Fail(result, StrFormat("Error preprocessing %s", cloud->GetName().c_str()));
            continue;
        }
        command.AddResult(cloud, result, dlg.m_nKeepOldData, "Preprocessed", false);
    }
}

void CQNLMeshPoints::MeshPixelArrayCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjPtCloud*> clouds = SelectedClouds(selection);
    // Asked once, before the loop, so a single answer covers all selected clouds. A negative
    // answer leaves before the command or any mesh is created.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Mesh Pixelarray");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Mesh");
    for (CObjPtCloud* cloud : clouds) {
        auto* mesh = new CObjTriMesh;
        // The stored raster is used as it is: no slope limit.
        const int status = MeshPixelArrayRegion(cloud, mesh, 1, -1.0f, 0);
        // The progress display is reset before the status is looked at, so the failure path, which
        // skips the rest of the loop body, leaves it at zero too.
        QnlProgress().SetProgress(0);
        if (status != 0) {
            CQNLToolboxCommand::Fail(mesh, StrFormat("Error meshing %s", cloud->GetName().c_str()));
            continue;
        }
        command.AddResult(cloud, mesh, keep, "Meshed", false);
        mesh->SetDisplayMode(kMeshedDisplayMode);
    }
}

static void RegisterPixelArrayRows(CQNLCommandRows& rows)
{
    // The member function given here must match the name beside it; both rows take point clouds
    // and pass the selection as a whole, so the loops over the clouds are in the commands.
    rows.Register(33106, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLMeshPoints::PreprocessPixelArrayCommand",
                                         &CQNLMeshPoints::PreprocessPixelArrayCommand));
    rows.Register(33105, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLMeshPoints::MeshPixelArrayCommand",
                                         &CQNLMeshPoints::MeshPixelArrayCommand));
}

static const CQNLCommandSource kPixelArrayRows(RegisterPixelArrayRows);
