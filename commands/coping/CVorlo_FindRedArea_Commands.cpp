// Find Reduction Area Front (33386) and Molar (33385): the transition curve of every selected
// shape mesh, searched with the tooth axes of the view and the threshold angles of dialog 420.
#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/coping/CVorlo_CopingSteps.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "coping/CVorlo_FindRedArea.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

void CVorlo_FindRedArea::FindAreaFront(const std::vector<CQNLObject*>& selection) { FindAreaCommand(selection, true); }

void CVorlo_FindRedArea::FindAreaMolar(const std::vector<CQNLObject*>& selection) { FindAreaCommand(selection, false); }

void CVorlo_FindRedArea::FindAreaCommand(const std::vector<CQNLObject*>& selection, bool front)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (meshes.empty())
        return;
    float h = 0, v = 0;
    if (!vorlo_steps::AskAreaAngles(vorlo_steps::ReadToothAxes(m_pView), front, h, v))
        return;
    CQNLToolboxCommand command(*m_pDoc, front ? "Find Area Front" : "Find Area Molar");
    command.BeginStep();
    const vorlo_steps::ToothAxes axes = vorlo_steps::ReadToothAxes(m_pView);
    for (CObjTriMesh* mesh : meshes) {
        auto* curve = new CObjPtCloud;
        if (FindArea(mesh, axes.buccal, axes.occlusal, h, v, front, curve) != 0) {
            CQNLToolboxCommand::Fail(curve, StrFormat("Error finding area in object %s", mesh->GetName().c_str()));
            continue;
        }
        command.AddResult(mesh, curve, 1, "Transition curve", false);
        curve->SetColor(0x800080);
        curve->SetDisplayMode(5);
        curve->SetPointSize(2.0f);
        curve->m_DisplayFlags |= 0x06; // a closed line, drawn in 3-D
    }
}
