// The 3-D point cloud and mesh of a CT image stack's slice range (dialog 380).
#include "commands/ct/CQNLCTTools.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "ct/CQNLCTImageStack.h"
#include "meshing/ct/CQNLCTMeshing.h"
#include "meshing/ct/CQNLMeshCT.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/ct/CBuild3DMeshNewDlg.h"

namespace {
constexpr int kRed = 255;
constexpr int kFlatShaded = 6;
constexpr int kSliceMeshDisplay = 12;

std::string DataFolder()
{
    // Without an application object the folder is empty, and a file name joined to it stays
    // relative.
    const CQNLApp* app = QnlGetApp();
    return app ? app->m_DataPath : std::string();
}

// The values both commands put into the dialog for one stack.
void FillDialog(CBuild3DMeshNewDlg& dlg, CQNLCTImageStack& stack)
{
    int columns = 0, rows = 0, slices = 0;
    stack.GetSize(columns, rows, slices);
    dlg.m_fThreshold = stack.GetIsoLevel() * 100.0f;
    dlg.m_nSliceCount = slices;
    dlg.m_nClosedXY = dlg.m_nClosedZ = 0;
    dlg.m_nSkipXY = dlg.m_nSkipZ = 1;
    // The chunk and buffer sizes of the reduced and the sequential meshing: shown by both
    // commands, so that the fields hold values they take when a check box enables them.
    dlg.m_nBlockSize = 1000000;
    dlg.m_nBufferSize = 3000000;
    // A default other than 1 counts as 0, so the check box gets a plain on or off.
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault() == 1 ? 1 : 0;
    dlg.m_DataFolder = DataFolder();
}

// Saves the stack's geometry, sets the level and subsampling, and hands the mesher's slice
// range (the dialog's indices on the subsampled slices) and grid (x0, y0, z0, dx, dy, dz) on.
void PrepareSliceRun(CQNLCTImageStack& stack, float level, int skipXY, int skipZ, int from, int to,
                     const std::function<void(int first, int last, const float* grid)>& init)
{
    // The stack stays changed when this function returns: each caller has to call RestoreGeometry
    // once its mesher has finished reading slices. Saving comes first, since the level and the
    // subsampling are altered right after it.
    stack.SaveGeometry();
    stack.SetIsoLevel(level);
    float g[6];
    stack.GetMeshGeometry(skipXY, skipZ, g[0], g[1], g[2], g[3], g[4], g[5]);
    int xyStep = 1, zStep = 1;
    // The steps are read after GetMeshGeometry, which receives the requested skips, so that the
    // range below matches the subsampling in force.
    stack.GetSteps(xyStep, zStep);
    // A step of 0 would make the divisions below divide by zero.
    zStep = std::max(zStep, 1);
    // Integer division rounds down: with a step of 4, dialog slices 10 to 99 become subsampled
    // slices 2 to 24.
    init(from / zStep, to / zStep, g);
}

// The stacks of the selection, copied: a result that replaces its stack changes the selection.
std::vector<CQNLCTImageStack*> Stacks(const std::vector<CQNLObject*>& selection)
{
    std::vector<CQNLCTImageStack*> stacks;
    for (CQNLObject* object : selection)
        if (auto* stack = dynamic_cast<CQNLCTImageStack*>(object))
            stacks.push_back(stack);
    return stacks;
}
} // namespace

void CQNLCTTools::BuildPointCloudFromStack(CObjPtCloud& cloud, CQNLCTImageStack& stack, int from, int to, float level,
                                           int skipXY, int skipZ, int closedXY, int closedZ)
{
    // Nothing is returned, so Build3DPointCloud learns of a stop from its own ESC watch. The
    // mesher is initialised inside PrepareSliceRun, after the level and grid are settled, and has
    // to be built before the geometry is restored.
    CQNLMeshCT mesher;
    PrepareSliceRun(stack, level, skipXY, skipZ, from, to, [&](int first, int last, const float* g) {
        mesher.Init(&stack, &cloud, first, last, g[0], g[1], g[2], g[3], g[4], g[5], closedXY, closedZ);
    });
    const int timer = m_pMonitor ? m_pMonitor->StartTimer() : 0;
    mesher.BuildPointCloud();
    if (m_pMonitor)
        m_pMonitor->LogElapsed(timer, "Total Building");
    stack.RestoreGeometry();
}

