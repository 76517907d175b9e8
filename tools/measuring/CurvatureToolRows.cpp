// The dispatcher rows of the principal curvature tool (32985), which opens on the stage-1
// selection, and of the curvature plot of a point cloud (32959), which is constructed for the
// first object of stage 1 when that is an indexed point cloud.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "objects/CObjPointCloud.h"
#include "tools/measuring/CCurvPlotDlg.h"
#include "tools/measuring/CPrincCurvDlg.h"

namespace {

void OpenPrincipalCurvature(CQNLDoc&, const CQNLRowArgs& args)
{
    auto* tool = new CPrincCurvDlg;
    tool->SetObjects(args.Objects(0));
    if (tool->Create(CPrincCurvDlg::IDD))
        tool->ShowWindow(SW_SHOW);
    else
        delete tool;
}

void OpenCurvaturePlot(CQNLDoc&, const CQNLRowArgs& args)
{
    // The tool is made for the first chosen object; further ones are not handed over.
    auto* cloud = dynamic_cast<CObjPointCloud*>(args.Object(0));
    if (!cloud || cloud->GetType() != CQNLObject::kPointCloud)
        return;
    auto* tool = new CCurvPlotDlg(cloud);
    if (tool->Create(CCurvPlotDlg::IDD))
        tool->ShowWindow(SW_SHOW);
    else
        delete tool;
}

void RegisterCurvatureToolRows(CQNLCommandRows& rows)
{
    rows.Register(32985, QnlToolRow({"CPrincCurvDlg", {EQnlRowArg::kStage1}, OpenPrincipalCurvature}));
    rows.Register(32959, QnlOfferedOn({CQNLObject::kPointCloud},
                                      QnlToolRow({"CCurvPlotDlg", {EQnlRowArg::kFirstOf1}, OpenCurvaturePlot})));
}

const CQNLCommandSource kCurvatureToolRows(RegisterCurvatureToolRows);

} // namespace
