// Commands on whole scans: "Segmentation Using Patches" cuts scan clouds into one segment per
// nominal surface patch, each point going to the patch whose surface lies closest to it; "Sample
// Mesh" (umbrella sampling) and "Repair Mesh" make one new object of each selected mesh.

#include <omp.h>

#include <algorithm>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "core/services/CQNLProgress.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "commands/geometry/ToolboxSelection.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

using namespace toolbox;

namespace {

// Points whose nearest patch is looked up in parallel between two progress updates.
constexpr int kSegmentationBlock = 32768;

} // namespace

// Copies each point of the cloud into the segment of its closest patch and returns how many were
// assigned. The triangle flags of patches must be indices into segments, and its mesh grid must be
// built beforehand. Points with no triangle within radius are left out. The cloud is not changed,
// and the segments stay the caller's.
int CQNLMeshFunc::SegmentCloudByPatches(CObjPointCloud* cloud, CObjTriMesh* patches, float radius,
                                        std::vector<CObjPointCloud*>& segments)
{
    const CQNLMeshGrid* grid = patches->GetMeshGrid();
    const int count = cloud->GetNumPoints();
    // The negated comparison also turns away a radius that is NaN, which a plain test for less
    // than 0 would let through.
    if (!grid || segments.empty() || count == 0 || !(radius >= 0.0f))
        return 0;
    const int patchCount = static_cast<int>(segments.size());
    // Holds the patch index of each point in the current block and is reused for the next, so
    // memory does not grow with large scans.
    std::vector<int> owner(std::min(count, kSegmentationBlock));
    int assigned = 0;
    for (int first = 0; first < count; first += kSegmentationBlock) {
        // The last block may be shorter: 70000 points give blocks of 32768, 32768 and 4464.
        const int n = std::min(kSegmentationBlock, count - first);
        // Progress runs to 1000. The product is formed in 64 bits because first * 1000 overflows
        // an int once first passes 2147483. For 70000 points the second block reports 468.
        if (m_pApp)
            QnlProgress().SetProgress(static_cast<int>(static_cast<long long>(first) * 1000 / count));
        // The nearest-triangle query is read-only on the grid: the block's points are looked up
        // by all workers, each writing only its own slot.
#pragma omp parallel for schedule(dynamic, 512) num_threads(QnlThreads::For(static_cast<size_t>(n), 512))
        for (int i = 0; i < n; ++i) {
            const CQNLPoint* p = cloud->GetPoint(first + i);
            const float P[3] = {p->x, p->y, p->z};
            // Declared inside the loop, so each worker has its own copies.
            float s, t, dist;
            int code;
            const CQNLMeshTri* tri = grid->FindClosestTriangle(P, radius, s, t, dist, code, 0);
            // -1 marks a point that has no triangle within the radius.
            owner[i] = tri ? tri->flag : -1;
        }
        // Runs on one thread because AddPoint changes segments that many points share. It also
        // keeps the points of each segment in the order of the scan.
        for (int i = 0; i < n; ++i) {
            // Skips unmatched points and flags that name no segment, which would index outside the
            // list.
            if (owner[i] < 0 || owner[i] >= patchCount)
                continue;
            const CQNLPoint* p = cloud->GetPoint(first + i);
            segments[owner[i]]->AddPoint(p->x, p->y, p->z);
            ++assigned;
        }
    }
    if (m_pApp)
        QnlProgress().SetProgress(0);
    return assigned;
}

