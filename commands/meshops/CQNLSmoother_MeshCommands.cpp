// The framework commands of the mesh smoothers: the two "Average Smoothing" commands (umbrella
// smoothing, and radius averaging of rough spots) and "Pyramid filter".

#include <functional>

#include "core/services/CQNLMonitor.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/parameters/CDoubleParamDlg.h"
#include "tools/smoothing/CSmoothLaplaceDlg.h"

namespace {

// The frame of both "Average Smoothing" commands: the "Smooth Laplace" dialog (10 iterations, the
// search radius field starting at radiusField), then under the undo step "Smoothing" one result
// per mesh from smooth(mesh, result, iterations, radius factor) in group "Smoothed", and the
// elapsed time logged as "Smoothing".
void RunAverageSmoothing(CQNLDoc* doc, CQNLMonitor* monitor, const std::vector<CQNLObject*>& selection,
                         float radiusField, const std::function<void(CObjTriMesh*, CObjTriMesh*, int, float)>& smooth)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!doc || meshes.empty())
        return;
    CSmoothLaplaceDlg dlg;
    dlg.m_fSearchRadius = radiusField;
    dlg.m_nIterations = 10;
    if (dlg.DoModal() != IDOK)
        return;
    const int iterations = dlg.m_nIterations;
    const float factor = dlg.m_fSearchRadius;
    CQNLToolboxCommand command(*doc, "Smoothing", "Smoothing...");
    const int timer = monitor->StartTimer();
    command.ForEachMesh(meshes, dlg.m_nKeepOldData, "Smoothed", true, "",
                        [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                            smooth(mesh, result, iterations, factor);
                            return 0;
                        });
    monitor->LogElapsed(timer, "Smoothing");
}

} // namespace

void CQNLSmoother::LaplacianMeshSmoothingCommand(const std::vector<CQNLObject*>& selection)
{
    // The search radius plays no part in the umbrella smoothing: the field shows -1.
    RunAverageSmoothing(m_pDoc, m_pMonitor, selection, -1.0f,
                        [this](CObjTriMesh* mesh, CObjTriMesh* result, int iterations, float) {
                            SmoothMeshLaplacian(mesh, result, iterations, nullptr);
                        });
}

void CQNLSmoother::AverageSmoothingCommand(const std::vector<CQNLObject*>& selection)
{
    RunAverageSmoothing(m_pDoc, m_pMonitor, selection, 3.0f,
                        [this](CObjTriMesh* mesh, CObjTriMesh* result, int iterations, float factor) {
                            SmoothMeshAverageRadius(mesh, result, iterations, factor * mesh->GetAverageEdgeLength(), 0.2f);
                        });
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
    const float heightFactor = dlg.m_fValue1;
    const int maxGroup = static_cast<int>(dlg.m_fValue2);
    CQNLToolboxCommand command(*m_pDoc, "Pyramid Filter", "Filtering...");
    command.ForEachMesh(meshes, dlg.m_nKeepOldData, "Filtered", true, "",
                        [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                            return PyramidFilter(mesh, heightFactor * mesh->GetAverageEdgeLength(), maxGroup, result);
                        });
}
