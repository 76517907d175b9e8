#pragma once
// How the document opens the modeless object-selection dialogs: the single-object dialog
// (template 398) for selection mode 1, the multi-object dialog (template 324) for every other
// mode. The dialog owns itself; on a confirmed OK it stores the choice as the document's stage
// selection and, once closed, runs the document's pending command. The default implementation
// opens CObjectSelectionDlg and CObjectSelectionSinDlg.

#include <string>
#include <vector>

class CQNLDoc;
class CQNLObject;

class CQNLSelectionDialogs {
public:
    virtual ~CQNLSelectionDialogs() = default;

    // Creates and shows the dialog for the mode with the prompt as caption and a copy of the
    // candidate list.
    virtual void Open(CQNLDoc& doc, std::string prompt, int mode, const std::vector<CQNLObject*>& candidates) = 0;
    // Closes every open selection dialog of the document without confirming (the document is
    // going away); nothing runs.
    virtual void CloseAll(CQNLDoc& doc) = 0;
};

// The installed implementation (the built-in dialogs unless another was installed).
CQNLSelectionDialogs& QnlSelectionDialogs();
// Installs an implementation (not owned); null goes back to the built-in dialogs.
void SetQnlSelectionDialogs(CQNLSelectionDialogs* dialogs);
