#pragma once
// Base of the modeless display windows that list one line per vertex or point: a summary line
// (static 1711) above the list (list box 1712) and a "Close" button. The window owns itself:
// the opener creates it with new, hands it its values and calls Create; closing destroys the
// window and deletes the object.

#include <string>
#include <vector>

#include "platform/CQNLDialog.h"

class CValueListWindow : public CQNLDialog {
public:
    enum {
        IDC_SUMMARY = 1711,
        IDC_LIST = 1712,
    };

    ~CValueListWindow() override;

    bool OnInitDialog() override;
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override { delete this; }

    // The display windows that exist now, oldest first.
    static const std::vector<CValueListWindow*>& OpenWindows();

protected:
    explicit CValueListWindow(int templateId);

    // The summary text and the list's lines, asked for when the window opens.
    virtual std::string Summary() const = 0;
    virtual std::vector<std::string> Lines() const = 0;
};
