/*
 * Builds the frame's three views, passes tool settings on to them and answers the window's events.
 * OnCreate must come first because it stores the host that OnCreateClient needs for the panes; the
 * views are then registered with the document and removed from it again in the destructor. The
 * services reach hidden views as well, so a view shown later already has the current settings.
 * Dropped files and the autosave offer both ask ToolWindowOpen before they touch the document.
 */
#include "app/frame/CMainFrame.h"

#include <filesystem>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/document/QnlOrderServices.h"
#include "app/view/CQNLFrameView.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

namespace {
CMainFrame* g_pMainFrame = nullptr;
constexpr int kAutosaveTimerId = 1;
const char kCloseToolFirst[] = "Please close the open tool window first: files are not opened while a tool works on "
                               "the objects.";
} // namespace

CMainFrame* QnlMainFrame()
{
    return g_pMainFrame;
}

CMainFrame::CMainFrame(CQNLApp* app) : m_pApp(app)
{
    g_pMainFrame = this;
}

// The views leave the document before their owning pointers destroy them, so the document must
// still exist here. The host is told to send no more events to this object.
CMainFrame::~CMainFrame()
{
    for (auto& view : m_pViews)
        if (view && m_pDoc)
            m_pDoc->RemoveView(view.get());
    if (m_pHost)
        m_pHost->SetEvents(nullptr);
    // Cleared only when it still names this frame, so that a frame created later stays registered.
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

void CMainFrame::DetachHost()
{
    if (m_pHost)
        m_pHost->SetEvents(nullptr);
    // With the pointer null, the later host calls and the destructor skip a window that may be
    // gone.
    m_pHost = nullptr;
}

// ---- Creation -------------------------------------------------------------------------------

const std::vector<CQNLMenuItem>& CMainFrame::LoadBitmapMenu()
{
    return QnlMainMenu();
}

int CMainFrame::OnCreate(CQNLFrameHost* host)
{
    if (!host)
        return -1;
    m_pHost = host;
    // Events are connected before the bars are made. When the bars fail, the host stays stored and
    // the destructor disconnects it.
    m_pHost->SetEvents(this);
    if (!m_pHost->CreateBars(LoadBitmapMenu(), QnlToolBars(), QnlAccelerators()))
        return -1;
    return 0;
}

bool CMainFrame::OnCreateClient(CQNLDoc* doc, const ViewFactory& factory)
{
    if (!m_pHost || !factory)
        return false;
    m_pDoc = doc;
    // The right column's views are made even for the single layout; splitting later finds them
    // ready. A failure returns at once and leaves the panes already made to the destructor.
    for (int pane = kLeftPane; pane <= kRightBottomPane; ++pane) {
        m_pViews[pane] = factory();
        if (!m_pViews[pane] || !m_pHost->CreatePane(pane, m_pViews[pane].get()))
            return false;
        if (m_pDoc)
            m_pDoc->AddView(m_pViews[pane].get());
    }
    m_pHost->ShowRightColumn(false);
    if (m_pApp && m_pApp->m_nSplit == 1)
        SplitViews();
    m_nActivePane = kLeftPane;
    return true;
}

// ---- Services -------------------------------------------------------------------------------

void CMainFrame::ForEachView(const std::function<void(CQNLFrameView&)>& f)
{
    for (auto& view : m_pViews)
        if (view)
            f(*view);
}

void CMainFrame::UpdateAllViews(int hint)
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(hint);
}

// The views change over one after another, so the previous element must stay alive until this
// returns: one view redraws while the next still has the old element.
void CMainFrame::SetInteractionElement(CQNLInteractionElement* element)
{
    ForEachView([element](CQNLFrameView& v) {
        v.SetActiveElement(element);
        v.Redraw();
    });
}

void CMainFrame::SetViewsHiddenObject(int id)
{
    ForEachView([id](CQNLFrameView& v) {
        v.SetHiddenObjectId(id);
        v.Redraw();
    });
}

void CMainFrame::SetViewsExcludedLabel(int id)
{
    ForEachView([id](CQNLFrameView& v) {
        v.SetExcludedLabelId(id);
        v.Redraw();
    });
}

void CMainFrame::SetHighlightedObjects(const std::vector<unsigned>& ids)
{
    ForEachView([&ids](CQNLFrameView& v) {
        v.SetHighlightList(ids);
        v.Redraw();
    });
}

void CMainFrame::ClearHighlightedObjects()
{
    SetHighlightedObjects({});
}

