// The framework commands "Prepline" (32906: the preparation line of each selected stump cloud,
// each with its own parameters and undo step) and "Sharp edges" (32971: the sharp-edge tool on
// the first selected cloud).

#include "analysis/tooth/CQNLFeatureDetection.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PrepLineFinder.h"
#include "objects/CObjPointCloud.h"
#include "platform/CQNLUserInterface.h"
#include "tools/detection/CDetectPreplineDlg.h"
#include "tools/detection/CSharpEdgeDetectionDlg.h"

namespace {

// A new cloud with the finder's points and box, added with the stump as its kept source.
CObjPointCloud* AddFound(CQNLToolboxCommand& command, CObjPointCloud* stump, const CTesk_PointCloud& found,
                         const char* group, int colour)
{
    auto* cloud = new CObjPointCloud(0, true);
    for (const CTesk_Point* p : found.GetPoints())
        cloud->AddPoint(p->x, p->y, p->z);
    command.AddResult(stump, cloud, 1, group, false);
    cloud->SetColor(colour);
    float b[6];
    found.GetBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    cloud->SetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    return cloud;
}

} // namespace

void CQNLFeatureDetection::DetectPreplineCommand(CObjPointCloud* stump)
{
    if (!m_pDoc || !stump)
        return;
    stump->GetAvgPointDistance();
    CDetectPreplineDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Detect Prepline");
    CTesk_PointCloud points(true);
    for (const CQNLPoint* p : stump->m_Points)
        points.AddPoint(p->x, p->y, p->z);
    float b[6];
    stump->CalcBoundingBox();
    stump->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    points.SetBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    CTesk_PointCloud cut(true), line(true);
    CTesk_PrepLineFinder finder;
    int tracked = 0;
    if (!finder.FindPrepLine(points, cut, line, dlg.m_fAverageBox, dlg.m_fNeighbourhood, dlg.m_nSections,
                             dlg.m_fSeparation, dlg.m_fApproxBox, dlg.m_fZCut, tracked)) {
        // Nothing changes: the previous undo step stays.
        AfxMessageBox("No closed PL could be found!!!", MB_OK);
        return;
    }
    AddFound(command, stump, cut, "Cut", 255);
    CObjPointCloud* prepline = AddFound(command, stump, line, "Prepline", 0xFFFF);
    prepline->SetDisplayMode(CQNLObject::kPolyline);
}

void CQNLFeatureDetection::SharpEdgesCommand(CObjPointCloud* cloud)
{
    if (!cloud)
        return;
    // The tool deletes itself when it closes.
    auto* tool = new CSharpEdgeDetectionDlg(cloud);
    tool->SetObjects({cloud});
    if (tool->Create(CSharpEdgeDetectionDlg::IDD))
        tool->ShowWindow(SW_SHOW);
    else
        delete tool;
}

static void RegisterFeatureDetectionCommandRows(CQNLCommandRows& rows)
{
    // The modeless sharp-edge tool on the first object.
    rows.Register(32971, QnlOfferedOn({-1}, QnlDirectRow(QnlRowCall("CQNLFeatureDetection::SharpEdgesCommand",
                                                                     {EQnlRowArg::kFirstOf1},
                                                                     &CQNLFeatureDetection::SharpEdgesCommand))));
    // The detection runs once per stump, each with its own parameters and undo step.
    rows.Register(32906, QnlOfferedOn({CQNLObject::kPointCloud},
                                      QnlDirectRow(QnlRowCall("CQNLFeatureDetection::DetectPreplineCommand",
                                                              {EQnlRowArg::kEachOf1},
                                                              &CQNLFeatureDetection::DetectPreplineCommand))));
}

static const CQNLCommandSource kFeatureDetectionCommandRows(RegisterFeatureDetectionCommandRows);
