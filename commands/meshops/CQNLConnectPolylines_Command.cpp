// The framework command "Connect Polyline" (33536): the mesh of the first stage joined to the
// polyline of the second into a new mesh of group "Connected".

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "core/services/CQNLMonitor.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "meshops/fillhole/CQNLConnectPolylines.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

void CQNLConnectPolylines::ConnectPolylineCommand(CObjTriMesh* mesh, CObjPtCloud* polyline)
{
    if (!m_pDoc || !mesh || !polyline)
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Glue Crown");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Connect Polyline", "Connecting...");
    const int timer = m_pMonitor->StartTimer();
    auto* result = new CObjTriMesh;
    if (ConnectPolyline(mesh, polyline, result) == 0) {
        command.AddResult(mesh, result, keep, "Connected", true);
        if (!keep)
            command.MoveToUndo(polyline);
    } else {
        CQNLToolboxCommand::Fail(result, "");
    }
    m_pMonitor->LogElapsed(timer, "Connecting Polyline");
}

static void RegisterConnectPolylinesCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33536, [](CQNLDoc& doc) {
        const std::vector<CObjTriMesh*> meshes =
            toolbox::AcceptSelection<CObjTriMesh>(doc.m_Selection1, CQNLToolboxCommand::kNoMesh);
        if (meshes.empty())
            return false;
        if (doc.m_nStage == 1) {
            doc.AskNextSelection("Select Polyline", {CQNLObject::kPtCloud}, 33536, 2, 1, &doc.m_Selection1);
            return false;
        }
        const std::vector<CObjPtCloud*> polylines =
            toolbox::AcceptSelection<CObjPtCloud>(doc.m_Selection2, toolbox::kNoPolyline);
        if (polylines.empty())
            return false;
        CQNLConnectPolylines connect;
        connect.m_pDoc = &doc;
        connect.ConnectPolylineCommand(meshes.front(), polylines.front());
        return true;
    });
}

static const CQNLCommandSource kConnectPolylinesCommandRows(RegisterConnectPolylinesCommandRows);