CQNLFrameView* CMainFrame::GetRightTopView() const
{
    return m_bSplit ? m_pViews[kRightTopPane].get() : nullptr;
}

CQNLFrameView* CMainFrame::GetRightBottomView() const
{
    return m_bSplit ? m_pViews[kRightBottomPane].get() : nullptr;
}

void CMainFrame::SetTitle(const std::string& title)
{
    if (m_pHost)
        m_pHost->SetTitle(title);
}

void CMainFrame::AddCommandTarget(CQNLCommandTarget* target)
{
    // A target added twice is asked twice, and one RemoveCommandTarget call takes out both
    // entries.
    if (target)
        m_CommandTargets.push_back(target);
}

void CMainFrame::RemoveCommandTarget(CQNLCommandTarget* target)
{
    std::erase(m_CommandTargets, target);
}

// ---- Autosave offer -------------------------------------------------------------------------

void CMainFrame::StartAutosaveTimer()
{
    if (!m_pHost)
        return;
    m_pHost->StartTimer(kAutosaveTimerId, 500);
    m_nAutosaveTimer = kAutosaveTimerId;
}

std::string CMainFrame::AutosavePath() const
{
    // Without an application the folder is empty and the path is plain "autosave.tmp", relative to
    // the current directory.
    const std::string folder = m_pApp ? m_pApp->m_ArchivePath : std::string();
    return (std::filesystem::path(folder) / "autosave.tmp").string();
}

std::string CMainFrame::AutosavePrompt(const std::string& path)
{
    return QnlAutosavePrompt(path);
}

bool CMainFrame::ToolWindowOpen() const
{
    // Without a document no tool counts as open.
    return m_pDoc && !m_pDoc->OnUpdateWhenNoTool();
}

void CMainFrame::OnFrameTimer(int id)
{
    // Every timer of the frame is the one-shot autosave offer; loading the autosave replaces
    // the document, so while a tool window is open the timer runs on and the offer waits.
    if (ToolWindowOpen())
        return;
    // Stopped before the question is asked: a timer still running could fire while the message box
    // is open and ask again.
    if (m_pHost)
        m_pHost->KillTimer(id);
    const std::string path = AutosavePath();
    const std::string prompt = m_AutosavePrompt ? m_AutosavePrompt(path) : AutosavePrompt(path);
    if (AfxMessageBox(prompt, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        std::string why;
        // A missing loader counts as a failed load. The reason, when there is one, goes on a line
        // below string 223, and the file is not deleted here.
        if (!m_LoadAutosave || !m_LoadAutosave(path, why))
            AfxMessageBox(why.empty() ? QnlLoadString(223) : QnlLoadString(223) + "\n" + why);
    } else {
        std::error_code ignored;
        // Answering No discards the autosave for good. The error code form keeps a file that is
        // missing or in use from throwing.
        std::filesystem::remove(path, ignored);
    }
}

// ---- Window events ----------------------------------------------------------------------------

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths)
{
    // A dropped file is opened as File > Open and Import open it, which are greyed while a tool
    // window is open: a workspace would replace the objects the tool holds.
    if (ToolWindowOpen()) {
        AfxMessageBox(kCloseToolFirst, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Every file is tried, in the order given; the results are not examined. Paths are taken
    // whole: a path cut to a length limit would name another file.
    for (const std::string& path : paths)
        if (m_OpenFile)
            m_OpenFile(path);
    UpdateAllViews(0);
}

void CMainFrame::OnFrameMove()
{
    if (CQNLFrameView* view = GetActiveView())
        view->OnFrameMoved();
}

void CMainFrame::OnPaneActivated(int pane)
{
    // GetActiveView indexes m_pViews without a check, so a pane number out of range or without a
    // view must not be stored.
    if (pane >= kLeftPane && pane <= kRightBottomPane && m_pViews[pane])
        m_nActivePane = pane;
}

void CMainFrame::OnFrameSize()
{
    if (m_bSplit)
        ArrangeSplits();
}

bool CMainFrame::OnFrameClose()
{
    // An order with unsaved changes is offered for saving first; Cancel keeps the window.
    if (m_pDoc && !m_pDoc->AskSaveOrder())
        return false;
    // Written once the user has let the close go ahead, while the host can still report its bars.
    if (m_pHost)
        QnlProfile().WriteProfileString("Toolbars", "State", m_pHost->SaveBarState());
    return true;
}
