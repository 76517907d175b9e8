// Openers of the upper base dialog (after its border, or Edit Element kind 7), the retention
// offset dialog (after the border of "Retention Area (Lower Jaw)") and the lower-jaw retention
// area dialog (Edit Element kind 6).
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/commands/common/CCastOKBaseDlg.h"
#include "casting/commands/construction/CCastRetentionAreaLJDlg.h"
#include "casting/commands/construction/CCastRetentionOffsetDlg.h"
#include "core/model/CQNLObject.h"
#include "app/program/CQNLApp.h"
#include "tools/curves/PreplineModes.h"

namespace {

// Creates the dialog on the request's objects; the dialog owns itself from then on.
void Open(CInteractionDlg* dlg, int templateId, const CQNLToolRequest& request)
{
    dlg->SetObjects(request.objects);
    dlg->m_pEditedObject = request.edited;
    if (!dlg->Create(templateId))
        delete dlg;
}

} // namespace

static void RegisterUpperBaseAndLowerJawRows(CQNLCommandRows&)
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    tools.Register(EQnlTool::kUpperBase,
                   [](CQNLDoc&, const CQNLToolRequest& request) { Open(new CCastOKBaseDlg, 496, request); });
    // The borders the curve definition hands to them must have room for the element.
    QnlSetPreplineLineCheck(4, [](const CObjPtCloud& border, bool) {
        return CCastOKBaseDlg::BorderRefusal(border.m_Points, CCastOKBaseDlg::StartThickness(QnlGetApp()));
    });
    QnlSetPreplineLineCheck(9, [](const CObjPtCloud& border, bool) {
        return CCastRetentionAreaLJDlg::BorderRefusal(border.m_Points, CCastRetentionAreaLJDlg::StartHalfX(QnlGetApp()));
    });
    tools.Register(EQnlTool::kRetentionOffset, [](CQNLDoc&, const CQNLToolRequest& request) {
        Open(new CCastRetentionOffsetDlg, 505, request);
    });
    tools.Register(EQnlTool::kRetentionAreaLJ, [](CQNLDoc&, const CQNLToolRequest& request) {
        Open(new CCastRetentionAreaLJDlg, 506, request);
    });
}

static const CQNLCommandSource kUpperBaseAndLowerJawRows(RegisterUpperBaseAndLowerJawRows);
