#include "app/dispatch/CQNLSelectionDialogs.h"

#include "app/dispatch/CObjectSelectionSinDlg.h"

namespace {

// The built-in dialogs of this folder.
class CBuiltInSelectionDialogs : public CQNLSelectionDialogs {
public:
    void Open(CQNLDoc& doc, std::string prompt, int mode, const std::vector<CQNLObject*>& candidates) override
    {
        CObjectSelectionDlg* dlg = mode == 1 ? new CObjectSelectionSinDlg(&doc) : new CObjectSelectionDlg(&doc);
        dlg->SetPrompt(std::move(prompt));
        dlg->SetSelectionMode(mode);
        dlg->SetCandidateObjects(candidates);
        // A window that cannot be made must not leave the command pending and the tool open.
        if (!dlg->Create())
            dlg->PostNcDestroy();
    }
    void CloseAll(CQNLDoc& doc) override { CObjectSelectionDlg::CloseAll(doc); }
};

CBuiltInSelectionDialogs g_BuiltIn;
CQNLSelectionDialogs* g_pInstalled = nullptr;

} // namespace

CQNLSelectionDialogs& QnlSelectionDialogs()
{
    return g_pInstalled ? *g_pInstalled : g_BuiltIn;
}

void SetQnlSelectionDialogs(CQNLSelectionDialogs* dialogs)
{
    g_pInstalled = dialogs;
}
