// The command Build Shape (33361): crown meshes and their border polylines become shape meshes.
#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_Tools.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/parameters/CSingleParamInputDlg.h"

void CVorlo_Shaping::BuildShapes(const std::vector<CQNLObject*>& meshes, const std::vector<CQNLObject*>& borders)
{
    if (!m_pDoc)
        return;
    CQNLApp* app = QnlGetApp();
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Build Shapes", "Maximum Distance: ", "mm",
                                      app ? app->m_fShapeGenMaxDistance : 0.0f, CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    const float D = dlg.m_fValue;
    // The build divides by the Maximum Distance (sample count, ring steps, fill-in rings); its
    // field takes 0, the coping options' start value, so the command names why it cannot run.
    if (!(D > 0.0f)) {
        CQNLToolboxCommand::Refuse("Build Shapes: the Maximum Distance must be above 0 mm.");
        return;
    }
    CQNLToolboxCommand command(*m_pDoc, "Build Shapes", "Building shapes...");
    const std::vector<CQNLObject*> crowns = meshes;
    for (size_t i = 0; i < crowns.size(); ++i) {
        auto* mesh = dynamic_cast<CObjTriMesh*>(crowns[i]);
        // A mesh without a border of its own position is shaped to the mesh's own border.
        const auto* border = i < borders.size() ? dynamic_cast<const CObjPtCloud*>(borders[i]) : nullptr;
        auto* grid = new CObjPtCloud;
        // A crown whose shaping saw ESC gives no shape and no message; the next one runs.
        const CQNLEscWatch esc;
        const int shaped = mesh ? BuildShape(mesh, border, 0, grid, D) : -1;
        if (esc.Pressed()) {
            delete grid;
            continue;
        }
        if (shaped != 0) {
            CQNLToolboxCommand::Fail(grid, StrFormat("Error shaping object %s", crowns[i]->GetName().c_str()));
            continue;
        }
        auto* shapeMesh = new CObjTriMesh;
        CObjPtCloud shapeBorder;
        CVorlo_Tools tools;
        const int meshed = tools.MeshShape(grid, shapeMesh, &shapeBorder);
        delete grid;
        if (meshed < 0 || esc.Pressed()) {
            delete shapeMesh;
            continue;
        }
        command.AddResult(mesh, shapeMesh, dlg.m_nKeepOldData, "Shaped", false);
        shapeMesh->SetDisplayMode(CQNLObject::kFlatWireframe);
    }
}
