// The framework commands of the advancing-front mesher: "Mesh Cloud" (33196, also 33233),
// "Interpolate Cloud" (33204), "Patch Mesh" (33261) and the meta meshing "Mesh Cloud Meta"
// (33276), and their dispatcher rows.

#include <functional>
#include <string>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "core/model/CCancelException.h"
#include "core/services/CQNLProgress.h"
#include "meshing/CQNLMeshing.h"
#include "platform/StrFormat.h"
#include "tools/editing/CMeshOrgDlg.h"
#include "tools/filters/CMeshMetaDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {
// Turns the angles entered in degrees into the radians the mesher is given: 120 degrees becomes
// about 2.0944.
constexpr float kDegree = 3.1415927f / 180.0f;

// One mesh per cloud: work(cloud, mesh) gives 0 for success, which adds the mesh beside its
// cloud in group "Meshed", Gouraud shaded; a failure tells the user (numbered when asked and
// several clouds are selected) and the loop goes on.
void MeshEachCloud(CQNLMeshing& mesher, CQNLToolboxCommand& command, const std::vector<CObjPtCloud*>& clouds, int keep,
                   bool numbered, const std::function<int(CObjPtCloud*, CObjTriMesh*)>& work)
{
    for (size_t i = 0; i < clouds.size(); ++i) {
        auto* mesh = new CObjTriMesh;
        // The new mesh belongs to this loop until it is added, passed to Fail or deleted; each of
        // the three paths below does exactly one of these.
        const int result = work(clouds[i], mesh);
        // ESC: what was made is dropped without a message, and the clouds after it are left.
        if (result == kQnlStopped) {
            // The mesher's own pointer is cleared before the mesh is deleted, so it cannot go on
            // pointing at freed memory.
            mesher.m_pMesh = nullptr;
            delete mesh;
            // Meshes already added stay: with three clouds and a stop during the second, the first
            // mesh is kept and the third cloud is never started.
            break;
        }
        if (result != 0) {
            mesher.m_pMesh = nullptr;
            // The number is the zero-based place among the selected clouds, so the second of three
            // is reported as cloud 1. With a single cloud the plain text is used.
            CQNLToolboxCommand::Fail(mesh, mesher.m_Failure.Named(numbered && clouds.size() > 1
                                                                      ? StrFormat("Error meshing cloud %d", static_cast<int>(i))
                                                                      : std::string("Error meshing cloud")));
            continue;
        }
        command.AddResult(clouds[i], mesh, keep, "Meshed", false);
        mesh->SetDisplayMode(CQNLObject::kGouraud);
    }
}
} // namespace

// Collects the settings in one dialog and leaves the loop, the failure messages and the stop
// handling to MeshEachCloud. The lambda may capture locals by reference because it is run only
// while this method is still active.
void CQNLMeshing::MeshCloudCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjPtCloud*> clouds = toolbox::SelectedOfKind<CObjPtCloud>(selection);
    if (!m_pDoc || clouds.empty())
        return;
    CMeshOrgDlg dlg;
    dlg.SetDefaults("Mesh Cloud");
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Mesh Clouds", "Meshing...");
    MeshEachCloud(*this, command, clouds, dlg.m_nKeepOldData, true, [&](CObjPtCloud* cloud, CObjTriMesh* mesh) {
        // The flag is a member and keeps its value between clouds, so it is set anew for each one.
        // Otherwise a cloud without normals that follows one with normals would be meshed under
        // the wrong setting.
        m_bUseNormals = cloud->m_bHasNormals ? 1 : 0;
        return MeshCloud(cloud, cloud->GetAvgPointDistance() * dlg.m_fSearchRadius, dlg.m_fMaxAngle * kDegree,
                         dlg.m_fRelativeRadius, dlg.m_nLimitedRadius, mesh, dlg.m_nPostprocessing, 0);
    });
}

