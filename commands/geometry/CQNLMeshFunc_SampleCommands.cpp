// The mesh toolbox's framework commands "Merge Meshes", "Make Dense Pointcloud" and "Sample
// Mesh": a parameter dialog, then one undo step under the wait cursor with a status text.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

// Largest dense point cloud: the random sampler's own cap for the points it draws.
constexpr int kMaxDensePoints = 2000000;

// The sampling commands' one-value dialog with the "Keep old data" box from the setting: the
// selected meshes after OK, empty when there is none or on Cancel.
std::vector<CObjTriMesh*> AskSampleParameter(const std::vector<CQNLObject*>& selection, CSingleParamInputDlg& dlg,
                                             const char* caption, const char* label, const char* unit, float value)
{
    std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (meshes.empty())
        return meshes;
    dlg.m_Caption = caption;
    dlg.m_Label = label;
    dlg.m_Unit = unit;
    dlg.m_fValue = value;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        meshes.clear();
    return meshes;
}

// One undo step: per mesh a new cloud filled by sample, added with the mesh as its source.
void AddSampledClouds(CQNLDoc& doc, const std::vector<CObjTriMesh*>& meshes, const std::string& step,
                      const std::string& status, int keepSource, const std::string& group,
                      const std::function<void(CObjTriMesh*, CObjPtCloud*)>& sample)
{
    CQNLToolboxCommand command(doc, step, status);
    for (CObjTriMesh* mesh : meshes) {
        auto* cloud = new CObjPtCloud;
        sample(mesh, cloud);
        command.AddResult(mesh, cloud, keepSource, group, false);
    }
}

} // namespace

void CQNLMeshFunc::MergeMeshesCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (meshes.empty())
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Merge Meshes");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Merge", "Merging Meshes...");
    auto* merged = new CObjTriMesh;
    MergeMeshes(meshes, merged);
    // Named and coloured after the first mesh, which stays until the inputs are removed below.
    command.AddResult(meshes.front(), merged, 1, "Merged", true);
    if (keep != 1)
        for (CObjTriMesh* mesh : meshes)
            command.MoveToUndo(mesh);
}

void CQNLMeshFunc::MakeDensePointCloudCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CSingleParamInputDlg dlg;
    const std::vector<CObjTriMesh*> meshes =
        AskSampleParameter(selection, dlg, "Make Dense Pointcloud", "Size of Sample:", "Points              ", 1000.0f);
    if (meshes.empty())
        return;
    // A count outside the sampler's range would overflow the integer or exhaust memory.
    if (!(dlg.m_fValue >= 1.0f && dlg.m_fValue < kMaxDensePoints + 1.0f)) {
        CQNLToolboxCommand::Refuse(
            StrFormat("The size of sample must lie between 1 and %d points.", kMaxDensePoints));
        return;
    }
    const int wanted = static_cast<int>(dlg.m_fValue);
    AddSampledClouds(*m_pDoc, meshes, "Dense Pointcloud", "Making Dense Pointcloud...", dlg.m_nKeepOldData, "Densed",
                     [&](CObjTriMesh* mesh, CObjPtCloud* cloud) { RandomSampleMesh(mesh, cloud, wanted); });
}

void CQNLMeshFunc::SampleMeshCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // The export resolution is 0 until the scan options are confirmed; the dialog then starts
    // from their default, so that it never opens with a value it refuses.
    constexpr float kDefaultExportResolution = 0.24f;
    const float start = m_pApp && m_pApp->m_fExpRes > 0.0f ? m_pApp->m_fExpRes : kDefaultExportResolution;
    CSingleParamInputDlg dlg;
    const std::vector<CObjTriMesh*> meshes =
        AskSampleParameter(selection, dlg, "Sample Mesh", "Resolution:       ", "mm            ", start);
    if (meshes.empty())
        return;
    // The sampler draws points in proportion to 1 / spacing^2: a spacing must be positive.
    if (!(dlg.m_fValue > 0.0f) || !std::isfinite(dlg.m_fValue)) {
        CQNLToolboxCommand::Refuse("The resolution must be greater than 0 mm.");
        return;
    }
    AddSampledClouds(*m_pDoc, meshes, "Sample Mesh", "Sampling Mesh...", dlg.m_nKeepOldData, "Sampled",
                     [&](CObjTriMesh* mesh, CObjPtCloud* cloud) { SampleMeshSpaced(mesh, dlg.m_fValue, cloud); });
}

static void RegisterMeshSampleCommandRows(CQNLCommandRows& rows)
{
    // Merge Meshes needs two objects; with fewer nothing runs and the views stay as they are.
    rows.Register(33074, QnlOfferedOn({CQNLObject::kTriMesh},
                                      QnlDirectRow(QnlRowCall("CQNLMeshFunc::MergeMeshesCommand", {EQnlRowArg::kStage1},
                                                              &CQNLMeshFunc::MergeMeshesCommand),
                                                   true)));
    rows.Register(32920, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLMeshFunc::MakeDensePointCloudCommand",
                                         &CQNLMeshFunc::MakeDensePointCloudCommand));
    rows.Register(33191, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLMeshFunc::SampleMeshCommand",
                                         &CQNLMeshFunc::SampleMeshCommand));
}

static const CQNLCommandSource kMeshSampleCommandRows(RegisterMeshSampleCommandRows);
