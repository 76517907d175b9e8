#pragma once
// The modal "Open Order" dialog: the orders of the order index ("Index.tlb" of the order
// folder) in a list with seven columns, filtered by a search mask (Job-ID, patient, dentist,
// technician, creation date, comment, processing state), sorted by a click on a column header
// (ascending first, then alternating), and deleted with the Del key. OK or a double click ends
// it with the chosen order's archive file name.

#include <memory>
#include <string>
#include <vector>

#include "app/document/OrderRecord.h"
#include "platform/CQNLDialog.h"

class CCastOpenOrderDlg : public CQNLDialog {
public:
    // Control ids of template 493.
    enum : int {
        IDC_ORDER_LIST = 1002,
        IDC_MASK_JOBID = 1637,
        IDC_MASK_PATIENT = 1274,
        IDC_MASK_DENTIST = 1023,
        IDC_MASK_TECHNICIAN = 1022,
        IDC_MASK_DATE = 1021,
        IDC_MASK_COMMENT = 1024,
        IDC_MASK_STATE = 1373,
        IDC_CLEAR_FIELDS = 1639,
    };
    // Columns of the list.
    enum : int { kColJobId, kColPatient, kColDate, kColDentist, kColTechnician, kColState, kColComment, kColumns };

    // One row of the list: the order it shows and the row number it was inserted at. The
    // archive file name is looked up by that number, which stays with the row when sorted.
    struct COrderItem {
        const OrderRecord* order = nullptr;
        int row = 0;
    };

    explicit CCastOpenOrderDlg(CQNLDialog* parent = nullptr);

    // Columns, the state box's items, OK disabled; then the index is read and shown.
    bool OnInitDialog() override;
    // OK and a double click: the marked row's archive file name, then the dialog ends with
    // IDOK; nothing happens without a marked row.
    void OnOK() override;
    void OnListDblClk();
    // Any mask edit or the state box changed: the list is filtered anew (in index order) and
    // the focus goes back to that control.
    void OnMaskChanged(int id);
    // Empties the mask and shows every order.
    void OnClearFields();
    // A header click: sorts by that column, ascending when its direction flag is off, then
    // descending; the flag toggles.
    void OnColumnClick(int column);
    // Del anywhere in the dialog deletes the marked order (after asking) and is taken.
    bool PreTranslateKey(unsigned key) override;

    // Row order of column: negative when a comes first. Texts ignore letter case, the state
    // compares as a number, dates "%d.%d.%d" compare by year, month, day (as texts when
    // either does not parse).
    static int CompareOrders(const COrderItem& a, const COrderItem& b, int column);
    static int CompareOrdersDescending(const COrderItem& a, const COrderItem& b, int column);

    // The chosen archive file name (after IDOK).
    const std::string& GetSelectedArchive() const { return m_SelectedArchive; }
    // The last sort: 0 none, column + 1 ascending, -(column + 1) descending.
    int GetLastSort() const { return m_nLastSort; }

private:
    // Reads the order index into m_Orders (empty when it cannot be read).
    void LoadOrderList();
    // Positions of the orders that pass the search mask, in index order.
    void ApplySearchMask();
    // One row per filtered order, then SizeColumns.
    void FillOrderList();
    // Filter, fill, and mark the first row (OK enabled) or disable OK when there is none.
    void RefreshOrderList();
    // The list's width shared among the columns; the last takes the rest.
    void SizeColumns();
    // Deletes the marked row's order (archive and index record) after asking.
    void DeleteSelectedOrder();
    // Sorts the rows by column + 1 (ascending) or -(column + 1) (descending).
    void SortRows(int sort);
    // The archive file name of a list row; empty when the row has none.
    std::string RowArchive(int listRow) const;

    std::vector<OrderRecord> m_Orders;
    std::vector<int> m_Filtered;
    std::vector<std::unique_ptr<COrderItem>> m_Items;
    std::vector<std::string> m_RowNames;
    bool m_bSortFlags[kColumns] = {};
    int m_nLastSort = 0;
    bool m_bClearing = false;
    std::string m_SelectedArchive;
};
