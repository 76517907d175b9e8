// The tool entry of the model-preparation commands after the insertion direction (33617 to
// 33620, one tool with the command's mode): 0 Block Out, 1 Block Out Manual, 2 Expose
// Undercuts, 3 Finalize Model.

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/preparation/CCastBlockOut.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

static void RegisterBlockOutTool(CQNLCommandRows&)
{
    CQNLToolEntryPoints::Get().Register(EQnlTool::kBlockOut, [](CQNLDoc& doc, const CQNLToolRequest& request) {
        CCastBlockOut blockOut;
        blockOut.m_pDoc = &doc;
        if (request.mode == 0) {
            blockOut.BlockOut();
            return;
        }
        if (request.mode == 1) {
            blockOut.BlockOutManual();
            return;
        }
        if (request.mode == 2) {
            blockOut.ExposeUndercuts();
            return;
        }
        if (request.mode == 3) {
            blockOut.FinalizeModel();
            return;
        }
        const std::string text = StrFormat("%s is not available in this version.", request.command.c_str());
        CQNLMonitor::GetInstance()->LogFormat("%s\n", text.c_str());
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    });
}

static const CQNLCommandSource kBlockOutTool(RegisterBlockOutTool);
