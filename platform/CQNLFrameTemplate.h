#pragma once
// Resources of the main window as plain tables: the menu bar, the tool bars, the accelerators
// and the tool tips of the commands. The tables live in resources/; the back end builds its
// menus, bars and shortcuts from them.

#include <string>
#include <vector>

// One menu entry: a command (id and text, an accelerator label after a tab), a separator (id 0,
// no text) or a popup (id 0, a title and entries).
struct CQNLMenuItem {
    CQNLMenuItem() = default;
    CQNLMenuItem(unsigned itemId, std::string itemText, std::vector<CQNLMenuItem> items = {})
        : id(itemId), text(std::move(itemText)), popup(std::move(items))
    {
    }

    unsigned id = 0;
    std::string text;
    std::vector<CQNLMenuItem> popup;

    bool IsSeparator() const { return id == 0 && text.empty(); }
    bool IsPopup() const { return id == 0 && !text.empty(); }
};

// A tool bar: its control id, the string id of its title and its buttons (0 a separator).
struct CQNLToolBarTemplate {
    unsigned controlId = 0;
    unsigned titleStringId = 0;
    std::vector<unsigned> buttons;
};

// A keyboard shortcut of a command: keys as "Ctrl+Shift+E", "F6", "Up", "T".
struct CQNLAccelerator {
    std::string keys;
    unsigned id = 0;
};

// Menu 128: the top-level popups of the menu bar in their order.
const std::vector<CQNLMenuItem>& QnlMainMenu();
// The four tool bars in the order Functions, Viewer, Rendering, Casting.
const std::vector<CQNLToolBarTemplate>& QnlToolBars();
// The accelerator table of the main window.
const std::vector<CQNLAccelerator>& QnlAccelerators();
// The tool tip of a command (its short name), empty when it has none.
std::string QnlCommandTip(unsigned id);