void CQNLMeshing::InterpolateCloudCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjPtCloud*> clouds = toolbox::SelectedOfKind<CObjPtCloud>(selection);
    if (!m_pDoc || clouds.empty())
        return;
    CSingleParamInputDlg dlg;
    // This radius is an absolute length, unlike the one in MeshCloudCommand: it is not multiplied
    // by the point distance, so dense and sparse clouds are searched with the same 0.6 unless the
    // user changes it.
    if (!CQNLToolboxCommand::AskValue(dlg, "Interpolate Cloud", "Search Radius:", "mm              ", 0.6f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    CQNLToolboxCommand command(*m_pDoc, "Mesh Clouds", "Meshing...");
    MeshEachCloud(*this, command, clouds, dlg.m_nKeepOldData, true, [&](CObjPtCloud* cloud, CObjTriMesh* mesh) {
        // The fixed angle is 120 degrees in radians, so kDegree is not applied here.
        return MeshCloud(cloud, dlg.m_fValue, 2.0943952f, -1.0f, 0, mesh, 1, 0);
    });
}

void CQNLMeshing::MeshCloudsMetaCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjPtCloud*> clouds = toolbox::SelectedOfKind<CObjPtCloud>(selection);
    if (!m_pDoc || clouds.empty())
        return;
    CMeshMetaDlg dlg;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Mesh Clouds", "Meshing...");
    // Numbering is off, so a failure message reads the same whichever cloud it concerns.
    MeshEachCloud(*this, command, clouds, dlg.m_nKeepOldData, false, [&](CObjPtCloud* cloud, CObjTriMesh* mesh) {
        // Only the sample radius is scaled by the cloud's spacing; the tolerance and the largest
        // hole size are handed over as entered.
        return MeshCloudPipeline(cloud, mesh, cloud->GetAvgPointDistance() * dlg.m_fSampleRadius, dlg.m_nSmoothing,
                                 dlg.m_fTolerance, dlg.m_fMaxHoleSize, dlg.m_nSplitLimit);
    });
}

// Both objects are cast before anything is shown, so a wrong kind or a missing object ends the
// command silently.
void CQNLMeshing::PatchMeshCommand(CQNLObject* meshObject, CQNLObject* cloudObject)
{
    auto* mesh = dynamic_cast<CObjTriMesh*>(meshObject);
    auto* cloud = dynamic_cast<CObjPtCloud*>(cloudObject);
    if (!m_pDoc || !mesh || !cloud)
        return;
    CMeshOrgDlg dlg;
    dlg.SetDefaults("Patch Mesh");
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Patch Mesh", "Meshing...");
    auto* result = new CObjTriMesh;
    // The threshold and the normals flag are members of the mesher, not arguments of MeshSamples,
    // so they are set before the call.
    m_fNormalThreshold = 0.2f;
    m_bUseNormals = 1;
    // Lives only for this call: MeshSamples gets its address, and it is destroyed when the method
    // returns.
    CObjPtCloud border;
    int r = -1;
    try {
        // The search radius is measured in average edge lengths of the mesh, not in point
        // distances of the cloud: a factor of 3 on edges of 2.0 gives 6.0.
        r = MeshSamples(mesh, cloud, 1, &border, mesh->GetAverageEdgeLength() * dlg.m_fSearchRadius,
                        dlg.m_fMaxAngle * kDegree, result);
    } catch (const CCancelException&) {
        // ESC: the partly grown result goes, the document stays as it was.
        delete result;
        m_pMesh = nullptr;
        QnlProgress().SetProgress(0);
        return;
    }
    // Resets the progress for success and failure alike; the cancel path returns earlier and so
    // does it for itself.
    QnlProgress().SetProgress(0);
    if (r != 0) {
        m_pMesh = nullptr;
        CQNLToolboxCommand::Fail(result, "Error meshing cloud");
        return;
    }
    // The existing mesh is the source of the result, so the keep choice is passed on for it; the
    // cloud is not handed to the command.
    command.AddResult(mesh, result, dlg.m_nKeepOldData, "Meshed", true);
}

static void RegisterMeshingFrontRows(CQNLCommandRows& rows)
{
    const std::vector<int> clouds = {CQNLObject::kPtCloud};
    rows.Register(33196, QnlSelectionRow(clouds, "CQNLMeshing::MeshCloudCommand", &CQNLMeshing::MeshCloudCommand));
    // The meshing module's row: the command sets the use of normals per cloud itself.
    rows.Register(33233, QnlSelectionRow(clouds, "CQNLMeshing::MeshCloudCommand", &CQNLMeshing::MeshCloudCommand));
    rows.Register(33204, QnlSelectionRow(clouds, "CQNLMeshing::InterpolateCloudCommand",
                                         &CQNLMeshing::InterpolateCloudCommand));
    rows.Register(33276, QnlSelectionRow(clouds, "CQNLMeshing::MeshCloudsMetaCommand",
                                         &CQNLMeshing::MeshCloudsMetaCommand));
    // The first argument comes from stage 1 and the second from the cloud picked in stage 2,
    // matching the order mesh, cloud in PatchMeshCommand. Swapping them would make both casts
    // there fail and nothing would run.
    rows.Register(33261, QnlStagedRow({{"Select Cloud", {CQNLObject::kPtCloud}, 1, EQnlStageExclusion::kNone}},
                                      QnlRowCall("CQNLMeshing::PatchMeshCommand",
                                                 {EQnlRowArg::kFirstOf1, EQnlRowArg::kFirstOf2},
                                                 &CQNLMeshing::PatchMeshCommand)));
}

static const CQNLCommandSource kMeshingFrontRows(RegisterMeshingFrontRows);
