#pragma once
// The main frame: the program's single top-level window as the framework sees it. It owns the
// three views (a left view always shown, a right column of two views shown in the three-view
// layout), keeps the frame's own switches (split layout, labels, modelling-tool mode, workspace
// menu) and is the one door through which tools reach all three views at once: the active
// interaction element, the highlighted objects, the hidden object. It routes the commands of
// menus, tool bars and accelerators: the active view first, then the added command targets
// (document, application), then its own handlers. The window itself (menus, bars, status bar,
// splitters) belongs to the back end behind CQNLFrameHost.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CQNLFrameHost.h"

class CQNLApp;
class CQNLDoc;
class CQNLFrameView;
class CQNLInteractionElement;

class CMainFrame : public CQNLFrameEvents {
public:
    // Creates one view (the frame owns it).
    using ViewFactory = std::function<std::unique_ptr<CQNLFrameView>()>;

    // What Help says when no help file lies beside the program (none is installed with it).
    static constexpr const char* kNoHelpFile =
        "No help file is installed with this program.\n\nREADME.md in the program's source folder "
        "describes a first casting step by step.";

    // Switches, modes and splitters start at 0; the application is captured.
    explicit CMainFrame(CQNLApp* app);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // ---- Creation (CMainFrame.cpp) -------------------------------------------------------
    // Bars, status bar, menus, accelerators and dropped files through the window. 0, or -1
    // when a bar cannot be made (the program's start then fails).
    int OnCreate(CQNLFrameHost* host);
    // The three views of the document: the left view, the right column's two views (hidden),
    // the split layout when the setting "Split" is 1; the left view becomes the active view.
    bool OnCreateClient(CQNLDoc* doc, const ViewFactory& factory);
    // Menu 128 (all popups, "TestFunc" included; start-up removes it).
    static const std::vector<CQNLMenuItem>& LoadBitmapMenu();
    // The frame is the application's main window from construction until destruction.
    CQNLFrameHost* GetHost() const { return m_pHost; }
    // Lets go of the window before it is destroyed (no more events from it).
    void DetachHost();
    CQNLDoc* GetDocument() const { return m_pDoc; }

    // ---- Services to tools and views (CMainFrame.cpp) -------------------------------------
    // Makes the element (or none) the active element of all three views, hidden ones too, and
    // redraws each.
    void SetInteractionElement(CQNLInteractionElement* element);
    // The object id no view draws (-1 none); redraws.
    void SetViewsHiddenObject(int id);
    // The object id whose label no view draws (-1 none); the object stays drawn. Redraws.
    void SetViewsExcludedLabel(int id);
    // Gives every view a copy of the ids to draw highlighted; redraws.
    void SetHighlightedObjects(const std::vector<unsigned>& ids);
    void ClearHighlightedObjects();
    // Three-view layout on and off (CMainFrame_Layout.cpp).
    void SplitViews();
    void UnsplitViews();
    bool IsSplit() const { return m_bSplit != 0; }
    CQNLFrameView* GetLeftView() const { return m_pViews[0].get(); }
    // The right column's views while the layout is split; null otherwise.
    CQNLFrameView* GetRightTopView() const;
    CQNLFrameView* GetRightBottomView() const;
    // The view that last got a click or the focus (the left view at first).
    CQNLFrameView* GetActiveView() const { return m_pViews[m_nActivePane].get(); }
    // Modelling-tool mode: 0 none, 1 drag tool, 2 middle-button picking.
    void SetToolModeMiddlePick() { m_nToolMode = 2; }
    void SetToolModeDrag() { m_nToolMode = 1; }
    void ClearToolMode() { m_nToolMode = 0; }
    int GetToolMode() const { return m_nToolMode; }
    int GetLabelFlag() const { return m_nLabel; }
    // The main window's caption.
    void SetTitle(const std::string& title);
    // Timer 1, 500 ms, once: the offer to load the autosave of a run that did not end normally.
    void StartAutosaveTimer();

    // Command targets asked after the active view, in the order added (not owned).
    void AddCommandTarget(CQNLCommandTarget* target);
    void RemoveCommandTarget(CQNLCommandTarget* target);

