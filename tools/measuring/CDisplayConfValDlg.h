#pragma once
// Modeless value display 367: one value per point or vertex of the objects it was opened on,
// listed under a summary of their range. The opener sets the window title and the
// hide-other-objects flag before Create; with the flag set, the document's other visible
// objects are hidden while the window is open and shown again when it closes.

#include <string>
#include <vector>

#include "tools/measuring/CValueListWindow.h"

class CQNLDoc;
class CQNLObject;

class CDisplayConfValDlg : public CValueListWindow {
public:
    enum { IDD = 367 };

    CDisplayConfValDlg(CQNLDoc* doc, const std::vector<CQNLObject*>& selection)
        : CValueListWindow(IDD), m_pDisplayDoc(doc), m_Selection(selection)
    {
    }

    void SetValues(const std::vector<float>& values) { m_Values = values; }
    const std::vector<float>& GetValues() const { return m_Values; }

    std::string m_Title;
    int m_nHideOthers = 0;

    bool OnInitDialog() override;
    void OnDestroy() override;

protected:
    std::string Summary() const override;
    std::vector<std::string> Lines() const override;

private:
    CQNLDoc* m_pDisplayDoc;
    std::vector<CQNLObject*> m_Selection;
    std::vector<float> m_Values;
    // Ids of the objects this window hid.
    std::vector<int> m_HiddenIds;
};
