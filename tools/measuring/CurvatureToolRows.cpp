// The dispatcher row of the principal curvature tool (32985): it opens on the stage-1
// selection and shows its window.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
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

void RegisterCurvatureToolRows(CQNLCommandRows& rows)
{
    rows.Register(32985, QnlToolRow({"CPrincCurvDlg", {EQnlRowArg::kStage1}, OpenPrincipalCurvature}));
}

const CQNLCommandSource kCurvatureToolRows(RegisterCurvatureToolRows);

} // namespace
