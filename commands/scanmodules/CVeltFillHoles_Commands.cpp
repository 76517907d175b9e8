// Command 33152 "Find Holes": the borders of every selected mesh added as red polylines beside
// it, in groups "Boundary %d" numbered from 0 per mesh by ascending hole area.

#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltFillHoles.h"

namespace {

constexpr int kPolylineMode = 5;
constexpr int kRed = 255;

} // namespace

void CVeltFillHoles::FindHoles(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(*m_pDoc, "Find Holes");
    for (CQNLObject* object : objects) {
        if (object->GetType() != CQNLObject::kTriMesh)
            continue;
        auto* mesh = static_cast<CObjTriMesh*>(object);
        if (!mesh->GetEdges())
            mesh->BuildEdges();
        ClearHoles();
        const int count = BuildHoleList(mesh);
        // A closed mesh has no hole to show: the user is told so rather than seeing nothing.
        if (count <= 0)
            CQNLToolboxCommand::Refuse(StrFormat("%s has no holes", mesh->GetName().c_str()));
        for (int j = 0; j < count; ++j) {
            CObjPtCloud* border = holes[static_cast<size_t>(j)].border;
            command.AddResult(mesh, border, 1, StrFormat("Boundary %d", j), false);
            border->SetColorIndex(border->GetId());
            border->SetDisplayMode(kPolylineMode);
            border->SetColor(kRed);
        }
        // The polylines belong to the document now.
        ReleaseHoles();
    }
}
