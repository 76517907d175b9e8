// Report lists of the dialog layer: columns with titles and widths, a text per cell, and
// sorting the rows by their item data.
#include <algorithm>
#include <numeric>

#include "platform/CQNLDialog.h"

namespace {
bool IsReportList(const CQNLControlState* c)
{
    return c && c->tmpl.kind == CQNLControlKind::kReportList;
}
} // namespace

int CQNLDialog::InsertColumn(int id, int column, const std::string& title, int width)
{
    CQNLControlState* c = MutableControl(id);
    if (!IsReportList(c))
        return -1;
    const int count = static_cast<int>(c->columns.size());
    if (column < 0 || column > count)
        column = count;
    c->columns.insert(c->columns.begin() + column, title);
    c->columnWidths.insert(c->columnWidths.begin() + column, std::max(width, 0));
    // The rows' texts move with their columns; column 0 lives in items.
    for (size_t row = 0; row < c->items.size(); ++row) {
        std::vector<std::string>& cells = c->subItems[row];
        if (column == 0) {
            cells.insert(cells.begin(), c->items[row]);
            c->items[row].clear();
        } else if (column - 1 < static_cast<int>(cells.size())) {
            cells.insert(cells.begin() + (column - 1), std::string());
        }
    }
    Changed(id, kChangedColumns | kChangedItems);
    return column;
}

int CQNLDialog::GetColumnCount(int id) const
{
    const CQNLControlState* c = FindControl(id);
    return IsReportList(c) ? static_cast<int>(c->columns.size()) : 0;
}

void CQNLDialog::SetColumnWidth(int id, int column, int width)
{
    CQNLControlState* c = MutableControl(id);
    if (!IsReportList(c) || column < 0 || column >= static_cast<int>(c->columns.size()))
        return;
    c->columnWidths[column] = std::max(width, 0);
    Changed(id, kChangedColumns);
}

int CQNLDialog::GetColumnWidth(int id, int column) const
{
    const CQNLControlState* c = FindControl(id);
    if (!IsReportList(c) || column < 0 || column >= static_cast<int>(c->columns.size()))
        return 0;
    return c->columnWidths[column];
}

int CQNLDialog::GetListClientWidth(int id) const
{
    // The frame takes two units on each side.
    const CQNLControlState* c = FindControl(id);
    return IsReportList(c) ? std::max(c->tmpl.cx - 4, 0) : 0;
}

bool CQNLDialog::SetItemText(int id, int row, int column, const std::string& text)
{
    CQNLControlState* c = MutableControl(id);
    if (!IsReportList(c) || row < 0 || row >= static_cast<int>(c->items.size()) || column < 0 ||
        column >= std::max<int>(static_cast<int>(c->columns.size()), 1))
        return false;
    if (column == 0) {
        c->items[row] = text;
    } else {
        std::vector<std::string>& cells = c->subItems[row];
        if (static_cast<int>(cells.size()) < column)
            cells.resize(column);
        cells[column - 1] = text;
    }
    Changed(id, kChangedItems | kChangedSelection);
    return true;
}

std::string CQNLDialog::GetItemText(int id, int row, int column) const
{
    const CQNLControlState* c = FindControl(id);
    if (!IsReportList(c) || row < 0 || row >= static_cast<int>(c->items.size()) || column < 0)
        return std::string();
    if (column == 0)
        return c->items[row];
    const std::vector<std::string>& cells = c->subItems[row];
    return column - 1 < static_cast<int>(cells.size()) ? cells[column - 1] : std::string();
}

void CQNLDialog::SortItems(int id, const std::function<int(intptr_t, intptr_t)>& compare)
{
    CQNLControlState* c = MutableControl(id);
    if (!IsReportList(c) || !compare)
        return;
    std::vector<size_t> order(c->items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(c->itemData[a], c->itemData[b]) < 0; });
    auto permute = [&order](auto& values) {
        auto old = values;
        for (size_t i = 0; i < order.size(); ++i)
            values[i] = old[order[i]];
    };
    permute(c->items);
    permute(c->itemData);
    permute(c->subItems);
    std::vector<bool> selected(c->selected.size());
    int curSel = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        selected[i] = c->selected[order[i]];
        if (static_cast<int>(order[i]) == c->curSel)
            curSel = static_cast<int>(i);
    }
    c->selected = std::move(selected);
    c->curSel = curSel;
    Changed(id, kChangedItems | kChangedSelection);
}