int CQNLCTTools::MeshStackSlices(CObjTriMesh& mesh, CQNLCTImageStack& stack, int from, int to, float level, int skipXY,
                                 int skipZ, int closedXY, int closedZ, int reductionEnabled, int blockSize,
                                 float maxSideLength, float quality, float tolerance, int sequentialEnabled,
                                 int bufferSize, const std::string& fileName)
{
    CQNLMeshCT mesher;
    PrepareSliceRun(stack, level, skipXY, skipZ, from, to, [&](int first, int last, const float* g) {
        mesher.Init(&stack, &mesh, first, last, g[0], g[1], g[2], g[3], g[4], g[5], closedXY, closedZ);
    });
    const int timer = m_pMonitor ? m_pMonitor->StartTimer() : 0;
    int result;
    // Reduction alone meshes in chunks and the sequential option alone streams into the file. With
    // both or neither set, the plain mesh is built and the block size, buffer size and file name
    // play no part.
    if (reductionEnabled && !sequentialEnabled)
        result = mesher.BuildReducedMesh(blockSize, maxSideLength, quality, tolerance);
    else if (sequentialEnabled && !reductionEnabled) {
        result = mesher.BuildMeshToSTL(bufferSize, fileName);
        // Success becomes 1 so that the caller can tell a mesh that went into the file from one
        // held in the object; other results pass through unchanged.
        result = result == 0 ? 1 : result;
    } else
        result = mesher.BuildMesh();
    if (m_pMonitor)
        m_pMonitor->LogElapsed(timer, "Total Meshing");
    stack.RestoreGeometry();
    return result;
}

int CQNLCTTools::MeshVolumeFile(CObjTriMesh& mesh, CQNLCTImageStack& stack, float level, float len, float quality,
                                float tolerance)
{
    // Works on the model file through the stack's volume path instead of slice by slice, so it
    // takes no slice range. The stack supplies the grid origin and the subvoxel settings.
    CQNLCTMeshing mesher;
    mesher.m_pMonitor = m_pMonitor;
    stack.SaveGeometry();
    stack.SetIsoLevel(level);
    float x0, y0, z0, dx, dy, dz;
    stack.GetMeshGeometry(m_nXYStep, m_nZStep, x0, y0, z0, dx, dy, dz);
    const int timer = m_pMonitor ? m_pMonitor->StartTimer() : 0;
    stack.GetSubvoxeling(mesher.m_nSubvoxelDepth, mesher.m_fCalibration);
    mesher.m_nDarkCount = mesher.m_nBrightCount = 1;
    // A tolerance of 0 or less means no reduction, and the mesher keeps its own initial length,
    // quality and tolerance. Build3DMesh passes -1 for this.
    if (tolerance > 0) {
        mesher.m_fLength = len;
        mesher.m_fQuality = quality;
        mesher.m_fTolerance = tolerance;
        if (m_pMonitor)
            m_pMonitor->LogFormat("reduction: len = %f, qual = %f, tol = %f\n", len, quality, tolerance);
    }
    int result = -1;
    // The mesher may leave by an exception when it is cancelled or fails. The geometry is put back
    // first and the exception passed on, so Build3DMesh handles it with the stack already
    // restored.
    try {
        result = mesher.MeshVoxelModel(stack.GetVolumePath(), level, x0, y0, z0, mesh);
    } catch (...) {
        stack.RestoreGeometry();
        throw;
    }
    if (m_pMonitor)
        m_pMonitor->LogElapsed(timer, "Total Meshing");
    // Edges and normals are worked out just for a finished mesh; the caller discards any other.
    if (result == 0) {
        mesh.UpdateEdges();
        mesh.CalcNormals();
    }
    stack.RestoreGeometry();
    return result;
}

