/*
 * Routes user-interface calls to the installed back end, or to the headless one while the pointer
 * is null.
 */
#include "platform/CQNLUserInterface.h"

#include "platform/headless/CHeadlessUserInterface.h"

namespace {
CQNLUserInterface* g_pUI = nullptr;
}

CQNLUserInterface& QnlUI()
{
    return g_pUI ? *g_pUI : HeadlessUI();
}

void SetQnlUI(CQNLUserInterface* ui)
{
    g_pUI = ui;
}

int AfxMessageBox(const std::string& text, unsigned type)
{
    return QnlUI().MessageBox(text, type);
}
