// The framework commands "Align Implant" (33540: the frame of each selected implant mesh shown
// in the view, and the implant moved into the reference frame added as "Aligned") and "Create
// Emergence Profile" (33594: the tube from the document's pl curve to its zp curve over each
// selected mesh).

#include <vector>

#include "analysis/tooth/CQNLAlignImplant.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

// Each mesh passes through a chain: its connection border gives a frame, the frame gives the
// rotation R and shift t, and these produce a new mesh. A mesh that fails is reported and the loop
// goes on with the next.
void CQNLAlignImplant::AlignImplantCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(*m_pDoc, "Align Implant");
    for (CQNLObject* object : objects) {
        auto* implant = dynamic_cast<CObjTriMesh*>(object);
        CObjPtCloud border;
        float c[3], a[3], d[3];
        // The order matters: FindConnectionBorder fills the border that CalcImplantFrame reads,
        // and c, a and d are used only after both have returned 0.
        if (!implant || FindConnectionBorder(implant, &border, 1.704f) != 0 || CalcImplantFrame(&border, c, a, d) != 0) {
            CQNLToolboxCommand::Fail(nullptr, "Error aligning implant!");
            continue;
        }
        float R[9], t[3];
        ReferenceTransform(c, a, d, R, t);
        // The markers are optional; without a view the aligned mesh is still built.
        if (m_pView) {
            // The marker ends lie 10 units along a and 5 along d: c = (1, 2, 3) with a = (0, 0, 1)
            // puts axisEnd at (1, 2, 13).
            const float axisEnd[3] = {c[0] + 10 * a[0], c[1] + 10 * a[1], c[2] + 10 * a[2]};
            const float dirEnd[3] = {c[0] + 5 * d[0], c[1] + 5 * d[1], c[2] + 5 * d[2]};
            m_pView->AddDebugCloud(&border, 3.0f, 0, 2);
            m_pView->AddMarkerPoint(c, 5.0f, 2);
            m_pView->AddMarkerLine(c, axisEnd, 3.0f, 1);
            m_pView->AddMarkerLine(c, dirEnd, 3.0f, 5);
        }
        auto* aligned = new CObjTriMesh;
        CQNLMeshFunc().TransformMesh(implant, aligned, R, t);
        // The vertices have new positions, so the box is computed before the mesh is added.
        aligned->CalcBoundingBox();
        command.AddResult(implant, aligned, 1, "Aligned", true);
    }
}

// Builds one profile per selected mesh, all within one command and under a single answer about the
// old data.
void CQNLAlignImplant::EmergenceProfileCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLObject*> objects = selection;
    // A negative answer ends the method before the command object exists, so nothing has been
    // started by then.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Emergence Profile");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Create Emergence Profile", "Creating emergence profiles...");
    for (CQNLObject* object : objects) {
        auto* mesh = dynamic_cast<CObjTriMesh*>(object);
        // Both pointers start as null for each mesh, so no curve from the previous pass can be
        // taken for a new one. The curves are only used here, not deleted.
        CObjPtCloud *pl = nullptr, *zp = nullptr;
        float axis[3];
        if (!mesh || FindEmergenceCurves(pl, zp, axis) != 0) {
            CQNLToolboxCommand::Fail(nullptr, object->GetName() + ": Unable to get needed elements!");
            continue;
        }
        auto* profile = new CObjTriMesh;
        if (BuildEmergenceProfile(mesh, pl, zp, axis, profile) != 0) {
            // The profile is already allocated at this point and goes along with the message; the
            // earlier failure has no object to pass.
            CQNLToolboxCommand::Fail(profile, object->GetName() + ": Creating emergence profile failed!");
            continue;
        }
        // Any positive answer becomes mode 1, and zero stays 0.
        command.AddResult(mesh, profile, keep ? 1 : 0, "Emergence profile", false);
        // Runs after AddResult, so it works on whatever name the profile has by then.
        profile->ReplaceNameSuffix("EP");
        profile->SetColor(13928618);
    }
}

static void RegisterAlignImplantCommandRows(CQNLCommandRows& rows)
{
    // Both rows accept triangle meshes only; the casts in the two methods still turn away other
    // types when they are called directly.
    rows.Register(33540, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLAlignImplant::AlignImplantCommand",
                                         &CQNLAlignImplant::AlignImplantCommand));
    rows.Register(33594, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLAlignImplant::EmergenceProfileCommand",
                                         &CQNLAlignImplant::EmergenceProfileCommand));
}

static const CQNLCommandSource kAlignImplantCommandRows(RegisterAlignImplantCommandRows);
