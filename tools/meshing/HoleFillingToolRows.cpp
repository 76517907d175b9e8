// The dispatcher row of the hole list tool "Fill Holes" (33240): it opens on the first mesh of
// the stage-1 selection.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "tools/meshing/FillHoleDlg.h"

namespace {

void OpenFillHoleTool(CQNLDoc&, const CQNLRowArgs& args)
{
    auto* tool = new FillHoleDlg;
    tool->SetObjects(args.Objects(0));
    if (tool->Create(FillHoleDlg::IDD))
        tool->ShowWindow(SW_SHOW);
    else
        delete tool;
}

void RegisterHoleFillingToolRows(CQNLCommandRows& rows)
{
    rows.Register(33240, QnlOfferedOn({CQNLObject::kTriMesh},
                                      QnlToolRow({"FillHoleDlg", {EQnlRowArg::kStage1}, OpenFillHoleTool})));
}

const CQNLCommandSource kHoleFillingToolRows(RegisterHoleFillingToolRows);

} // namespace
