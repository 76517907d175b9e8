#pragma once
// The display-flags tool (template 412 "Display Flags", command 33353 "Sets display flags"):
// three check boxes switch the drawing flags point numbers (1), closed line (2) and 3-D (4) of
// the chosen objects at once. A box whose flag only some of the objects carry shows the mixed
// state; a click then sets the flag on all of them. The changes are not undoable.

#include "app/view/CInteractionDlg.h"

class CSetDisplayFlagsDlg : public CInteractionDlg {
public:
    CSetDisplayFlagsDlg();

    // Only ShowFlags: the dialog keeps its own place and the views their state.
    bool OnInitDialog() override;
    // Per flag: unchecked when no object has it, checked when all have it, mixed otherwise.
    void ShowFlags();

private:
    void OnFlagClicked(int box, unsigned char bit);
};
