#include "tools/editing/EditToolRows.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "tools/measuring/CEdit2DDistanceMeasureDlg.h"
#include "tools/measuring/CEditDistanceMeasureDlg.h"
#include "tools/measuring/CEditPointInfoDlg.h"
#include "tools/editing/CEditMovePointDlg.h"
#include "tools/editing/CEditTriInfoDlg.h"

CInteractionDlg* QnlOpenEditTool(CInteractionDlg* tool, const std::vector<CQNLObject*>& objects)
{
    tool->SetObjects(objects);
    if (!tool->Create(357)) {
        delete tool;
        return nullptr;
    }
    return tool;
}

void RegisterEditToolOpeners()
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    tools.Register(EQnlTool::kPointDistance3D, [](CQNLDoc&, const CQNLToolRequest& request) {
        QnlOpenEditTool(new CEditDistanceMeasureDlg, request.objects);
    });
    tools.Register(EQnlTool::kPointDistance2D, [](CQNLDoc&, const CQNLToolRequest& request) {
        QnlOpenEditTool(new CEdit2DDistanceMeasureDlg, request.objects);
    });
}

namespace {

// The row of a measuring or information tool: it opens on the stage-1 selection and updates the
// views itself.
template <class Tool>
CQNLCommandRowData EditToolRow(const char* name)
{
    return QnlToolRow({name, {EQnlRowArg::kStage1}, [](CQNLDoc&, const CQNLRowArgs& args) {
                           QnlOpenEditTool(new Tool, args.Objects(0));
                       }});
}

} // namespace

static void RegisterEditToolRows(CQNLCommandRows& rows)
{
    RegisterEditToolOpeners();
    rows.Register(32928, EditToolRow<CEditPointInfoDlg>("CEditPointInfoDlg"));
    rows.Register(33231, EditToolRow<CEditPointInfoDlg>("CEditPointInfoDlg"));
    rows.Register(32930, EditToolRow<CEditTriInfoDlg>("CEditTriInfoDlg"));
    rows.Register(32908, EditToolRow<CEditMovePointDlg>("CEditMovePointDlg"));
}

static const CQNLCommandSource kEditToolRows(RegisterEditToolRows);
