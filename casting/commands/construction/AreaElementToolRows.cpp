// Openers of the area element dialogs that the curve definition opens after their border was
// accepted (objects: the model, the border line) and that Edit Element reopens for a finished
// element (no objects: the dialog finds the model and recreates its border from the record):
// the retention area (kind 8) and the occlusal rest (kind 5).
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/commands/construction/CCastOccRestDlg.h"
#include "casting/commands/construction/CCastRetentionAreaDlg.h"
#include "app/program/CQNLApp.h"
#include "tools/curves/PreplineModes.h"

namespace {

void OpenAreaDialog(CCastConstructionDlg* dlg, int templateId, const CQNLToolRequest& request)
{
    dlg->SetObjects(request.objects);
    dlg->m_pEditedObject = request.edited;
    if (!dlg->Create(templateId))
        delete dlg;
}

} // namespace

static void RegisterAreaElementToolRows(CQNLCommandRows&)
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    tools.Register(EQnlTool::kRetentionArea, [](CQNLDoc&, const CQNLToolRequest& request) {
        OpenAreaDialog(new CCastRetentionAreaDlg, 112, request);
    });
    // The borders the curve definition hands to them must have room for the element.
    QnlSetPreplineLineCheck(3, [](const CObjPtCloud& border, bool) {
        return CCastRetentionAreaDlg::BorderRefusal(border.m_Points, CCastRetentionAreaDlg::StartDiameter(QnlGetApp()),
                                                    CCastRetentionAreaDlg::kStartGap);
    });
    QnlSetPreplineLineCheck(8, [](const CObjPtCloud& border, bool) {
        return CCastOccRestDlg::BorderRefusal(border.m_Points, CCastOccRestDlg::StartThickness(QnlGetApp()));
    });
    tools.Register(EQnlTool::kOcclusalRest, [](CQNLDoc&, const CQNLToolRequest& request) {
        OpenAreaDialog(new CCastOccRestDlg, 498, request);
    });
}

static const CQNLCommandSource kAreaElementToolRows(RegisterAreaElementToolRows);
