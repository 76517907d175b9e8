// "Mesh Point-Normals" (32886): a cloud and its normals file meshed by the point-cloud meshing
// library into a triangulated cloud, once for every selected cloud; and its dispatcher row.

#include <memory>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshing/CQNLSTLStuff.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriangCloud.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/meshing/CSurfRecDlg.h"

namespace {

// The library cloud of the object's points, with the object's box.
std::unique_ptr<CTesk_PointCloud> TeskCloud(CObjPointCloud& cloud, bool withBox)
{
    auto tesk = std::make_unique<CTesk_PointCloud>(true);
    for (int i = 0; i < cloud.GetNumPoints(); ++i) {
        float x, y, z;
        cloud.GetPoint(i)->GetCoords(x, y, z);
        tesk->AddPoint(x, y, z);
    }
    float b[6];
    if (withBox) {
        cloud.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        tesk->SetBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    } else {
        tesk->UpdateBox();
    }
    return tesk;
}

} // namespace

void CQNLSTLStuff::MeshPointsUsingNormalsCommand(CQNLObject* object)
{
    auto* cloud = dynamic_cast<CObjPointCloud*>(object);
    if (!m_pDoc || !cloud)
        return;
    auto normals = std::make_unique<CObjPointCloud>(0, true);
    if (!ReadNormalsFile(cloud, normals.get()))
        return;
    CSurfRecDlg dlg;
    const float a = cloud->GetAvgPointDistance();
    dlg.m_fFitPlaneRadius = 4.0f * a;
    dlg.m_fCalcDistRadius = 3.0f * a;
    dlg.m_fCubeSize = 1.2f * a;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Meshing");
    std::unique_ptr<CTesk_PointCloud> points = TeskCloud(*cloud, true);
    std::unique_ptr<CTesk_PointCloud> teskNormals = TeskCloud(*normals, false);
    normals.reset();
    CTesk_TriangCloud result(true);
    CTesk_Triangulation().Triangulate(std::move(points), result, dlg.m_fFitPlaneRadius, dlg.m_fCalcDistRadius,
                                      dlg.m_fCubeSize, std::move(teskNormals));
    auto* mesh = new CObjTriangCloud(0, true);
    mesh->AssignFromTesk(result);
    // An empty triangulation is a failure, not a result.
    if (mesh->GetNumTriangles() == 0) {
        CQNLToolboxCommand::Fail(mesh, StrFormat("Error meshing %s", cloud->GetName().c_str()));
        return;
    }
    command.AddResult(cloud, mesh, dlg.m_nKeepOldData, "Meshed", false);
    float box[6];
    result.GetBox(box);
    mesh->SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
}

static void RegisterSTLStuffRows(CQNLCommandRows& rows)
{
    // Each selected cloud is meshed by its own run, with its own file and dialog.
    rows.Register(32886, QnlOfferedOn({CQNLObject::kPointCloud},
                                      QnlDirectRow(QnlRowCall("CQNLSTLStuff::MeshPointsUsingNormalsCommand",
                                                              {EQnlRowArg::kEachOf1},
                                                              &CQNLSTLStuff::MeshPointsUsingNormalsCommand))));
}

static const CQNLCommandSource kSTLStuffRows(RegisterSTLStuffRows);
