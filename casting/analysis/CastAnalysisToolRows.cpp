// Openers of the occlusion plot and the material thickness, the tools that the document's
// commands 33626 and 33662 open.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/analysis/CAnaMatThicknessDlg.h"
#include "casting/analysis/CCastOcclusionPlotDlg.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Creates the tool's window from the empty template; the tool owns itself from then on.
template <class Tool>
void OpenTool(Tool* tool)
{
    if (!tool->Create(357))
        delete tool;
}

} // namespace

static void RegisterCastAnalysisToolRows(CQNLCommandRows&)
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    tools.Register(EQnlTool::kOcclusionPlot, [](CQNLDoc&, const CQNLToolRequest&) { OpenTool(new CCastOcclusionPlotDlg); });
    tools.Register(EQnlTool::kMaterialThickness, [](CQNLDoc& doc, const CQNLToolRequest&) {
        if (!doc.FindModelObject(true)) {
            AfxMessageBox(CAnaMatThicknessDlg::kNoModel);
            return;
        }
        OpenTool(new CAnaMatThicknessDlg);
    });
}

static const CQNLCommandSource kCastAnalysisToolRows(RegisterCastAnalysisToolRows);
