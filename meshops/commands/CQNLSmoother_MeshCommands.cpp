// The framework commands of the mesh smoothers: the two "Average Smoothing" commands (umbrella
// smoothing, and radius averaging of rough spots) and "Pyramid filter".

#include "core/CQNLMonitor.h"
#include "geometry/CQNLToolboxCommand.h"
#include "meshops/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/CDoubleParamDlg.h"
#include "tools/CSmoothLaplaceDlg.h"

// Runs three mesh filters on the selected meshes from user commands. Each command returns without
// effect when there is no document, no mesh is selected or the dialog is not confirmed. After OK
// it copies the parameters from the dialog and passes ForEachMesh a callback that filters one
// source mesh into one result mesh. Lengths are entered as multiples of the average edge length
// and scaled inside the callback, so meshes of different resolution each get their own value.
void CQNLSmoother::LaplacianMeshSmoothingCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CSmoothLaplaceDlg dlg;
    dlg.m_nIterations = 10;
    // The search radius plays no part in this smoothing.
    dlg.m_fSearchRadius = -1.0f;
    if (dlg.DoModal() != IDOK)
        return;
    const int iterations = dlg.m_nIterations;
    CQNLToolboxCommand command(*m_pDoc, "Smoothing", "Smoothing...");
    const int timer = m_pMonitor->StartTimer();
    command.ForEachMesh(meshes, dlg.m_nKeepOldData, "Smoothed", true, "",
                        [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                            // The callback reports 0 whatever the smoothing does, unlike the
                            // pyramid filter, whose own result is passed on.
                            SmoothMeshLaplacian(mesh, result, iterations, nullptr);
                            return 0;
                        });
    m_pMonitor->LogElapsed(timer, "Smoothing");
}

void CQNLSmoother::AverageSmoothingCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CSmoothLaplaceDlg dlg;
    // A factor, not a length: it is multiplied by each mesh's average edge length in the callback.
    dlg.m_fSearchRadius = 3.0f;
    dlg.m_nIterations = 10;
    if (dlg.DoModal() != IDOK)
        return;
    const int iterations = dlg.m_nIterations;
    const float factor = dlg.m_fSearchRadius;
    CQNLToolboxCommand command(*m_pDoc, "Smoothing", "Smoothing...");
    const int timer = m_pMonitor->StartTimer();
    command.ForEachMesh(meshes, dlg.m_nKeepOldData, "Smoothed", true, "",
                        [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                            // With the default factor 3 and an average edge of 0.5, the radius is
                            // 1.5.
                            SmoothMeshAverageRadius(mesh, result, iterations, factor * mesh->GetAverageEdgeLength(), 0.2f);
                            return 0;
                        });
    m_pMonitor->LogElapsed(timer, "Smoothing");
}

void CQNLSmoother::PyramidFilterCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CDoubleParamDlg dlg;
    dlg.m_Caption = "Pyramid Filter";
    dlg.m_Label1 = "Max height:";
    dlg.m_fValue1 = 0.3f;
    dlg.m_Unit1 = "* average edge length";
    dlg.m_Label2 = "Max connected:";
    dlg.m_fValue2 = 4.0f;
    dlg.m_Unit2 = "points";
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    // Also relative: 0.3 on a mesh with an average edge of 2 allows a height of 0.6.
    const float heightFactor = dlg.m_fValue1;
    // The dialog only holds floating-point values, so the count is cut to a whole number: 4.9
    // becomes 4.
    const int maxGroup = static_cast<int>(dlg.m_fValue2);
    CQNLToolboxCommand command(*m_pDoc, "Pyramid Filter", "Filtering...");
    command.ForEachMesh(meshes, dlg.m_nKeepOldData, "Filtered", true, "",
                        [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                            return PyramidFilter(mesh, heightFactor * mesh->GetAverageEdgeLength(), maxGroup, result);
                        });
}