void CQNLCTTools::Build3DPointCloud(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLCTImageStack*> stacks = Stacks(selection);
    CQNLToolboxCommand command(*m_pDoc, "Build 3D Pointcloud");
    CBuild3DMeshNewDlg dlg;
    for (CQNLCTImageStack* stack : stacks) {
        auto* cloud = new CObjPtCloud;
        // One dialog object serves all stacks, so it is filled again for each of them; otherwise
        // it would open with the threshold and slice count of the stack before.
        FillDialog(dlg, *stack);
        if (dlg.DoModal() != IDOK) {
            delete cloud;
            continue;
        }
        // Has to exist before the build starts, to see an ESC pressed during it. Each stack gets
        // its own watch.
        const CQNLEscWatch esc;
        BuildPointCloudFromStack(*cloud, *stack, dlg.m_nFrom, dlg.m_nTo, dlg.m_fThreshold / 100.0f, dlg.m_nSkipXY,
                                 dlg.m_nSkipZ, dlg.m_nClosedXY, dlg.m_nClosedZ);
        if (esc.Pressed()) {
            // Stopped by the user: no cloud and no message; the next stack runs.
            delete cloud;
            continue;
        }
        // The stack may be replaced by its result here, so it must not be used after this call.
        command.AddResult(stack, cloud, dlg.m_nKeepOldData, "Generated", false);
        cloud->SetColor(kRed);
    }
}

void CQNLCTTools::Build3DMesh(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLCTImageStack*> stacks = Stacks(selection);
    CQNLToolboxCommand command(*m_pDoc, "Build 3D Mesh");
    CBuild3DMeshNewDlg dlg;
    for (CQNLCTImageStack* stack : stacks) {
        auto* mesh = new CObjTriMesh;
        FillDialog(dlg, *stack);
        // Reset for each stack, so that a reduction or file output chosen for one is not carried
        // over to the next.
        dlg.m_nReduction = dlg.m_nSequential = 0;
        dlg.m_fTolerance = 0.05f;
        dlg.m_fMaxSideLength = -1;
        dlg.m_fQuality = 0.05f;
        dlg.m_FileName = (std::filesystem::path(DataFolder()) / "out.stl").string();
        if (dlg.DoModal() != IDOK) {
            delete mesh;
            continue;
        }
        CQNLWaitCursor wait;
        // A stack whose meshing saw ESC gives no mesh and no message; the next stack runs.
        const CQNLEscWatch esc;
        const float level = dlg.m_fThreshold / 100.0f;
        // A voxel model stack is meshed from its file. Of the dialog's meshing values this path
        // uses the threshold and the reduction settings; the slice range, skips and closing
        // options apply to the slice path further down.
        if (stack->GetSourceKind() == CQNLCTImageStack::kVoxelModel) {
            const bool reduce = dlg.m_nReduction != 0;
            int result = -1;
            try {
                result = MeshVolumeFile(*mesh, *stack, level, reduce ? dlg.m_fMaxSideLength : 0,
                                        reduce ? dlg.m_fQuality : 0, reduce ? dlg.m_fTolerance : -1);
            } catch (const CQNLCTMeshing::CCancelCalculationException&) {
                // Thrown only for ESC, which the watch below has seen.
            } catch (int) {
                result = -1;
            }
            // Checked before the result, because a cancelled run leaves it at -1 and would
            // otherwise be reported as a failure.
            if (esc.Pressed()) {
                delete mesh;
                continue;
            }
            if (result != 0) {
                CQNLToolboxCommand::Fail(mesh, "Meshing failed!");
                continue;
            }
            command.AddResult(stack, mesh, dlg.m_nKeepOldData, "Generated", false);
            mesh->SetDisplayMode(kFlatShaded);
            continue;
        }
        // The slice mesher gets a quarter of the quality entered: the preset 0.05 arrives as
        // 0.0125, whereas the volume path above passes it on in full.
        const int result = MeshStackSlices(*mesh, *stack, dlg.m_nFrom, dlg.m_nTo, level, dlg.m_nSkipXY, dlg.m_nSkipZ,
                                           dlg.m_nClosedXY, dlg.m_nClosedZ, dlg.m_nReduction, dlg.m_nBlockSize,
                                           dlg.m_fMaxSideLength, dlg.m_fQuality * 0.25f, dlg.m_fTolerance,
                                           dlg.m_nSequential, dlg.m_nBufferSize, dlg.m_FileName);
        if (esc.Pressed()) {
            delete mesh;
        } else if (result == 0) {
            // Just 0 means that the object holds the mesh. A result of 1, for the file, goes to
            // the last branch with an empty text.
            command.AddResult(stack, mesh, dlg.m_nKeepOldData, "Generated", false);
            mesh->SetDisplayMode(kSliceMeshDisplay);
        } else {
            // A mesh streamed into its file is not kept; a failed run says so.
            CQNLToolboxCommand::Fail(mesh, result < 0 ? "Meshing failed!" : "");
        }
    }
}
