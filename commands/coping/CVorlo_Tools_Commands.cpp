// The toolbox's commands Mesh Shape (33358) and Calculate Front Direction (33457).
#include <cmath>

#include "commands/geometry/CQNLToolboxCommand.h"
#include "coping/CVorlo_Tools.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "app/document/CQNLDoc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjLine.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

// Holds two commands that work through the selection object by object and add what they make to
// the document. The first turns shape grids into meshes, each with a hidden border polyline. The
// second marks a section through a mesh's centre and adds a vertical line there. An object of the
// wrong kind does not end the run: the first command reports it as an error, the second passes
// over it.
void CVorlo_Tools::MeshShapes(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // A negative answer means the question was cancelled. It is asked once and holds for the whole
    // selection.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Mesh Shapes");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Meshing", "Meshing...");
    const int timer = m_pMonitor->StartTimer();
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        auto* grid = dynamic_cast<CObjPtCloud*>(object);
        auto* mesh = new CObjTriMesh;
        auto* border = new CObjPtCloud;
        // Only a point list can be a shape grid; anything else fails like a broken grid.
        if (!grid || MeshShape(grid, mesh, border) < 0) {
            // The border is freed here, while the mesh goes to Fail together with the message.
            delete border;
            CQNLToolboxCommand::Fail(mesh, StrFormat("Error meshing object %s", object->GetName().c_str()));
            continue;
        }
        // The fixed 1 keeps the grid, because it is still needed as the source of the border. The
        // user's choice is passed with the second result; applied here, it could take the grid
        // away too early.
        command.AddResult(grid, mesh, 1, "Meshed", false);
        mesh->SetDisplayMode(CQNLObject::kFlatWireframe);
        // Export Shape compares an object's group name with this same text to find the border, so
        // the two have to stay equal.
        command.AddResult(grid, border, keep, "ShapeBorder", false);
        border->SetVisible(0);
    }
    m_pMonitor->LogElapsed(timer, "Meshing");
}

void CVorlo_Tools::CalcFrontDirection(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Calculate Front Direction");
    float n[3] = {1.0f, 1.0f, 0.0f};
    // Scales (1, 1, 0) to unit length, about (0.707, 0.707, 0): a plane normal lying halfway
    // between x and y.
    m_pMath->Normalize(n[0], n[1], n[2]);
    CQNLMeshFunc meshFunc;
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        auto* mesh = dynamic_cast<CObjTriMesh*>(object);
        if (!mesh)
            continue;
        float c[3];
        // The centre serves twice, as the point the section plane goes through and as the middle
        // of the line.
        mesh->GetCenter(c);
        CObjPtCloud section;
        meshFunc.PlaneSectionNearPlane(mesh, c, n, &section, -1.0f, true);
        QnlViewMarkers().AddDebugCloud(&section, 3.0f, 1, 1);
        auto* line = new CObjLine(0);
        // The line runs parallel to z and is 10 units long: a centre at z = 12 gives ends at 7 and
        // 17.
        line->SetStartPoint(c[0], c[1], c[2] - 5.0f);
        line->SetEndPoint(c[0], c[1], c[2] + 5.0f);
        command.AddResult(mesh, line, 1, "FrontDir", false);
    }
    CQNLToolboxCommand::ShowStatus("Ready");
}
