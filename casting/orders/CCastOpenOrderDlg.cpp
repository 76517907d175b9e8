// The "Open Order" dialog's life and handlers: columns and state box, OK and double click,
// mask changes, Clear Fields, header clicks and the Del key.
#include "casting/orders/CCastOpenOrderDlg.h"

#include "casting/archive/CCastIO.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"

namespace {
// String-table titles of the columns, in column order.
constexpr int kColumnTitles[CCastOpenOrderDlg::kColumns] = {4701, 4702, 4703, 4704, 4705, 4706, 4707};
// The mask edits.
constexpr int kMaskEdits[] = {CCastOpenOrderDlg::IDC_MASK_JOBID,     CCastOpenOrderDlg::IDC_MASK_PATIENT,
                              CCastOpenOrderDlg::IDC_MASK_DENTIST,   CCastOpenOrderDlg::IDC_MASK_TECHNICIAN,
                              CCastOpenOrderDlg::IDC_MASK_DATE,      CCastOpenOrderDlg::IDC_MASK_COMMENT};
} // namespace

CCastOpenOrderDlg::CCastOpenOrderDlg(CQNLDialog* parent) : CQNLDialog(493, parent)
{
    // Each handler captures its control id by value, because OnMaskChanged needs it later to give
    // the focus back to the edit that was typed in.
    for (int id : kMaskEdits)
        OnEditChange(id, [this, id] { OnMaskChanged(id); });
    OnSelChange(IDC_MASK_STATE, [this] { OnMaskChanged(IDC_MASK_STATE); });
    OnClicked(IDC_CLEAR_FIELDS, [this] { OnClearFields(); });
    OnHeaderClick(IDC_ORDER_LIST, [this](int column) { OnColumnClick(column); });
    OnDblClk(IDC_ORDER_LIST, [this] { OnListDblClk(); });
}

bool CCastOpenOrderDlg::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    for (int column = 0; column < kColumns; ++column)
        InsertColumn(IDC_ORDER_LIST, column, QnlLoadString(kColumnTitles[column]));
    // The state box: the four states at the position of their number, then "All states".
    for (int state = 0; state < 4; ++state)
        AddString(IDC_MASK_STATE, QnlLoadString(181 + state));
    // Lands at position 4, outside the 0 to 3 that ApplySearchMask filters by, so choosing it lets
    // every state pass.
    AddString(IDC_MASK_STATE, QnlLoadString(4708));
    std::fill(std::begin(m_bSortFlags), std::end(m_bSortFlags), false);
    SizeColumns();
    EnableDlgItem(IDOK, false);
    // The state box must be filled by now: FillOrderList takes the text of the state column from
    // its items.
    LoadOrderList();
    RefreshOrderList();
    return true;
}

// Goes from the list position through the row's item to its insertion number, since sorting moves
// rows but leaves m_RowNames alone. An order filled in at row 0 and sorted to position 2 is still
// found: RowArchive(2) reads item->row 0 and returns m_RowNames[0].
std::string CCastOpenOrderDlg::RowArchive(int listRow) const
{
    if (listRow < 0 || listRow >= GetCount(IDC_ORDER_LIST))
        return std::string();
    const auto* item = reinterpret_cast<const COrderItem*>(GetItemData(IDC_ORDER_LIST, listRow));
    if (!item || item->row < 0 || item->row >= static_cast<int>(m_RowNames.size()))
        return std::string();
    return m_RowNames[item->row];
}

void CCastOpenOrderDlg::OnOK()
{
    const int marked = GetCurSel(IDC_ORDER_LIST);
    if (marked < 0)
        return;
    m_SelectedArchive = RowArchive(marked);
    EndDialog(IDOK);
}

void CCastOpenOrderDlg::OnListDblClk()
{
    OnOK();
}

void CCastOpenOrderDlg::OnMaskChanged(int id)
{
    if (m_bClearing)
        return;
    RefreshOrderList();
    // RefreshOrderList moves the focus to the list when an order passes; without this step the
    // next typed character would miss the edit.
    GotoDlgCtrl(id);
}

void CCastOpenOrderDlg::OnClearFields()
{
    // One refresh for all fields, not one per emptied edit.
    m_bClearing = true;
    for (int id : kMaskEdits)
        SetDlgItemText(id, "");
    // No selection (-1) filters by no state, just as "All states" does.
    SetCurSel(IDC_MASK_STATE, -1);
    m_bClearing = false;
    RefreshOrderList();
}

void CCastOpenOrderDlg::OnColumnClick(int column)
{
    if (column < 0 || column >= kColumns)
        return;
    if (!m_bSortFlags[column]) {
        SortRows(column + 1);
        m_bSortFlags[column] = true;
    } else {
        // The sign carries the direction and the offset of 1 keeps column 0 distinguishable: 1
        // sorts it ascending, -1 descending.
        SortRows(-(column + 1));
        m_bSortFlags[column] = false;
    }
}

bool CCastOpenOrderDlg::PreTranslateKey(unsigned key)
{
    if (key != VK_DELETE)
        return false;
    DeleteSelectedOrder();
    return true;
}

void CCastOpenOrderDlg::DeleteSelectedOrder()
{
    const int marked = GetCurSel(IDC_ORDER_LIST);
    if (marked < 0)
        return;
    if (AfxMessageBox(QnlLoadString(4709), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const std::string archive = RowArchive(marked);
    CCastIO io;
    io.DeleteOrder(archive);
    // The rows' items point into m_Orders, so they must not be read from here until
    // RefreshOrderList has rebuilt them.
    m_Orders.clear();
    m_Filtered.clear();
    LoadOrderList();
    RefreshOrderList();
    // The refill put the rows back in index order. Calling SortRows directly restores the last
    // sort without toggling the column's direction flag.
    if (m_nLastSort != 0)
        SortRows(m_nLastSort);
}
