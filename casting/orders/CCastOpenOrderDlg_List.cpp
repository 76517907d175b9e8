// The "Open Order" dialog's list: reading the order index, the search mask, filling, sizing
// and sorting the rows.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "casting/archive/CCastIO.h"
#include "casting/orders/CCastOpenOrderDlg.h"
#include "casting/orders/QnlOrderTexts.h"

namespace {
using QnlOrderTexts::LowerTrimmed;

// Day, month and year of a "%d.%d.%d" date; false unless all three numbers were read.
bool ParseDate(const std::string& text, int& day, int& month, int& year)
{
    // Leading zeros don't matter, "5.3.2024" and "05.03.2024" give the same numbers. A half-typed
    // "05.03" yields only two and fails.
    return std::sscanf(text.c_str(), "%d.%d.%d", &day, &month, &year) == 3;
}

// Texts compared without regard to letter case: negative, 0 or positive.
int CompareNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps letters above 127 from reaching tolower as negative values, for which it
        // is undefined.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    // When one text begins with the other, the shorter comes first: "Ann" before "Anna".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The state has no text in the record and would fall to the comment here, so callers handle
// kColState before they call.
const std::string& ColumnText(const OrderRecord& order, int column)
{
    switch (column) {
    case CCastOpenOrderDlg::kColJobId: return order.m_JobId;
    case CCastOpenOrderDlg::kColPatient: return order.m_Patient;
    case CCastOpenOrderDlg::kColDate: return order.m_CreationDate;
    case CCastOpenOrderDlg::kColDentist: return order.m_Dentist;
    case CCastOpenOrderDlg::kColTechnician: return order.m_Technician;
    default: return order.m_Comment;
    }
}
} // namespace

void CCastOpenOrderDlg::LoadOrderList()
{
    CCastIO io;
    const std::string path = io.OrderIndexPath();
    // Without an index path m_Orders stays as it was, which is why DeleteSelectedOrder empties it
    // before reloading.
    if (!path.empty())
        io.ReadOrderIndex(path, m_Orders);
}

// An order must pass every mask field that is filled in; an empty field excludes nothing. The
// result holds positions in m_Orders, not copies, so it is valid only until the orders are loaded
// again.
void CCastOpenOrderDlg::ApplySearchMask()
{
    const std::string jobId = LowerTrimmed(GetDlgItemText(IDC_MASK_JOBID));
    const std::string patient = LowerTrimmed(GetDlgItemText(IDC_MASK_PATIENT));
    const std::string dentist = LowerTrimmed(GetDlgItemText(IDC_MASK_DENTIST));
    const std::string technician = LowerTrimmed(GetDlgItemText(IDC_MASK_TECHNICIAN));
    const std::string comment = LowerTrimmed(GetDlgItemText(IDC_MASK_COMMENT));
    int maskDay = 0, maskMonth = 0, maskYear = 0;
    // The date filters only once all three numbers can be read: "05.03" still shows all dates,
    // while "05.03.2" already asks for the year 2.
    const bool dateMask = ParseDate(GetDlgItemText(IDC_MASK_DATE), maskDay, maskMonth, maskYear);
    const int state = GetCurSel(IDC_MASK_STATE);
    // Both -1 (nothing selected) and 4 ("All states") switch the state filter off.
    const bool stateMask = state >= 0 && state <= 3;

    auto beginsWith = [](const std::string& text, const std::string& mask) { return text.compare(0, mask.size(), mask) == 0; };
    m_Filtered.clear();
    for (size_t i = 0; i < m_Orders.size(); ++i) {
        const OrderRecord& order = m_Orders[i];
        // The Job-ID must match as a whole, unlike the names, which need only begin with the mask:
        // "12" does not find "00012".
        if (!jobId.empty() && LowerTrimmed(order.m_JobId) != jobId)
            continue;
        if (!patient.empty() && !beginsWith(LowerTrimmed(order.m_Patient), patient))
            continue;
        if (!dentist.empty() && !beginsWith(LowerTrimmed(order.m_Dentist), dentist))
            continue;
        if (!technician.empty() && !beginsWith(LowerTrimmed(order.m_Technician), technician))
            continue;
        if (dateMask) {
            int day = 0, month = 0, year = 0;
            if (!ParseDate(LowerTrimmed(order.m_CreationDate), day, month, year) || day != maskDay ||
                month != maskMonth || year != maskYear)
                continue;
        }
        if (stateMask && order.m_nState != state)
            continue;
        // The comment may contain the mask at any place.
        if (!comment.empty() && LowerTrimmed(order.m_Comment).find(comment) == std::string::npos)
            continue;
        m_Filtered.push_back(static_cast<int>(i));
    }
}

