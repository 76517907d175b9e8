// The document command "Remeshing" (33583): every selected closed mesh rebuilt on a voxel grid
// of the resolution the user confirms, results in group "Remeshed DMC".

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/volume/CQNLDualContour.h"
#include "meshops/volume/CQNLExtMCGrid.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "tools/parameters/CSingleParamInputDlg.h"

void CQNLDualContour::RemeshCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // Half the average edge length of the first selected mesh, to 0.01 mm.
    float resolution = 0.01f;
    for (CQNLObject* object : selection)
        if (object && object->GetType() == 2) {
            auto* mesh = static_cast<CObjTriMesh*>(object);
            resolution = RoundToInt(mesh->GetAverageEdgeLength() * 0.5f * 100.0f) * 0.01f;
            break;
        }
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Remeshing", "Resolution:", "mm           ", resolution,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    resolution = dlg.m_fValue;
    const std::vector<CQNLObject*> objects = selection; // the document replaces objects below
    CQNLToolboxCommand command(*m_pDoc, "Remeshing", "Remeshing...");
    for (CQNLObject* object : objects) {
        auto* result = new CObjTriMesh;
        const bool isMesh = object && object->GetType() == 2;
        if (isMesh && Remesh(static_cast<CObjTriMesh*>(object), resolution, result) == 0)
            command.AddResult(object, result, dlg.m_nKeepOldData, "Remeshed DMC", true);
        else
            CQNLToolboxCommand::Fail(result, StrFormat("Error remeshing mesh \"%s\"",
                                                       object ? object->GetDisplayName().c_str() : ""));
    }
}

static void RegisterDualContourCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33583, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLDualContour::RemeshCommand",
                                         &CQNLDualContour::RemeshCommand));
}

static const CQNLCommandSource kDualContourCommandRows(RegisterDualContourCommandRows);
