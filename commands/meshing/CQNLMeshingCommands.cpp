// The framework commands of the polyline and polygon meshers: "Mesh Polylines" by strips
// (33321), "Mesh Polygons" (33340) and the best-weight band between two curves (33581), and their
// dispatcher rows.

#include <string>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLRowCall.h"
#include "core/model/CCancelException.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshing/CQNLMWTriangulation.h"
#include "meshing/CQNLMeshPolygon.h"
#include "meshing/CQNLMeshingStructured.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {
constexpr int kFlatShadedWire = 14;
constexpr int kWhite = 0xFFFFFF;

// Adds a meshed result under its source's name in group "Meshed", flat shaded with wireframe.
void AddMeshed(CQNLToolboxCommand& command, CQNLObject* source, CObjTriMesh* mesh)
{
    command.AddResult(source, mesh, 1, "Meshed", false);
    mesh->SetDisplayMode(kFlatShadedWire);
}
} // namespace

void CQNLMeshingStructured::MeshPolylinesCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc || selection.size() < 2)
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Mesh Polylines", 1);
    if (keep < 0)
        return;
    // The sources may move into the undo step; the command works on a copy of the list.
    const std::vector<CQNLObject*> objects = selection;
    std::vector<CObjPtCloud*> lines;
    for (CQNLObject* object : objects)
        if (auto* line = dynamic_cast<CObjPtCloud*>(object))
            lines.push_back(line);
    CQNLToolboxCommand command(*m_pDoc, "Mesh Polylines", "Meshing polylines...");
    auto* mesh = new CObjTriMesh;
    // The strips are closed rings when the first line is flagged as a closed line.
    const int closed = !lines.empty() && (lines[0]->m_DisplayFlags & CObjPtCloud::kFlagLineClosed) ? 1 : 0;
    int result = -1;
    if (lines.size() == objects.size()) {
        if (lines.size() == 2)
            result = MeshBetweenPolylines(lines[0], lines[1], mesh, closed, 0);
        else if (lines.size() == 3)
            result = MeshBetweenThreePolylines(lines[0], lines[1], lines[2], mesh, closed);
    }
    if (result != 0) {
        CQNLToolboxCommand::Fail(mesh, "Meshing polylines failed!");
        return;
    }
    mesh->CalcBoundingBox();
    mesh->BuildEdges();
    mesh->CalcNormals();
    AddMeshed(command, objects[0], mesh);
    mesh->SetColor(kWhite);
    if (keep != 1)
        for (CQNLObject* object : objects)
            command.MoveToUndo(object);
}

void CQNLMeshPolygon::MeshPolygonsCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc || selection.empty())
        return;
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(*m_pDoc, "Mesh Polygons", "Meshing...");
    m_bCheckSelfIntersection = 1;
    for (size_t i = 0; i < objects.size(); ++i) {
        auto* mesh = new CObjTriMesh;
        auto* polygon = dynamic_cast<CObjPtCloud*>(objects[i]);
        if (!polygon || MeshPolygon(polygon, mesh, nullptr) != 0) {
            CQNLToolboxCommand::Fail(mesh, objects.size() == 1 ? std::string("Error meshing cloud")
                                                               : StrFormat("Error meshing cloud %d", static_cast<int>(i)));
            continue;
        }
        AddMeshed(command, polygon, mesh);
    }
}

void CQNLMWTriangulation::MeshPolylinesCommand(CQNLObject* first, CQNLObject* second)
{
    auto* line1 = dynamic_cast<CObjPtCloud*>(first);
    auto* line2 = dynamic_cast<CObjPtCloud*>(second);
    if (!m_pDoc || !first || !second)
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Mesh Polylines", 1);
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Mesh polylines", "Meshing polylines...");
    auto* mesh = new CObjTriMesh;
    int result = -1;
    try {
        if (line1 && line2)
            result = MeshBetweenPolylines(line1, line2, mesh);
    } catch (const CCancelException&) {
        result = -1;
    }
    if (result != 0) {
        CQNLToolboxCommand::Fail(mesh, "Meshing failed!");
        return;
    }
    mesh->UpdateEdges();
    mesh->CalcNormals();
    AddMeshed(command, first, mesh);
    mesh->SetName(first->GetName() + second->GetName());
    if (keep != 1) {
        command.MoveToUndo(second);
        command.MoveToUndo(first);
    }
}

static void RegisterMeshingCommandRows(CQNLCommandRows& rows)
{
    // Mesh Polylines needs two polylines; with fewer nothing runs and the views stay as they are.
    rows.Register(33321, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlDirectRow(QnlRowCall("CQNLMeshingStructured::MeshPolylinesCommand",
                                                              {EQnlRowArg::kStage1},
                                                              &CQNLMeshingStructured::MeshPolylinesCommand),
                                                   true)));
    rows.Register(33340, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLMeshPolygon::MeshPolygonsCommand",
                                         &CQNLMeshPolygon::MeshPolygonsCommand));
    // The best-weight band between the curve of stage 1 and the one asked for in stage 2.
    rows.Register(33581,
                  QnlStagedRow({{"Select 2nd Curve", {CQNLObject::kPtCloud}, 1, EQnlStageExclusion::kStage1}},
                               QnlRowCall("CQNLMWTriangulation::MeshPolylinesCommand",
                                          {EQnlRowArg::kFirstOf1, EQnlRowArg::kFirstOf2},
                                          &CQNLMWTriangulation::MeshPolylinesCommand)));
}

static const CQNLCommandSource kMeshingCommandRows(RegisterMeshingCommandRows);
