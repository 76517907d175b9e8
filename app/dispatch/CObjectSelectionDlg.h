#pragma once
// The modeless object-selection tool dialog (template 324, any number of objects) through which
// a framework command gets its input objects. The opener gives it a prompt (its caption), a
// selection mode (0 any number, 1 just one, 2 Show: hidden objects listed, 3 Hide) and the
// candidates, then creates it. The user chooses in the list (double click is OK), with "Select
// All", or picks objects in the views (SHIFT and the left button; with CTRL the pick toggles).
// The chosen objects are highlighted in all views while "SelectFrame" is 1. OK stores the
// choice as the document's selection of the current stage; once the window is gone the
// document's pending command runs. Every other end (Cancel, ESC in a view, the close box, the
// tool closed, an OK with nothing chosen) drops the pending command. Either way the tool's hold
// on the views and the document's tool flag are given back first, so the commands' enable
// rules are as before.
//
// The dialog owns itself: create it with new; it deletes itself when its window is gone.

#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "resources/ObjectSelectionIds.h"

class CQNLDoc;
class CQNLObject;

class CObjectSelectionDlg : public CInteractionDlg {
public:
    // The dialog works on doc (the captured document when null).
    explicit CObjectSelectionDlg(CQNLDoc* doc, int templateId = IDD_OBJECT_SELECTION);
    ~CObjectSelectionDlg() override;

    // ---- The opener's side, before Create ---------------------------------------------------
    void SetPrompt(std::string prompt) { m_Prompt = std::move(prompt); }
    void SetSelectionMode(int mode) { m_nSelectionMode = mode; }
    // Keeps the candidates, in the document's order, by id: an object that leaves the document
    // while the dialog is open (Undo stays enabled) drops out of the next refill.
    void SetCandidateObjects(const std::vector<CQNLObject*>& candidates);

    // ---- Handlers ------------------------------------------------------------------------------
    // Placed beside the view, the full rectangle and the collapsed height kept, the filter part
    // hidden, the type filter and the list filled, the prompt as caption.
    bool OnInitDialog() override;
    // Mode 1 with several chosen: "Please select just one object!" and the choice goes (the
    // dialog stays). Otherwise a choice becomes the stage selection and the dialog is
    // confirmed; the window goes in both of those cases.
    void OnOK() override;
    // Highlight cleared, the element leaves the views (tool flag 0), then the pending command
    // runs when confirmed or is dropped when not; the dialog deletes itself.
    void PostNcDestroy() override;
    // A pick of a listed object: without CTRL it becomes the only choice, with CTRL it is
    // toggled; an object that is not listed changes nothing.
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    // OK when something is chosen.
    void OnDoubleClickPick(unsigned flags, int x, int y) override;

    // ---- Steps ---------------------------------------------------------------------------------
    // "Ignore Hidden Objects" by mode; "All Objects" and each category one of the candidates
    // has; the first entry chosen.
    void FillTypeFilter();
    // The candidates without edit lock that pass the hidden check and the type filter; the
    // visible ones become the element's pick list; a lone entry is chosen; the horizontal
    // extent is the widest name + 6 pixels.
    void FillList();
    // The chosen objects highlighted in all views ("SelectFrame" 1).
    void OnSelectionChange();
    void ShowFilter();
    void HideFilter();

    // ---- State ---------------------------------------------------------------------------------
    const std::string& GetPrompt() const { return m_Prompt; }
    int GetSelectionMode() const { return m_nSelectionMode; }
    int GetTypeFilter() const { return m_nTypeFilter; }
    bool IsFilterShown() const { return m_bFilterShown; }
    int GetCollapsedHeight() const { return m_nCollapsedHeight; }
    // The listed objects still in the document, in list order.
    std::vector<CQNLObject*> GetListedObjects() const;
    // The chosen entries' objects, in list order.
    std::vector<CQNLObject*> GetChosenObjects() const;
    // Chooses the listed ones among the objects as the user would in the list (the single
    // dialog: the first of them); returns how many are chosen.
    int ChooseObjects(const std::vector<CQNLObject*>& objects);

    // The most recently opened selection dialog that is still open, or null.
    static CObjectSelectionDlg* GetOpenDialog();
    // Closes every open selection dialog of the document without confirming.
    static void CloseAll(CQNLDoc& doc);

    // Type codes of the type-filter categories 1 to 6 (0 is every object).
    static bool IsOfCategory(int type, int category);

protected:
    // Whether the list holds one entry at most (template 398).
    bool IsSingleList() const;
    // Indices of the chosen entries: the single list's current entry, else the selected ones.
    std::vector<int> ChosenEntries() const;
    // The window keeps left, top and width and takes the collapsed or the full height.
    void ResizeWindow(bool collapse);
    // Leaves the document's pending command as it is (confirmed) or drops it.
    void FinishCommand();

    int m_FullRect[4] = {0, 0, 0, 0};
    int m_nCollapsedHeight = 0;
    bool m_bFilterShown = false;
    bool m_bWindowCollapsed = false;
    int m_nTypeFilter = 0;
    bool m_bConfirmed = false;
    std::vector<int> m_CandidateIds;
    std::string m_Prompt;
    int m_nSelectionMode = 0;
};
