// The framework commands "Sharpen Mesh" (33454) and "Filter Mesh" (33455): every selected mesh
// sharpened or filtered into a new mesh of group "Sharpened" or "Filtered".

#include <cstdio>
#include <string>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLProgress.h"
#include "meshops/sharpening/CQNLMeshSharpening.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/filters/CFilterMeshDlg.h"
#include "tools/filters/CSharpenMeshDlg.h"

namespace {

// Runs sharpening or filtering over the selected meshes with the values of one dialog per command.
// Both loops allocate a mesh, let the algorithm fill or change it, and then either hand it to the
// toolbox command or get rid of it, so no source mesh is edited in place. The return code decides:
// 0 adds the result, kQnlStopped ends the loop, and any other value reports that mesh and goes on
// with the next.
constexpr float kDegree = 0.017453292f;

// The message of a failed mesh, by its 0-based place in the selection.
std::string FailText(const char* format, int index)
{
    // The format needs exactly one %d, as the index is the single argument. Text beyond 63
    // characters is cut off by snprintf, not written past the buffer.
    char text[64];
    std::snprintf(text, sizeof text, format, index);
    return text;
}

} // namespace

void CQNLMeshSharpening::SharpenCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CSharpenMeshDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    SharpenParameters parameters;
    parameters.searchRadiusFactor = dlg.m_fSearchRadius;
    parameters.minAngle = dlg.m_fMinAngle;
    parameters.minSize = dlg.m_nMinSize;
    parameters.iterations = dlg.m_nIterations;
    // With progress display switched off the command gets an empty status text.
    CQNLToolboxCommand command(*m_pDoc, "Sharpen Mesh", m_bShowProgress ? "Sharpening mesh..." : "");
    for (size_t i = 0; i < meshes.size(); ++i) {
        // SharpenMesh changes the mesh it is given, so it works on a full copy and the source
        // stays as it was for undo or for keeping.
        auto* work = new CObjTriMesh;
        *work = *meshes[i];
        // One parameter set serves all meshes; it is filled once before the loop.
        const int sharpened = SharpenMesh(work, parameters);
        // ESC: what was made is dropped without a message, and the meshes after it are left.
        if (sharpened == kQnlStopped) {
            // This mesh has not reached AddResult, so it is freed here; results of earlier meshes
            // were already added.
            delete work;
            break;
        }
        if (sharpened != 0) {
            CQNLToolboxCommand::Fail(work, FailText("Error sharpening mesh %d", static_cast<int>(i)));
            continue;
        }
        command.AddResult(meshes[i], work, dlg.m_nKeepOldData, "Sharpened", true);
    }
}

void CQNLMeshSharpening::FilterCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CFilterMeshDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // FilterMesh gets the angle in radians: 30 typed in the dialog becomes about 0.5236.
    const float angle = dlg.m_fMinAngle * kDegree;
    CQNLToolboxCommand command(*m_pDoc, "Filter Mesh", m_bShowProgress ? "Sharpening mesh..." : "");
    for (size_t i = 0; i < meshes.size(); ++i) {
        auto* result = new CObjTriMesh;
        // Unlike SharpenMesh, this reads the source and writes to a separate mesh, so the result
        // starts empty and no copy is needed.
        const int filtered = FilterMesh(meshes[i], angle, dlg.m_nIterationsNrv, dlg.m_nIterationsVertex, result);
        // ESC: as for the sharpening.
        if (filtered == kQnlStopped) {
            delete result;
            break;
        }
        if (filtered != 0) {
            CQNLToolboxCommand::Fail(result, FailText("Error filtering mesh %d", static_cast<int>(i)));
            continue;
        }
        command.AddResult(meshes[i], result, dlg.m_nKeepOldData, "Filtered", true);
    }
}

static void RegisterMeshSharpeningCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33454, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLMeshSharpening::SharpenCommand",
                                         &CQNLMeshSharpening::SharpenCommand));
    rows.Register(33455, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLMeshSharpening::FilterCommand",
                                         &CQNLMeshSharpening::FilterCommand));
}

static const CQNLCommandSource kMeshSharpeningCommandRows(RegisterMeshSharpeningCommandRows);
