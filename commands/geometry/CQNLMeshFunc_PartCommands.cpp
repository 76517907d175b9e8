// The framework commands that cut meshes apart: "Split Meshes" into edge-connected parts and
// "Clip Mesh" at a plane; and the registration of the repair and part commands.

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "core/services/CQNLMonitor.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/editing/CClipMeshDlg.h"

void CQNLMeshFunc::SplitMeshesCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    // A negative answer means the user cancelled, 1 keeps the sources and other values let them
    // leave into the undo step. Asking before the command object exists means that a cancel opens
    // no undo step.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Split Meshes");
    if (keep < 0)
        return;
    const int timer = m_pMonitor->StartTimer();
    {
        // The inner block ends the command's lifetime before the elapsed time is logged, so the
        // time includes whatever the command does on its destruction.
        CQNLToolboxCommand command(*m_pDoc, "Split Meshes", "Splitting...");
        std::vector<CObjTriMesh*> parts;
        std::string whole;
        for (CObjTriMesh* mesh : meshes) {
            parts.clear();
            SplitIntoParts(mesh, parts);
            // Covers both no part and one part. These parts were never handed to the command, so
            // they are deleted here, and the next mesh clears the list of pointers.
            if (parts.size() < 2) {
                // One part: the mesh stays as it is, and the user learns why nothing was added.
                for (CObjTriMesh* part : parts)
                    delete part;
                whole += (whole.empty() ? "" : ", ") + mesh->GetName();
                continue;
            }
            for (size_t i = 0; i < parts.size(); ++i) {
                CObjTriMesh* part = parts[i];
                // Edges and normals are built while the part still belongs to this loop, so the
                // document receives a part that already has both.
                part->BuildEdges();
                part->CalcNormals();
                // The source is passed as kept (1) for each part, because the same mesh is the
                // source of the parts that follow. It may leave only after the loop. The first
                // part, i = 0, is named "Part 1" and gets colour index 0.
                command.AddResult(mesh, part, 1, StrFormat("Part %d", static_cast<int>(i) + 1), true);
                // Set after AddResult, which colours a result after its source; set earlier, the
                // part's own index could be overwritten.
                part->SetColorIndex(static_cast<int>(i));
            }
            if (keep != 1)
                command.MoveToUndo(mesh);
        }
        // One message covers the whole selection: a single unsplit mesh A gives "A is one part",
        // while A and B give "A, B are each one part".
        if (!whole.empty())
            CQNLToolboxCommand::Refuse(StrFormat("Split Meshes: nothing to split, %s %s one part", whole.c_str(),
                                                 whole.find(", ") == std::string::npos ? "is" : "are each"));
    }
    m_pMonitor->LogElapsed(timer, "Splitting");
}

void CQNLMeshFunc::ClipMeshCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    // The status text shows while the plane is asked for; Cancel sets "Ready" again.
    CQNLToolboxCommand::ShowStatus("Clipping Mesh...");
    CClipMeshDlg dlg;
    // Gives the dialog a normal that is not zero to start with, so confirming it unedited passes
    // the check below.
    dlg.m_fNormalZ = 1.0f;
    const bool ok = dlg.DoModal() == IDOK;
    const float centre[3] = {dlg.m_fCenterX, dlg.m_fCenterY, dlg.m_fCenterZ};
    float normal[3] = {dlg.m_fNormalX, dlg.m_fNormalY, dlg.m_fNormalZ};
    // After Cancel the short circuit skips Normalize. After OK a result other than 0 means that
    // the normal has no direction, and only this case shows the message; both cases restore the
    // status text.
    if (!ok || m_MathCore.Normalize(normal[0], normal[1], normal[2]) != 0) {
        if (ok)
            CQNLToolboxCommand::Refuse("The normal of the clipping plane must not be zero.");
        CQNLToolboxCommand::ShowStatus("Ready");
        return;
    }
    // Created only once the plane is known to be usable, so Cancel or a zero normal leaves no undo
    // step behind.
    CQNLToolboxCommand command(*m_pDoc, "Clip Mesh", "Clipping Mesh...");
    // Each new mesh goes either to Fail or to AddResult, and a failure does not stop the loop: the
    // remaining meshes are still clipped. A clipped mesh replaces its source, as 0 is passed for
    // keeping it.
    for (CObjTriMesh* mesh : meshes) {
        auto* result = new CObjTriMesh;
        // A plane with the whole mesh behind it would leave an empty mesh in its place.
        if (CutMeshByPlane(mesh, centre, normal, result) != 0 || result->GetNumTriangles() == 0)
            CQNLToolboxCommand::Fail(result, StrFormat("Error clipping Object %s", mesh->GetName().c_str()));
        else
            command.AddResult(mesh, result, 0, "Clipped", true);
    }
}

// The commands in the table share one signature, so a single member pointer type holds them and
// one loop registers them. A command with another signature or other object types needs its own
// Register call.
static void RegisterMeshRepairCommandRows(CQNLCommandRows& rows)
{
    using Command = void (CQNLMeshFunc::*)(const std::vector<CQNLObject*>&);
    const struct {
        int id;
        const char* name;
        Command run;
    } commands[] = {
        {33112, "CQNLMeshFunc::RemoveDegenerateTrianglesCommand", &CQNLMeshFunc::RemoveDegenerateTrianglesCommand},
        {33538, "CQNLMeshFunc::CorrectFoldOversCommand", &CQNLMeshFunc::CorrectFoldOversCommand},
        {32970, "CQNLMeshFunc::SplitMeshesCommand", &CQNLMeshFunc::SplitMeshesCommand},
        {33249, "CQNLMeshFunc::ClipMeshCommand", &CQNLMeshFunc::ClipMeshCommand},
        {33258, "CQNLMeshFunc::ClearSingleVertexConnectionsCommand",
         &CQNLMeshFunc::ClearSingleVertexConnectionsCommand},
        {33275, "CQNLMeshFunc::AlignNormalsCommand", &CQNLMeshFunc::AlignNormalsCommand},
        {33445, "CQNLMeshFunc::RemoveSmallPartsCommand", &CQNLMeshFunc::RemoveSmallPartsCommand},
        {33548, "CQNLMeshFunc::RemoveMultiEdgesCommand", &CQNLMeshFunc::RemoveMultiEdgesCommand},
        {33434, "CQNLMeshFunc::FillSmallHolesCommand", &CQNLMeshFunc::FillSmallHolesCommand},
    };
    for (const auto& c : commands)
        rows.Register(c.id, QnlSelectionRow({CQNLObject::kTriMesh}, c.name, c.run));
}

// Constructed during static initialisation with the function above, which nothing else in this
// file calls. Without this object the rows would not be registered.
static const CQNLCommandSource kMeshRepairCommandRows(RegisterMeshRepairCommandRows);
