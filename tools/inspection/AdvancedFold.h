#pragma once
// The "More >>" / "<< Less" fold of a tool dialog: the dialog is cut off at the top of its
// advanced group box while folded and has its full height when unfolded; position and width
// stay. The button's text follows the state.

class CQNLDialog;

class CQNLAdvancedFold {
public:
    // Records the full window and the folded height (window top to the group box's top); the
    // full height may be cut at another control's top instead (fullEndId, 0 for none).
    void Record(CQNLDialog& dialog, int groupId, int fullEndId = 0);
    // Folds or unfolds the window and sets the button's text.
    void Apply(CQNLDialog& dialog, int buttonId, bool expanded);

    bool IsExpanded() const { return m_bExpanded; }

private:
    // Full height minus folded height: the window decorations, which a back end may only know
    // once the window shows, stay out of the sum.
    int m_nDifference = 0;
    bool m_bExpanded = true;
};
