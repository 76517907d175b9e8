#pragma once
// The text window of Align Parts Evaluation (template 198, the output window's layout: one
// read-only rich edit 1124 that grows with the window; its size is kept in profile section
// "c6"). Modeless; it owns itself. While it is open the view draws the annotation labels of
// the shown parts; closing it clears them and gives every object the visibility the command
// found before it showed the parts (objects added since, the part displays, are hidden).

#include <string>
#include <utility>
#include <vector>

#include "core/model/CQNLBase.h"
#include "platform/CResizingDialog.h"

class CQNLAlignPartsEvalDlg : public CResizingDialog, public CQNLBase {
public:
    enum { IDD = 198, IDC_TEXT = 1124 };

    explicit CQNLAlignPartsEvalDlg(CQNLDialog* parent = nullptr);
    ~CQNLAlignPartsEvalDlg() override;
    // The evaluation windows that exist now, oldest first.
    static const std::vector<CQNLAlignPartsEvalDlg*>& OpenWindows();

    // Saved size, labels on, right edge on the main window's right edge and bottom on the
    // view's bottom, title "Align Parts Evaluation".
    bool OnInitDialog() override;
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override;

    // Appends the text to the text shown so far and scrolls to its end.
    void AppendText(const std::string& text);
    const std::string& GetText() const { return m_Text; }

    // Object id and visibility as the command found them.
    std::vector<std::pair<int, int>> m_Visibility;

private:
    std::string m_Text;
};
