#pragma once
// The modeless multi-object selection dialog (template 324) through which a framework command
// gets its input objects: the opener gives it a prompt, a selection mode (0 any number, 1 just
// one, 2 Show: hidden objects, 3 Hide: shown objects) and the candidates; OK stores the chosen
// objects as the document's selection of the current stage, and once the dialog is gone the
// document's pending command runs. While it is open it counts as an open tool.
//
// This is the dialog's logic without a window: the list it would show and the choice the user
// makes are plain members that the dialog layer (or a test) drives through ChooseObjects, OnOK
// and OnCancel. The dialog owns itself: create it with new; it deletes itself when closed.

#include <string>
#include <vector>

class CQNLDoc;
class CQNLObject;

class CObjectSelectionDlg {
public:
    explicit CObjectSelectionDlg(CQNLDoc* doc);
    virtual ~CObjectSelectionDlg();
    CObjectSelectionDlg(const CObjectSelectionDlg&) = delete;
    CObjectSelectionDlg& operator=(const CObjectSelectionDlg&) = delete;

    // Opener's side, before Create.
    void SetPrompt(std::string prompt) { m_Prompt = std::move(prompt); }
    void SetSelectionMode(int mode) { m_nSelectionMode = mode; }
    // Keeps a copy of the candidates (by object id, so that an object deleted meanwhile simply
    // drops out).
    void SetCandidateObjects(const std::vector<CQNLObject*>& candidates);
    // Shows the dialog: it becomes an open tool (the document's tool-active flag is 1), lists the
    // candidates without edit lock (hidden ones only where the mode asks for them) and chooses
    // the entry when exactly one is listed.
    void Create();

    // User's side.
    // The listed objects still in the document, in list order.
    std::vector<CQNLObject*> GetListedObjects() const;
    // Replaces the choice by the listed ones among the objects (list order); returns how many
    // are chosen.
    virtual int ChooseObjects(const std::vector<CQNLObject*>& objects);
    std::vector<CQNLObject*> GetChosenObjects() const;
    // OK: in mode 1 with several chosen, "Please select just one object!" and the choice is
    // cleared (the dialog stays open); otherwise a non-empty choice becomes the stage selection,
    // the dialog is confirmed and closes (it also closes with nothing chosen).
    void OnOK();
    // Closes without confirming: nothing runs.
    void OnCancel();

    const std::string& GetPrompt() const { return m_Prompt; }
    int GetSelectionMode() const { return m_nSelectionMode; }
    int GetTemplateId() const { return m_nTemplateId; }

    // The most recently opened dialog that is still open, or null.
    static CObjectSelectionDlg* GetOpenDialog();
    // Closes every open dialog of the document without confirming.
    static void CloseAll(CQNLDoc& doc);

protected:
    // Whether hidden candidates stay out of the list ("Ignore Hidden Objects").
    virtual bool IgnoresHidden() const { return m_nSelectionMode != 2 && m_nSelectionMode != 3; }
    // Closing: the tool ends (tool-active flag 0), a confirmed choice runs the pending command,
    // and the dialog deletes itself.
    void DestroyWindow();
    // The objects of the ids that are still in the document, in order.
    std::vector<CQNLObject*> ObjectsOf(const std::vector<int>& ids) const;

    CQNLDoc* m_pDoc;
    int m_nTemplateId = 324;
    bool m_bConfirmed = false;
    std::vector<int> m_CandidateIds;
    std::string m_Prompt;
    int m_nSelectionMode = 0;
    std::vector<int> m_ListedIds;
    std::vector<int> m_ChosenIds;
    bool m_bOpen = false;
};
