// The framework commands of the mesh repairs and clean-ups: degenerate triangles, fold-overs,
// single vertex connections, multi-edges, small holes, normals and small parts.

#include <functional>

#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "platform/CQNLUserInterface.h"
#include "tools/parameters/CDoubleParamDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

// The dialogs show degrees while the mesh functions are given radians: 90 becomes about 1.571 and
// 150 about 2.618.
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// The commands whose one parameter is the "Keep old data" box: the box asked for, then each
// mesh's result from work under the undo step, with the source's display mode.
void RunWithKeepBox(CQNLDoc* doc, const std::vector<CQNLObject*>& selection, const char* caption, const char* step,
                    const char* status, const char* group,
                    const std::function<int(CObjTriMesh*, CObjTriMesh*)>& work)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!doc || meshes.empty())
        return;
    // Asked before the command is constructed, so a cancel, reported as a negative value, leaves
    // without an undo step.
    const int keep = CQNLToolboxCommand::AskKeepOldData(caption);
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*doc, step, status);
    // The work callback fills the result and returns 0 when it can be used. The empty string means
    // that no failure message is given.
    command.ForEachMesh(meshes, keep, group, true, "", work);
}

} // namespace

void CQNLMeshFunc::RemoveDegenerateTrianglesCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CDoubleParamDlg dlg;
    dlg.m_Caption = "Remove Degenerate Tris";
    dlg.m_Label1 = "Max ratio:";
    dlg.m_fValue1 = 0.1f;
    dlg.m_Label2 = "Max angle:";
    dlg.m_Unit2 = "\xC2\xB0";
    dlg.m_fValue2 = 150.0f;
    // The box starts from the user's setting, and the dialog may change it, so the value is read
    // back from the dialog after OK.
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    // The ratio is passed on as entered and only the angle is converted. Both are copied from the
    // dialog once and then apply to every selected mesh.
    const float ratio = dlg.m_fValue1, angle = dlg.m_fValue2 * kDegreesToRadians;
    CQNLToolboxCommand command(*m_pDoc, "Remove Degenerate Triangles");
    command.ForEachMesh(meshes, dlg.m_nKeepOldData, "Cleaned", true, "Removing degenerate tris failed!",
                        [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                            return RemoveDegenerateTriangles(mesh, ratio, angle, result);
                        });
}

void CQNLMeshFunc::CorrectFoldOversCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CSingleParamInputDlg dlg;
    // False ends the command before an undo step is opened. The unit's trailing spaces are part of
    // the label text.
    if (!CQNLToolboxCommand::AskValue(dlg, "Correct Fold-Overs", "Max allowed normal angle:", "\xC2\xB0     ", 90.0f,
                  CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    // The default of 90 degrees reaches CorrectFoldOvers as about 1.571.
    const float angle = dlg.m_fValue * kDegreesToRadians;
    CQNLToolboxCommand command(*m_pDoc, "Correct fold-overs");
    command.ForEachMesh(meshes, dlg.m_nKeepOldData, "Cleaned", true, "Correcting fold-overs failed!",
                        [&](CObjTriMesh* mesh, CObjTriMesh* result) { return CorrectFoldOvers(mesh, angle, result); });
}

// Runs without a dialog: the keep value is fixed at 0, so a cleaned mesh takes the place of its
// source. Unlike the other repairs here, it does not ask for the source's display mode.
void CQNLMeshFunc::ClearSingleVertexConnectionsCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CQNLToolboxCommand command(*m_pDoc, "Clear Single Vertex Connections", "Processing...");
    // A mesh without triangles has nothing to clear and would be replaced by an empty one.
    command.ForEachMesh(meshes, 0, "Cleaned", false, "", [&](CObjTriMesh* mesh, CObjTriMesh* result) {
        // The -1 rejects the result, so an empty mesh stays in the document untouched.
        return mesh->GetNumTriangles() == 0 ? -1 : RemoveSingleVertexConnections(mesh, result);
    });
}

void CQNLMeshFunc::RemoveMultiEdgesCommand(const std::vector<CQNLObject*>& selection)
{
    RunWithKeepBox(m_pDoc, selection, "Remove multi-edges", "Remove multi-edges", "", "Cleaned",
                   [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                       // No status is taken from this call, so the callback reports success with 0
                       // for each mesh.
                       RemoveMultiEdges(mesh, result);
                       return 0;
                   });
}

void CQNLMeshFunc::FillSmallHolesCommand(const std::vector<CQNLObject*>& selection)
{
    RunWithKeepBox(m_pDoc, selection, "Fill Small Holes", "Fill Small Holes", "Filling small holes...", "Filled",
                   [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                       *result = *mesh;
                       // Fills the holes in the mesh it is given, which is why it runs on the copy
                       // made above. Called on the source, it would change the very mesh that is
                       // kept or moved to undo.
                       FillSmallHoles(result);
                       return 0;
                   });
}

void CQNLMeshFunc::AlignNormalsCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Align Normals");
    if (keep < 0)
        return;
    // Started after the dialog, so the time the user takes to answer is not counted.
    const int timer = m_pMonitor->StartTimer();
    {
        // The block closes the command before the elapsed time is logged.
        CQNLToolboxCommand command(*m_pDoc, "Align Normals", "Alinging...");
        // The result joins the document beside its source, which then leaves into the undo
        // step when it is not kept; a mesh whose normals were aligned already stays.
        const std::vector<CObjTriMesh*> aligned =
            command.ForEachMesh(meshes, 1, "Normals Aligned", true, "", [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                AlignNormals(mesh, result);
                return 0;
            });
        // ForEachMesh was told to keep the sources whatever the user chose, so the answer takes
        // effect only here. The list holds source meshes, not results, and a mesh missing from it
        // is left alone.
        if (keep != 1)
            for (CObjTriMesh* mesh : aligned)
                command.MoveToUndo(mesh);
    }
    m_pMonitor->LogElapsed(timer, "Aligning Normals");
}

void CQNLMeshFunc::RemoveSmallPartsCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    // The size is compared with the number of distinct vertices of each part.
    CSingleParamInputDlg dlg;
    // The last argument starts the keep box switched off, where the other dialogs take it from the
    // user's setting. The size starts at 1000 vertices.
    if (!CQNLToolboxCommand::AskValue(dlg, "Remove Small Parts", "Minimum Size:", "Vertices", 1000.0f, 0))
        return;
    const int timer = m_pMonitor->StartTimer();
    {
        CQNLToolboxCommand command(*m_pDoc, "Remove Small Parts", "Removing small parts...");
        // The callback reads the threshold from the dialog by reference, so the dialog must
        // outlive this call. The same size applies to each mesh, and the callback's return value
        // decides whether its result is used.
        command.ForEachMesh(meshes, dlg.m_nKeepOldData, "Filtered", true, "",
                            [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                                return RemovePartsSmallerThan(mesh, result, dlg.m_fValue);
                            });
    }
    m_pMonitor->LogElapsed(timer, "Removing small parts");
}
