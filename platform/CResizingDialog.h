#pragma once
// A dialog the user may enlarge: chosen controls keep their distance to the right and bottom
// edges or stretch with the window (anchors), a size grip sits in the lower right corner, the
// window never becomes smaller than it was created, and its last size is kept in the profile
// section named by the template id in lower-case hexadecimal ("CX", "CY": outer window size),
// so the next window of the same template opens at that size. The template must carry
// kDialogResizable.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CQNLDialog.h"

class CResizingDialog : public CQNLDialog {
public:
    // Anchor flags: 1 moves right with the right edge, 2 moves down with the bottom edge, 4
    // stretches to the right (before 1), 8 stretches downwards (before 2).
    enum : unsigned { kAnchorRight = 1, kAnchorBottom = 2, kStretchRight = 4, kStretchBottom = 8 };

    explicit CResizingDialog(int templateId, CQNLDialog* parent = nullptr);

    // Appends the control's anchor word (flags << 16 | id); flags 0 add nothing.
    void AddAnchor(uint16_t id, uint16_t flags);
    // The profile section of the saved size: the template id as "%x".
    virtual void GetProfileSection(std::string& section) const;

    // The creation size becomes the minimum; the saved size (both keys non-zero) is restored,
    // kept inside the screen's work area. Returns false: the derived dialog sets the focus.
    bool OnInitDialog() override;
    // Moves and stretches the anchored controls by the change since the last size.
    void OnSize(int cx, int cy) override;
    // Saves the outer size when the window was resized, then clears the size state.
    void OnDestroy() override;

    // State, as the window's messages leave it.
    int m_bSaveSize = 1;
    int m_bGrip = 1;
    int m_nMinWidth = 0;
    int m_nMinHeight = 0;
    int m_nLastWidth = 0;
    int m_nLastHeight = 0;
    int m_bResized = 0;
    std::vector<uint32_t> m_Anchors;
    int m_nTemplateId;
};
