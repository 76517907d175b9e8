#pragma once
// Member objects for a dialog's sliders and tab controls: each is bound to one control id of
// its dialog (Bind, the dialog's data exchange) and reads and writes that control's state
// through the dialog. Unbound objects read as empty and ignore writes.

#include <string>

class CQNLDialog;

class CQNLBoundControl {
public:
    void Bind(CQNLDialog* dialog, int id)
    {
        m_pDialog = dialog;
        m_nId = id;
    }
    int GetDlgCtrlID() const { return m_nId; }
    bool IsBound() const { return m_pDialog != nullptr; }

protected:
    CQNLDialog* m_pDialog = nullptr;
    int m_nId = 0;
};

// A horizontal track bar.
class CSliderCtrl : public CQNLBoundControl {
public:
    // The range, drawn again when redraw is set (the back end shows every change anyway).
    void SetRange(int minimum, int maximum, bool redraw = true);
    void SetPos(int pos);
    int GetPos() const;
};

// A row of tabs; the selected tab is the control's current selection.
class CTabCtrl : public CQNLBoundControl {
public:
    // Inserts a tab at the index (at the end when out of range); its index, -1 unbound.
    int InsertItem(int index, const std::string& text);
    int GetItemCount() const;
    int GetCurSel() const;
    // Selects a tab without a change notice; the previous selection, -1 for a bad index.
    int SetCurSel(int index);
};
