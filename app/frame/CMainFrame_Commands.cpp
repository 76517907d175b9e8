// The main frame's command routing and its own commands.
#include "app/frame/CMainFrame.h"

#include <filesystem>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLFrameView.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {
constexpr unsigned ID_APP_EXIT = 57665;

// The bar a toggle command switches, or -1.
int BarOfCommand(unsigned id)
{
    // No bar is -1 rather than 0, and both callers test for bar >= 0, so a bar numbered 0 is still
    // recognised.
    switch (id) {
    case CMainFrame::ID_VIEW_FUNCTIONS_BAR: return kFunctionsBar;
    case CMainFrame::ID_VIEW_VIEWER_BAR: return kViewerBar;
    case CMainFrame::ID_VIEW_RENDERING_BAR: return kRenderingBar;
    case CMainFrame::ID_VIEW_CASTING_BAR: return kCastingBar;
    case CMainFrame::ID_VIEW_STATUS_BAR: return kStatusBar;
    default: return -1;
    }
}
} // namespace

// The first handler that returns true ends the search, so a view or an added target can take over
// a command the frame also handles.
bool CMainFrame::OnCommand(unsigned id)
{
    if (CQNLFrameView* view = GetActiveView())
        if (view->OnCommand(id))
            return true;
    // A target may remove itself while it runs: walk a copy.
    const std::vector<CQNLCommandTarget*> targets = m_CommandTargets;
    // The copy also holds a target that another one removes during this loop, so a removed target
    // must stay alive until the command is finished. A target added meanwhile is first asked at
    // the next command.
    for (CQNLCommandTarget* target : targets)
        if (target->OnCommand(id))
            return true;
    return OnOwnCommand(id);
}

// Asks in the same order as OnCommand, so the state shown comes from whoever would run the
// command. This loop walks the list itself: a target must not add or remove targets while it
// answers an update.
bool CMainFrame::OnUpdateCommand(CQNLCmdUI& cmdUI)
{
    if (CQNLFrameView* view = GetActiveView())
        if (view->OnUpdateCommand(cmdUI))
            return true;
    for (CQNLCommandTarget* target : m_CommandTargets)
        if (target->OnUpdateCommand(cmdUI))
            return true;
    if (OnUpdateOwnCommand(cmdUI))
        return true;
    // A command without a handler in this program cannot be chosen.
    cmdUI.enabled = false;
    return false;
}

// A known command counts as handled even when the application or host is missing and nothing
// happens; false is kept for ids the frame does not know.
bool CMainFrame::OnOwnCommand(unsigned id)
{
    if (const int bar = BarOfCommand(id); bar >= 0) {
        ToggleBar(bar);
        return true;
    }
    switch (id) {
    case ID_SPLIT:
        if (m_bSplit == 0)
            SplitViews();
        else
            UnsplitViews();
        return true;
    case ID_ARRANGE_SPLITS:
        if (m_bSplit)
            ArrangeSplits();
        return true;
    case ID_LABEL:
        m_nLabel = m_nLabel ? 0 : 1;
        // The label switch is copied into each view, hidden ones included, so each must be given
        // the new value before its redraw.
        ForEachView([this](CQNLFrameView& v) {
            v.SetLabelsOn(m_nLabel);
            v.Redraw();
        });
        return true;
    case ID_HIDDEN_LINE:
        // Any value but 1 counts as off, as in the menu check: 2 becomes 1, then 0.
        if (m_pApp)
            m_pApp->m_nHiddenLine = m_pApp->m_nHiddenLine == 1 ? 0 : 1;
        UpdateAllViews(1);
        return true;
    case ID_IGNORE_TEXTURES:
        // Texture changes leave the compiled display lists alone, whereas colours and undercut
        // pass true to have them rebuilt.
        if (m_pApp)
            ToggleDisplayFlag(m_pApp->m_bIgnoreTextures, false);
        return true;
    case ID_IGNORE_COLORS:
        if (m_pApp)
            ToggleDisplayFlag(m_pApp->m_bIgnoreColors, true);
        return true;
    case ID_IGNORE_UNDERCUT:
        if (m_pApp)
            ToggleDisplayFlag(m_pApp->m_bIgnoreUndercut, true);
        return true;
    case ID_HELP_CONTENTS:
    case ID_HELP_INDEX:
    case ID_HELP_SEARCH:
        OpenHelp();
        return true;
    case ID_WORKSPACE_MENU:
        OnWorkspaceMenu();
        return true;
    case ID_APP_EXIT:
        if (m_pHost)
            m_pHost->Close();
        return true;
    default:
        return false;
    }
}

