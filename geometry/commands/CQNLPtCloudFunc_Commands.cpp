// The framework command of the point-cloud toolbox: "Reverse Order".

#include "app/CQNLApp.h"
#include "app/CQNLCommandRows.h"
#include "app/CQNLDoc.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "tools/CKODDlg.h"

void CQNLPtCloudFunc::ReverseOrderCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CKODDlg dlg;
    dlg.m_Caption = "Reverse Order";
    dlg.m_nKeepOldData = (m_pApp && m_pApp->m_nKOD == 1) ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return;
    RunPolylineCommand(m_pDoc, "Reverse Order", selection, [&](CObjPtCloud* polyline) {
        auto* reversed = new CObjPtCloud(*polyline);
        reversed->ReverseOrder();
        m_pDoc->AddObject(polyline, reversed, dlg.m_nKeepOldData);
        reversed->SetGroupName("Reversed");
    });
}

void CQNLPtCloudFunc::RunPolylineCommand(CQNLDoc* doc, std::string stepName,
                                         const std::vector<CQNLObject*>& selection,
                                         const std::function<void(CObjPtCloud*)>& work)
{
    doc->m_Undo.Begin(std::move(stepName));
    QnlUI().BeginWaitCursor();
    // The work may move a source into the undo step, which takes it out of the document's
    // selection lists; the caller's list can be one of them, so the loop runs on a copy.
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects)
        if (auto* polyline = dynamic_cast<CObjPtCloud*>(object))
            work(polyline);
    QnlUI().EndWaitCursor();
}

void RegisterPtCloudFuncCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33322, [](CQNLDoc& doc) {
        CQNLPtCloudFunc func;
        func.m_pDoc = &doc;
        func.ReverseOrderCommand(doc.m_Selection1);
        return true;
    });
}
