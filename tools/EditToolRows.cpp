#include "tools/EditToolRows.h"

#include "app/CQNLCommandRows.h"
#include "app/CQNLDoc.h"
#include "app/CQNLToolEntryPoints.h"
#include "tools/CEdit2DDistanceMeasureDlg.h"
#include "tools/CEditDistanceMeasureDlg.h"
#include "tools/CEditPointInfoDlg.h"
#include "tools/CEditTriInfoDlg.h"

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

static void RegisterEditToolRows(CQNLCommandRows& rows)
{
    RegisterEditToolOpeners();
    // The information tools update the views themselves.
    for (int id : {32928, 33231})
        rows.Register(id, [](CQNLDoc& doc) {
            QnlOpenEditTool(new CEditPointInfoDlg, doc.m_Selection1);
            return false;
        });
    rows.Register(32930, [](CQNLDoc& doc) {
        QnlOpenEditTool(new CEditTriInfoDlg, doc.m_Selection1);
        return false;
    });
}

static const CQNLCommandSource kEditToolRows(RegisterEditToolRows);