// Each command of OnOwnCommand needs a case here as well. One left out would fall to the default,
// and OnUpdateCommand would grey it although it has a handler.
bool CMainFrame::OnUpdateOwnCommand(CQNLCmdUI& cmdUI)
{
    if (const int bar = BarOfCommand(cmdUI.id); bar >= 0) {
        // The check mark follows the host's actual bar state, so there is no copy here that could
        // fall out of step.
        cmdUI.SetCheck(m_pHost && m_pHost->IsBarVisible(bar) ? 1 : 0);
        return true;
    }
    switch (cmdUI.id) {
    case ID_SPLIT:
        cmdUI.SetCheck(m_bSplit ? 1 : 0);
        return true;
    case ID_ARRANGE_SPLITS:
        cmdUI.Enable(m_bSplit != 0);
        return true;
    case ID_LABEL:
        cmdUI.SetCheck(m_nLabel);
        return true;
    case ID_HIDDEN_LINE:
        cmdUI.SetCheck(m_pApp && m_pApp->m_nHiddenLine == 1 ? 1 : 0);
        return true;
    case ID_IGNORE_TEXTURES:
        cmdUI.SetCheck(m_pApp && m_pApp->m_bIgnoreTextures == 1 ? 1 : 0);
        return true;
    case ID_IGNORE_COLORS:
        cmdUI.SetCheck(m_pApp && m_pApp->m_bIgnoreColors == 1 ? 1 : 0);
        return true;
    case ID_IGNORE_UNDERCUT:
        cmdUI.SetCheck(m_pApp && m_pApp->m_bIgnoreUndercut == 1 ? 1 : 0);
        return true;
    case ID_HELP_CONTENTS:
    case ID_HELP_INDEX:
    case ID_HELP_SEARCH:
    case ID_WORKSPACE_MENU:
    case ID_APP_EXIT:
        // These commands return true without touching cmdUI, which keeps OnUpdateCommand from
        // disabling them.
        return true;
    default:
        return false;
    }
}

void CMainFrame::ToggleBar(int bar)
{
    if (m_pHost)
        m_pHost->ShowBar(bar, !m_pHost->IsBarVisible(bar));
}

void CMainFrame::ToggleDisplayFlag(unsigned char& flag, bool refreshMeshes)
{
    // The flag belongs to the application and is changed through the reference. It flips before
    // the lists are rebuilt and the views updated, so that both come after the new value is in
    // place.
    flag = flag == 1 ? 0 : 1;
    if (refreshMeshes)
        RefreshMeshDisplayLists();
    UpdateAllViews(1);
}

void CMainFrame::RefreshMeshDisplayLists()
{
    // Compiling needs a current drawing context, which the left view supplies, so nothing is done
    // before that view exists.
    if (!m_pDoc || !m_pViews[kLeftPane])
        return;
    // Display lists are shared by the three views' contexts: one current context serves all.
    m_pViews[kLeftPane]->MakeCurrent();
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext()) {
        // The type test is what makes the static_cast below valid.
        if (o->GetType() != CQNLObject::kTriMesh)
            continue;
        auto* mesh = static_cast<CObjTriMesh*>(o);
        // A mesh without a compiled list has nothing outdated to replace and is passed over. The
        // others keep their own display mode.
        if (mesh->IsDisplayListValid())
            mesh->CompileDisplayList(mesh->GetDisplayMode());
    }
}

void CMainFrame::OnWorkspaceMenu()
{
    // The entries go in once per frame; a second insertion would list them twice.
    if (m_bWorkspaceMenu || !m_pHost)
        return;
    // From position 6 of the File menu: Open Workspace, Save Workspace, Add Workspace, separator.
    m_pHost->InsertMenuItems(0, 6, {{32809, "Open Workspace"}, {32810, "Save Workspace"},
                                    {33181, "Add Workspace"}, {}});
    // Set after the insertion. The four new entries move the one that stood at position 6 to
    // position 10.
    m_bWorkspaceMenu = 1;
}

void CMainFrame::OpenHelp()
{
    // The help file chosen at start-up, shown by the desktop's viewer when one was put beside
    // the program; none is installed with it, and the user is told so plainly.
    if (!m_pApp || !m_pHost)
        return;
    const std::string& path = m_pApp->m_HelpFilePath;
    std::error_code error;
    // The error code form returns false instead of throwing, so an unreadable path, a missing file
    // and a folder all lead to the same message.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        AfxMessageBox(kNoHelpFile, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The file exists but the desktop could not show it, so this message names the path instead of
    // saying that no help is installed.
    if (!m_pHost->OpenDocumentFile(path))
        AfxMessageBox(StrFormat("The help file %s could not be opened.", path.c_str()), MB_OK | MB_ICONINFORMATION);
}
