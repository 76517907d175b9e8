// The bridge tool's commands that check and repair connectors and crowns: Check Intersections
// (33472), the intersection points between objects (33473), Repair Intersections (33527),
// Glue Crown (33468), Add Claw Ring (33502), Close Connector (33512) and the three connector
// repairs Remove Self Intersections (33509), Re-Calc Connector (33514) and Re-Fill Connector
// (33526).
#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/coping/CVorlo_GlueCommand.h"
#include "commands/geometry/SameSurface.h"
#include "commands/geometry/ToolboxSelection.h"
#include "coping/CVorlo_GlueTool.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// A cloud of intersection points as the checks show it: red points of size 3.
void ShowAsIntersectionPoints(CObjPtCloud* cloud)
{
    cloud->SetColor(255);
    cloud->SetPointSize(3.0f);
}

// The meshes of a selection, in order (a copy: results change the document's lists).
std::vector<CObjTriMesh*> MeshesOf(const std::vector<CQNLObject*>& selection)
{
    return toolbox::SelectedOfKind<CObjTriMesh>(selection);
}

} // namespace

void CVorlo_GlueTool::CheckIntersections(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CVorlo_GlueCommand command(*m_pDoc, CVorlo_GlueCommand::kCheckIntersections);
    command.AskKeepOldData();
    command.Begin();
    CQNLMeshFunc meshFunc;
    for (CObjTriMesh* mesh : MeshesOf(selection)) {
        auto* cloud = new CObjPtCloud;
        const int found = meshFunc.FindSelfIntersections(mesh, cloud);
        if (found < 0) {
            // A search that failed has not looked at the whole mesh: its partial points are no
            // answer, so it is reported as a failure and nothing is added.
            command.Fail(cloud, StrFormat("%s: checking for self intersections failed", mesh->GetName().c_str()));
            continue;
        }
        if (found == 0) {
            AfxMessageBox(StrFormat("%s: 0 self intersections", mesh->GetName().c_str()), MB_OK);
            delete cloud;
            continue;
        }
        AfxMessageBox(StrFormat("%s: %d self intersections", mesh->GetName().c_str(), cloud->GetNumPoints()), MB_OK);
        command.AddResult(mesh, cloud);
        ShowAsIntersectionPoints(cloud);
    }
    command.Finish();
}

void CVorlo_GlueTool::FindIntersectionPoints(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = MeshesOf(selection);
    if (!m_pDoc || meshes.size() < 2)
        return;
    CVorlo_GlueCommand command(*m_pDoc, CVorlo_GlueCommand::kIntersectionPoints);
    command.AskKeepOldData();
    command.Begin();
    for (size_t i = 0; i < meshes.size(); ++i)
        for (size_t j = i + 1; j < meshes.size(); ++j) {
            auto* cloud = new CObjPtCloud;
            if (IntersectionPoints(meshes[i], meshes[j], cloud) <= 0) {
                delete cloud;
                continue;
            }
            command.AddResult(meshes[i], cloud);
            ShowAsIntersectionPoints(cloud);
        }
    command.Finish();
}

void CVorlo_GlueTool::RepairMesh(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CVorlo_GlueCommand command(*m_pDoc, CVorlo_GlueCommand::kRepairIntersections);
    if (!command.AskKeepOldData())
        return;
    command.Begin();
    CQNLRepairMesh repair;
    for (CObjTriMesh* mesh : MeshesOf(selection)) {
        auto* result = new CObjTriMesh;
        // A repair that leaves nothing has failed; one that gives the mesh back unchanged had
        // no crossing to repair, which the user is told instead of an undo step with a copy.
        if (repair.RemoveSelfIntersections(mesh, result, 1000) < 0 || result->GetNumTriangles() == 0)
            command.Fail(result, StrFormat("Error repairing the intersections of %s", mesh->GetName().c_str()));
        else if (QnlSameSurface(*mesh, *result))
            command.Fail(result, StrFormat("%s crosses itself nowhere; nothing to repair", mesh->GetName().c_str()));
        else
            command.AddResult(mesh, result);
    }
    command.Finish();
}

void CVorlo_GlueTool::GlueCrown(CObjTriMesh* cement, CObjTriMesh* coping)
{
    if (!coping)
        return;
    CVorlo_GlueCommand::RunOnce(m_pDoc, CVorlo_GlueCommand::kGlueCrown, cement, {cement, coping}, "Glueing crown failed!",
                                [&](CObjTriMesh* result) {
                                    const int timer = m_pMonitor->StartTimer();
                                    // A coping that crosses itself cannot be made.
                                    const int rc = GlueCrownUncrossed(cement, coping, result);
                                    m_pMonitor->LogElapsed(timer, "Glueing");
                                    return rc;
                                });
}

void CVorlo_GlueTool::AddClawRing(CObjTriMesh* connector, CObjTriMesh* element)
{
    if (!m_pDoc || !connector || !element)
        return;
    CVorlo_GlueCommand command(*m_pDoc, CVorlo_GlueCommand::kAddClawRing);
    if (!command.AskKeepOldData())
        return;
    command.Begin();
    auto* result = new CObjTriMesh;
    if (BuildClawRing(connector, element, result) != 0) {
        command.Fail(result, "Adding claw ring failed!");
    } else {
        command.AddResult(connector, result);
        command.RemoveSource(connector);
        m_pDoc->UpdateAllViews(1);
    }
    command.Finish();
}

void CVorlo_GlueTool::CloseConnector(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CVorlo_GlueCommand command(*m_pDoc, CVorlo_GlueCommand::kCloseConnector);
    if (!command.AskKeepOldData())
        return;
    command.Begin();
    for (CObjTriMesh* mesh : MeshesOf(selection)) {
        auto* result = new CObjTriMesh;
        if (CloseConnectorEnds(mesh, result) != 0)
            command.Fail(result, StrFormat("Closing connector %s failed!", mesh->GetName().c_str()));
        else
            command.AddResult(mesh, result);
    }
    command.Finish();
}

void CVorlo_GlueTool::RemoveSelfIntersections(CObjTriMesh* connector)
{
    CVorlo_GlueCommand::RunOnce(m_pDoc, CVorlo_GlueCommand::kRemoveSelfIntersections, connector, {},
                   "Removing self-intersection failed!",
                   [&](CObjTriMesh* result) { return InterpolateCorruptMeridians(connector, 0, result); });
}

void CVorlo_GlueTool::RecalcConnector(CObjTriMesh* connector)
{
    CVorlo_GlueCommand::RunOnce(m_pDoc, CVorlo_GlueCommand::kRecalcConnector, connector, {}, "Recalculating connector failed!",
                   [&](CObjTriMesh* result) {
                       // The connector's vertices are its grid's rings of points.
                       CObjPtCloud grid;
                       grid.m_Points = connector->m_Points;
                       grid.m_nScanId = connector->m_nScanId;
                       return RemeshConnectorEnds(&grid, result);
                   });
}

void CVorlo_GlueTool::RefillConnector(CObjTriMesh* connector)
{
    float area = 7.0f;
    CVorlo_GlueCommand::RunOnce(
        m_pDoc, CVorlo_GlueCommand::kRefillConnector, connector, {}, "Recalculating connector failed!",
        [&](CObjTriMesh* result) { return RefillSelfIntersections(connector, area, result); },
        [&](CVorlo_GlueCommand& command) { return command.AskValue("Area Size:", "mm\xC2\xB2          ", area); },
        connector ? StrFormat("%s crosses itself nowhere; nothing to refill", connector->GetName().c_str()) : "");
}
