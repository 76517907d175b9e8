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
#include "platform/StrFormat.h"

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
        // No bridge between the mesh's border and the polyline: the user is told so.
        CQNLToolboxCommand::Fail(result, StrFormat("Connecting %s to %s failed!", polyline->GetName().c_str(),
                                                   mesh->GetName().c_str()));
    }
    m_pMonitor->LogElapsed(timer, "Connecting Polyline");
}

namespace {

// The mesh of stage 1 and the polyline of stage 2, each refused when it is of another kind.
void ConnectChosenPolyline(CQNLDoc& doc, const CQNLRowArgs& args)
{
    const std::vector<CObjTriMesh*> meshes =
        toolbox::AcceptSelection<CObjTriMesh>({args.Object(0)}, CQNLToolboxCommand::kNoMesh);
    if (meshes.empty())
        return;
    const std::vector<CObjPtCloud*> polylines =
        toolbox::AcceptSelection<CObjPtCloud>({args.Object(1)}, toolbox::kNoPolyline);
    if (polylines.empty())
        return;
    CQNLConnectPolylines connect;
    connect.m_pDoc = &doc;
    connect.ConnectPolylineCommand(meshes.front(), polylines.front());
}

} // namespace

static void RegisterConnectPolylinesCommandRows(CQNLCommandRows& rows)
{
    const CQNLStageRequest polyline{"Select Polyline", {CQNLObject::kPtCloud}, 1, EQnlStageExclusion::kStage1};
    rows.Register(33536, QnlOfferedOn({CQNLObject::kTriMesh},
                                      QnlStagedRow({polyline}, {"CQNLConnectPolylines::ConnectPolylineCommand",
                                                                {EQnlRowArg::kFirstOf1, EQnlRowArg::kFirstOf2},
                                                                ConnectChosenPolyline})));
}

static const CQNLCommandSource kConnectPolylinesCommandRows(RegisterConnectPolylinesCommandRows);
