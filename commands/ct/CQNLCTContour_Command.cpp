// The framework command "Optimize Contour" (33323): the user picks a CT voxel model and the
// parameters of the contour optimisation; every selected mesh is optimised against the model
// into a new mesh of group "Optimized", beside its source or in its place.
#include <cstdio>
#include <filesystem>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "ct/CQNLCTContour.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/ct/CCTContourDlg.h"

int CQNLCTContour::SelectVoxelModelFile(std::string& path)
{
    CQNLApp* app = QnlGetApp();
    CQNLFileDialogRequest request;
    request.open = true;
    request.title = "Read Voxelmodel";
    request.filter = "Voxelmodel (*.rek)|*.rek|";
    request.folder = app ? app->m_DataPath : std::string();
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty() || paths.front().empty())
        return -1;
    path = paths.front();
    if (app)
        app->m_DataPath = std::filesystem::path(path).parent_path().string();
    return 0;
}

void CQNLCTContour::OptimizeContour(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    std::string path;
    if (SelectVoxelModelFile(path) != 0)
        return;
    CCTContourDlg dlg;
    dlg.SetDefaults();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Voxel Gradient", "Finding contour...");
    for (size_t i = 0; i < meshes.size(); ++i) {
        auto* result = new CObjTriMesh;
        int status = -1;
        try {
            status = Optimize(*meshes[i], dlg.m_nMethod, dlg.m_fNormalRadius, dlg.m_fLineHalfLength,
                              dlg.m_fMinDistLinePoints, dlg.m_fThresholdS1, dlg.m_fThresholdS2, dlg.m_fThresholdS3,
                              dlg.m_fCalibration, dlg.m_fMaxBufferSize, path, *result);
        } catch (const CStepFailure&) {
            status = -1;
        }
        if (status != 0) {
            char text[64];
            std::snprintf(text, sizeof text, "Error in contour calculation %d", int(i));
            CQNLToolboxCommand::Fail(result, text);
            continue;
        }
        // A model without an edge near the mesh moves no vertex: the copy would equal its source.
        if (m_nChangedVertices == 0) {
            CQNLToolboxCommand::Fail(result, StrFormat("No vertex of %s found an edge in the voxel model: it is left as it was",
                                                       meshes[i]->GetName().c_str()));
            continue;
        }
        command.AddResult(meshes[i], result, dlg.m_nKeepOldData, "Optimized", true);
    }
}

static void RegisterCTContourRows(CQNLCommandRows& rows)
{
    rows.Register(33323, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLCTContour::OptimizeContour",
                                         &CQNLCTContour::OptimizeContour));
}

static const CQNLCommandSource kCTContourRows(RegisterCTContourRows);
