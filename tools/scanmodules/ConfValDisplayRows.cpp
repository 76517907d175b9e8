// Dispatcher row of "Analyze Scandata" (33155): the confidence display on the selection. The
// display plots the first selected object, so it opens only when that is a point list.

#include "app/dispatch/CQNLCommandRows.h"
#include "core/model/CQNLObject.h"
#include "tools/scanmodules/CVeltConfValDisplayDlg.h"

namespace {
void OpenConfidenceDisplay(const std::vector<CQNLObject*>& selection)
{
    if (selection.empty() || selection.front()->GetType() != CQNLObject::kPtCloud)
        return;
    auto* dlg = new CVeltConfValDisplayDlg;
    dlg->SetObjects(selection);
    if (!dlg->Create(CVeltConfValDisplayDlg::IDD))
        delete dlg;
}
} // namespace

static void RegisterConfValDisplayRows(CQNLCommandRows& rows)
{
    rows.Register(33155, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlToolRow({"CVeltConfValDisplayDlg", {EQnlRowArg::kStage1},
                                                  [](CQNLDoc&, const CQNLRowArgs& args) {
                                                      OpenConfidenceDisplay(args.Objects(0));
                                                  }})));
}

static const CQNLCommandSource kConfValDisplayRows(RegisterConfValDisplayRows);