// Rebuilds rows, items and archive names together, in the order of m_Filtered. The items point
// into m_Orders, so any change to that vector calls for a new fill.
void CCastOpenOrderDlg::FillOrderList()
{
    SetRedraw(IDC_ORDER_LIST, false);
    ResetContent(IDC_ORDER_LIST);
    // Cleared only after the list is emptied, because its rows carry raw pointers to these items.
    m_Items.clear();
    m_RowNames.clear();
    for (int index : m_Filtered) {
        const OrderRecord& order = m_Orders[index];
        // Appending to the emptied list makes the row number equal to the position its archive
        // name gets in m_RowNames.
        const int row = InsertString(IDC_ORDER_LIST, GetCount(IDC_ORDER_LIST), order.m_JobId);
        for (int column = kColPatient; column < kColumns; ++column)
            SetItemText(IDC_ORDER_LIST, row, column,
                        column == kColState ? GetLBText(IDC_MASK_STATE, order.m_nState) : ColumnText(order, column));
        // Each item is allocated on its own, so the address stored in the row stays valid while
        // m_Items grows.
        m_Items.push_back(std::make_unique<COrderItem>(COrderItem{&order, row}));
        SetItemData(IDC_ORDER_LIST, row, reinterpret_cast<intptr_t>(m_Items.back().get()));
        m_RowNames.push_back(order.m_ArchiveFileName);
    }
    SetRedraw(IDC_ORDER_LIST, true);
    SizeColumns();
}

// Leaves the rows in index order and the focus on the list if it has a row; callers that want a
// sort or another focus restore it afterwards.
void CCastOpenOrderDlg::RefreshOrderList()
{
    ApplySearchMask();
    FillOrderList();
    if (GetCount(IDC_ORDER_LIST) > 0) {
        GotoDlgCtrl(IDC_ORDER_LIST);
        SetCurSel(IDC_ORDER_LIST, 0);
        EnableDlgItem(IDOK, true);
    } else {
        EnableDlgItem(IDOK, false);
    }
}

void CCastOpenOrderDlg::SizeColumns()
{
    const int width = GetListClientWidth(IDC_ORDER_LIST);
    const int each = width / kColumns;
    for (int column = 0; column < kColumns - 1; ++column)
        SetColumnWidth(IDC_ORDER_LIST, column, each);
    // The last column takes up the remainder of the integer division: a width of 500 gives six
    // columns of 71 and a last one of 74.
    SetColumnWidth(IDC_ORDER_LIST, kColumns - 1, width - each * (kColumns - 1));
}

void CCastOpenOrderDlg::SortRows(int sort)
{
    // Undoes the coding of the sort: -3 becomes column 2, descending. A 0 becomes -1 and is turned
    // away, leaving m_nLastSort unchanged.
    const int column = std::abs(sort) - 1;
    if (column < 0 || column >= kColumns)
        return;
    const bool ascending = sort > 0;
    // The comparison gets the item pointers that FillOrderList stored as row data, not row
    // numbers.
    SortItems(IDC_ORDER_LIST, [column, ascending](intptr_t a, intptr_t b) {
        const auto& itemA = *reinterpret_cast<const COrderItem*>(a);
        const auto& itemB = *reinterpret_cast<const COrderItem*>(b);
        return ascending ? CompareOrders(itemA, itemB, column) : CompareOrdersDescending(itemA, itemB, column);
    });
    m_nLastSort = sort;
}

int CCastOpenOrderDlg::CompareOrders(const COrderItem& a, const COrderItem& b, int column)
{
    const OrderRecord& x = *a.order;
    const OrderRecord& y = *b.order;
    if (column == kColState)
        return x.m_nState < y.m_nState ? -1 : x.m_nState > y.m_nState ? 1 : 0;
    if (column == kColDate) {
        int dx = 0, mx = 0, yx = 0, dy = 0, my = 0, yy = 0;
        // Compared as numbers because the day comes first in the text: 12.01.2024 sorts before
        // 05.03.2024, which a text comparison would reverse.
        if (ParseDate(x.m_CreationDate, dx, mx, yx) && ParseDate(y.m_CreationDate, dy, my, yy)) {
            if (yx != yy)
                return yx < yy ? -1 : 1;
            if (mx != my)
                return mx < my ? -1 : 1;
            return dx < dy ? -1 : dx > dy ? 1 : 0;
        }
    }
    return CompareNoCase(ColumnText(x, column), ColumnText(y, column));
}

int CCastOpenOrderDlg::CompareOrdersDescending(const COrderItem& a, const COrderItem& b, int column)
{
    // Negating keeps equal orders at 0, so both directions agree on what counts as equal.
    return -CompareOrders(a, b, column);
}
