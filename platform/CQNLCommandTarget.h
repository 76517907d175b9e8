#pragma once
// A receiver of menu, tool-bar and accelerator commands by id, with the update of a command's
// state (enabled, ticked, text) before its item is shown. The main frame offers every command
// first to the active view, then to the other targets in the order they were added, then
// handles its own.

#include <string>

// The state of one menu or tool-bar command as its update handler sets it.
struct CQNLCmdUI {
    unsigned id = 0;
    bool enabled = true;
    int check = 0;            // 0 not ticked, 1 ticked
    bool textChanged = false; // the handler replaced the item text
    std::string text;
    bool visible = true;      // a menu item the handler leaves out (the unused recent files)
    std::string disabledTip;  // why the item is disabled, added to its tool tip and status prompt

    void Enable(bool on = true) { enabled = on; }
    void Show(bool on = true) { visible = on; }
    void SetCheck(int on = 1) { check = on; }
    void SetText(const std::string& newText) { text = newText; textChanged = true; }
};

class CQNLCommandTarget {
public:
    virtual ~CQNLCommandTarget() = default;
    // Runs the command; false when this target does not handle it.
    virtual bool OnCommand(unsigned id) { return false; }
    // Sets the command's state; false when this target does not handle it.
    virtual bool OnUpdateCommand(CQNLCmdUI& cmdUI) { return false; }
};
