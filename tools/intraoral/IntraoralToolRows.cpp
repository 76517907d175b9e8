// The dispatcher rows of the intraoral and scan-simulation tool dialogs on the stage-1
// selection: "IO Scan Simulation" (33588), "Create IO Curve" (33460), "Adjust Gingiva Pressure"
// (33600) and the framework's "Scan Simulation" (33565). No menu entry sends them; the frame's
// command route does.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "tools/editing/CGingivaPressureDlg.h"
#include "tools/editing/CQNLScanSimDlg.h"
#include "tools/intraoral/CIOCreateCrvDlg.h"
#include "tools/intraoral/CIOScanSimDlg.h"

namespace {

// Opens the tool with no parent on the objects, from its template, and shows it; the tool owns
// itself from then on.
template <class Tool>
void OpenTool(CQNLDoc&, const CQNLRowArgs& args)
{
    auto* tool = new Tool;
    tool->SetObjects(args.Objects(0));
    if (!tool->Create(tool->GetTemplateId())) {
        delete tool;
        return;
    }
    tool->ShowWindow(SW_SHOW);
}

void RegisterIntraoralToolRows(CQNLCommandRows& rows)
{
    const std::vector<int> anyObject = {-1};
    rows.Register(33588, QnlOfferedOn(anyObject, QnlToolRow({"CIOScanSimDlg", {EQnlRowArg::kStage1}, OpenTool<CIOScanSimDlg>})));
    rows.Register(33565, QnlOfferedOn(anyObject, QnlToolRow({"CQNLScanSimDlg", {EQnlRowArg::kStage1}, OpenTool<CQNLScanSimDlg>})));
    rows.Register(33460, QnlOfferedOn(anyObject, QnlToolRow({"CIOCreateCrvDlg", {EQnlRowArg::kStage1}, OpenTool<CIOCreateCrvDlg>})));
    rows.Register(33600, QnlOfferedOn(anyObject, QnlToolRow({"CGingivaPressureDlg", {EQnlRowArg::kStage1},
                                                             OpenTool<CGingivaPressureDlg>})));
}

const CQNLCommandSource kIntraoralToolRows(RegisterIntraoralToolRows);

} // namespace