    // The order archive's autosave services (until set: the frame's own prompt, no loader).
    // prompt: the question to ask for the autosave file; load: loads it as the current order,
    // false on failure with why saying what could not be read (shown under "Error loading
    // data!").
    std::function<std::string(const std::string& path)> m_AutosavePrompt;
    std::function<bool(const std::string& path, std::string& why)> m_LoadAutosave;
    // Opens one file by its extension (dropped files); false when it was not read.
    std::function<bool(const std::string& path)> m_OpenFile;

    // Whether a tool window is open: while one is, every path that replaces or deletes the
    // document's objects is refused, as the menus grey those commands (Open, Open Order, New
    // Order, the recent files, Clear All, Undo); the frame refuses the paths that pass no menu
    // the same way: a drop shows why it opens nothing, the autosave offer waits for the tool.
    // The tool's objects therefore stay in the document while it holds them.
    bool ToolWindowOpen() const;

    // The autosave question for the file: "Autosave file dectected", ", created on %x, %X" with
    // the file's time when it can be read, ".\n" and "Do you want to load this file?".
    static std::string AutosavePrompt(const std::string& path);
    // "autosave.tmp" in the order folder (the setting "ArchivePath").
    std::string AutosavePath() const;

    // ---- Window events (CQNLFrameEvents) ------------------------------------------------
    // Commands: the active view, the command targets, then the frame's own handlers
    // (CMainFrame_Commands.cpp). A command nobody handles is disabled in the update.
    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(CQNLCmdUI& cmdUI) override;
    void OnFrameTimer(int id) override;
    void OnDropFiles(const std::vector<std::string>& paths) override;
    void OnFrameMove() override;
    void OnPaneActivated(int pane) override;
    void OnFrameSize() override;
    bool OnFrameClose() override;

    // Command ids the frame handles.
    enum : unsigned {
        ID_SPLIT = 33021,
        ID_ARRANGE_SPLITS = 33022,
        ID_LABEL = 32846,
        ID_HIDDEN_LINE = 32978,
        ID_IGNORE_TEXTURES = 33203,
        ID_IGNORE_COLORS = 33702,
        ID_IGNORE_UNDERCUT = 33703,
        ID_VIEW_STATUS_BAR = 59393,
        ID_VIEW_FUNCTIONS_BAR = 33486,
        ID_VIEW_VIEWER_BAR = 33487,
        ID_VIEW_RENDERING_BAR = 33498,
        ID_VIEW_CASTING_BAR = 33653,
        ID_HELP_CONTENTS = 57667,
        ID_HELP_INDEX = 57666,
        ID_HELP_SEARCH = 33478,
        ID_WORKSPACE_MENU = 33646,
    };

private:
    // The frame's own message map (CMainFrame_Commands.cpp).
    bool OnOwnCommand(unsigned id);
    bool OnUpdateOwnCommand(CQNLCmdUI& cmdUI);
    void OnWorkspaceMenu();
    // Toggles one of the application's display bytes; colours and undercut also recompile
    // the meshes' display lists. Then all views with hint 1.
    void ToggleDisplayFlag(unsigned char& flag, bool refreshMeshes);
    // Recompiles the display list of every mesh whose list is compiled, for its display mode.
    void RefreshMeshDisplayLists();
    void ToggleBar(int bar);
    void OpenHelp();
    // Step 6 of SplitViews: equal pane sizes.
    void ArrangeSplits();
    // Calls f for each existing view.
    void ForEachView(const std::function<void(CQNLFrameView&)>& f);
    void UpdateAllViews(int hint);

    CQNLFrameHost* m_pHost = nullptr;
    CQNLDoc* m_pDoc = nullptr;
    int m_nToolMode = 0;
    CQNLApp* m_pApp;
    unsigned char m_bSplit = 0;
    std::unique_ptr<CQNLFrameView> m_pViews[3];
    int m_nActivePane = 0;
    int m_nLabel = 0;
    int m_nAutosaveTimer = 0;
    unsigned char m_bWorkspaceMenu = 0;
    std::vector<CQNLCommandTarget*> m_CommandTargets;
};

// The application's main window (null while none exists).
CMainFrame* QnlMainFrame();