void CQNLMeshFunc::SegmentationUsingPatchesCommand(const std::vector<CQNLObject*>& patches,
                                                   const std::vector<CQNLObject*>& clouds)
{
    if (!m_pDoc)
        return;
    // Both selections are checked before the dialog opens, the scans first, so the user does not
    // enter a radius for a command that cannot run.
    const std::vector<CObjPointCloud*> scans = AcceptSelection<CObjPointCloud>(clouds, kNoScanCloud);
    if (scans.empty())
        return;
    const std::vector<CObjTriMesh*> meshes = AcceptSelection<CObjTriMesh>(patches, CQNLToolboxCommand::kNoMesh);
    if (meshes.empty())
        return;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Segmentation Using Patches", "Search radius:", "* avg. Pointdistance", 1.5f,
                  CQNLToolboxCommand::KeepOldDataDefault()))
        return;

    // Two timers overlap: this one runs to the end of the command, the next covers only the
    // merging and the grid.
    const int total = m_pMonitor->StartTimer();
    const int preparing = m_pMonitor->StartTimer();
    CQNLToolboxCommand command(*m_pDoc, "Segmentation", "Preparing patches...");
    // One work mesh whose triangle flags name the patch; the patches are found again by id.
    std::vector<int> patchIds;
    for (const CObjTriMesh* mesh : meshes)
        patchIds.push_back(mesh->GetId());
    // A local object, so the merged copy never enters the document. Position k in meshes, the
    // triangle flag k, patchIds[k] and segments[k] must all mean the same patch, so the order of
    // meshes must not change.
    CObjTriMesh work;
    MergeMeshes(meshes, &work);
    // The grid is built from the merged triangles, so this must follow MergeMeshes. Segmentation
    // finds nothing without it.
    work.BuildMeshGrid(3.0f * work.GetAverageEdgeLength());
    m_pMonitor->LogElapsed(preparing, "Preparing patches");
    m_pMonitor->LogFormat("%d Patches contain %d triangles\n\n", static_cast<int>(meshes.size()), work.GetNumTriangles());
    CQNLToolboxCommand::ShowStatus("Segmentation...");

    for (CObjPointCloud* scan : scans) {
        // Each scan gets a fresh cloud for every patch, even one it may not reach, so that a
        // triangle flag can be used directly as an index.
        std::vector<CObjPointCloud*> segments;
        for (size_t k = 0; k < meshes.size(); ++k)
            segments.push_back(new CObjPointCloud(0, true));
        // The entered value is a factor, so the radius follows the density of each scan: an
        // average distance of 0.2 with the factor 1.5 gives 0.3.
        const float radius = scan->GetAvgPointDistance() * dlg.m_fValue;
        const int assigned = SegmentCloudByPatches(scan, &work, radius, segments);
        for (size_t k = 0; k < segments.size(); ++k) {
            CQNLObject* patch = m_pDoc->m_Objects.FindById(patchIds[k]);
            // A segment without points, or whose patch is no longer found, is deleted here because
            // the command never received it. The others are added with the patch as their source,
            // which stays in the document.
            if (patch && segments[k]->GetNumPoints() > 0)
                command.AddResult(patch, segments[k], 1, "Splitted", false);
            else
                delete segments[k];
        }
        m_pMonitor->LogFormat("%s (%d points) divided into %d segments\n", scan->GetName().c_str(),
                              scan->GetNumPoints(), static_cast<int>(meshes.size()));
        // A scan that no patch reaches stays: it would leave with nothing in its place.
        if (dlg.m_nKeepOldData != 1 && assigned > 0)
            command.MoveToUndo(scan);
    }
    m_pMonitor->LogElapsed(total, "\nSegmentation");
}

void CQNLMeshFunc::SampleMeshUmbrellaCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (meshes.empty())
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Sample Mesh");
    if (keep < 0)
        return;
    // Opened after the question, so a cancel leaves no undo step. One step holds the clouds of all
    // selected meshes.
    CQNLToolboxCommand command(*m_pDoc, "Sample Mesh Umbrella");
    for (CObjTriMesh* mesh : meshes) {
        auto* samples = new CObjPtCloud;
        UmbrellaSampling(mesh, samples);
        // The user's answer goes straight to AddResult, as each mesh is the source of just one
        // cloud.
        command.AddResult(mesh, samples, keep, "Sampled", false);
    }
}

void CQNLMeshFunc::RepairMeshCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (meshes.empty())
        return;
    CQNLToolboxCommand command(*m_pDoc, "Repair Mesh", "Repairing Mesh...");
    // The repair asks for no parameters: its values are fixed here and 0 is passed for keeping the
    // source. The return value of RepairMesh tells ForEachMesh whether the result can be used.
    command.ForEachMesh(meshes, 0, "Repaired", true, "", [this](CObjTriMesh* mesh, CObjTriMesh* result) {
        return RepairMesh(mesh, result, 0.75f, 7.0f, 1000);
    });
}
