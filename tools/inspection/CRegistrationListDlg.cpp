/*
 * Fills a list with objects filtered by category and visibility, and keeps its selection, the
 * pickable objects and the highlight in the view in step. SetUpFrame does the first filling; later
 * changes of the filter rebuild the list. Selecting in the list and picking in the view both end
 * in RefreshHighlight, which acts only while the advanced part is unfolded.
 */
#include "tools/inspection/CRegistrationListDlg.h"

#include <algorithm>
#include <cctype>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLViewFrame.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

namespace {
constexpr int kCategoryCount = 6;
constexpr int kFirstCategoryText = 270; // "All Objects", then the categories in order
constexpr int kAdvancedIds[] = {1317, 1318, 1089, 1319, 1322, 1094, 1323, 1324, 1190, 1320, 1090, 1321, 1328, 1005, 1364};
// Unlike the controls above, these also need m_bListEnabled to become usable.
constexpr int kListIds[] = {1325, 1138, 1326, 1019, 1327, 1306};
} // namespace

CRegistrationListDlg::CRegistrationListDlg(int templateId, bool multipleSelection)
    : CInteractionDlg(templateId), m_bMultiple(multipleSelection)
{
    m_nInteractionKind = 1;
}

bool CRegistrationListDlg::IsOfCategory(int type, int category)
{
    // Entry category - 1 holds the object types of a category. The groups overlap on purpose of
    // the lookup: type 5, for example, belongs to categories 3 and 4.
    static const std::vector<int> kTypes[kCategoryCount] = {
        {1, 17}, {2, 15}, {3, 4, 5, 7, 8, 9, 11, 12}, {5, 6, 8, 9}, {3, 4, 7, 10, 11, 12, 13}, {14},
    };
    if (category == 0)
        return true;
    if (category < 1 || category > kCategoryCount)
        return false;
    const std::vector<int>& types = kTypes[category - 1];
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Skips leading blanks and reads digits up to the first other character: "12 abc" gives 12, while
// an empty text or "-5" gives 0.
int CRegistrationListDlg::ReadCount(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    long long n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < 1000000000; ++i)
        n = 10 * n + (text[i] - '0');
    return static_cast<int>(n);
}

void CRegistrationListDlg::SetUpFrame(int listEndId)
{
    // The order matters: the fold is recorded before it is applied, and the filter is filled
    // before the list, which reads the filter's selection and check box.
    m_Fold.Record(*this, IDC_ADVANCED, listEndId);
    ShowAdvanced(false);
    FillShowFilter();
    FillObjectList();
}

void CRegistrationListDlg::ShowAdvanced(bool expanded)
{
    // Applied first, because RefreshHighlight asks the fold whether it is expanded.
    m_Fold.Apply(*this, IDC_MORE, expanded);
    for (int id : kAdvancedIds)
        EnableDlgItem(id, expanded);
    for (int id : kListIds)
        EnableDlgItem(id, expanded && m_bListEnabled);
    if (expanded)
        RefreshHighlight();
    else
        ClearHighlight();
}

void CRegistrationListDlg::FillShowFilter()
{
    bool present[kCategoryCount + 1] = {};
    for (const CQNLObject* o : m_ListObjects)
        for (int category = 1; category <= kCategoryCount; ++category)
            present[category] = present[category] || IsOfCategory(o->GetType(), category);
    ResetContent(IDC_SHOW);
    for (int category = 0; category <= kCategoryCount; ++category)
        if (category == 0 || present[category]) {
            // Absent categories are left out, so an entry's position is not its category. With
            // only types 1 and 14 present, entries 0, 1 and 2 carry the categories 0, 1 and 6 as
            // item data.
            const int entry = AddString(IDC_SHOW, QnlLoadString(kFirstCategoryText + category));
            SetItemData(IDC_SHOW, entry, category);
        }
    SetCurSel(IDC_SHOW, 0);
    CheckDlgButton(IDC_IGNORE_HIDDEN, 1);
}

void CRegistrationListDlg::FillObjectList()
{
    ResetContent(IDC_LIST);
    m_Objects.clear();
    const int selected = GetCurSel(IDC_SHOW);
    // Without a selection, category 0 lists all types.
    const int category = selected >= 0 ? static_cast<int>(GetItemData(IDC_SHOW, selected)) : 0;
    const bool ignoreHidden = IsDlgButtonChecked(IDC_IGNORE_HIDDEN) != 0;
    int widest = 0;
    for (CQNLObject* o : m_ListObjects) {
        if ((ignoreHidden && !o->IsVisible()) || !IsOfCategory(o->GetType(), category))
            continue;
        const std::string name = o->GetDisplayName();
        const int entry = AddString(IDC_LIST, name);
        // The id links the entry to its object, for highlighting as well as for finding the entry
        // of a picked object.
        SetItemData(IDC_LIST, entry, o->GetId());
        // Only what is seen can be picked.
        if (o->IsVisible())
            m_Objects.push_back(o);
        int cx = 0, cy = 0;
        MeasureText(name, cx, cy);
        widest = std::max(widest, cx);
    }
    SetHorizontalExtent(IDC_LIST, widest + 6);
    // A single-selection list starts on its first entry, a multiple one with nothing selected.
    if (!m_bMultiple && GetCount(IDC_LIST) > 0)
        SetCurSel(IDC_LIST, 0);
    RefreshHighlight();
}

std::vector<int> CRegistrationListDlg::SelectedIds() const
{
    std::vector<int> ids;
    if (m_bMultiple) {
        for (int entry : GetSelItems(IDC_LIST))
            ids.push_back(static_cast<int>(GetItemData(IDC_LIST, entry)));
    } else if (const int entry = GetCurSel(IDC_LIST); entry >= 0) {
        ids.push_back(static_cast<int>(GetItemData(IDC_LIST, entry)));
    }
    return ids;
}

void CRegistrationListDlg::RefreshHighlight()
{
    // If any condition fails, an existing highlight is left as it is rather than cleared.
    if (!m_bListEnabled || !m_Fold.IsExpanded() || !m_pApp || m_pApp->m_nSelectFrame != 1)
        return;
    std::vector<unsigned> ids;
    for (int id : SelectedIds())
        ids.push_back(static_cast<unsigned>(id));
    QnlSetFrameHighlightedObjects(m_pView, ids);
}

void CRegistrationListDlg::ClearHighlight()
{
    QnlSetFrameHighlightedObjects(m_pView, {});
}

void CRegistrationListDlg::OnButtonClicked(int id)
{
    if (id == IDC_MORE)
        ShowAdvanced(!m_Fold.IsExpanded());
    else if (id == IDC_IGNORE_HIDDEN)
        FillObjectList();
    else
        CInteractionDlg::OnButtonClicked(id);
}

void CRegistrationListDlg::OnSelectionChanged(int id)
{
    if (id == IDC_SHOW)
        FillObjectList();
    else if (id == IDC_LIST)
        RefreshHighlight();
    else
        CInteractionDlg::OnSelectionChanged(id);
}

void CRegistrationListDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    if (!m_bListEnabled || !m_Fold.IsExpanded() || !object)
        return;
    // An object that the filter keeps out of the list matches no entry, and the selection stays
    // unchanged.
    for (int entry = 0; entry < GetCount(IDC_LIST); ++entry) {
        if (GetItemData(IDC_LIST, entry) != object->GetId())
            continue;
        if (m_bMultiple) {
            // Read before the others are cleared, since that loop also resets this entry. With
            // entries 1 and 3 selected, picking 3 without CTRL leaves nothing selected; with CTRL,
            // entry 1 remains.
            const bool was = GetSel(IDC_LIST, entry);
            // CTRL keeps the earlier selection.
            if (!(flags & 8))
                for (int other = 0; other < GetCount(IDC_LIST); ++other)
                    SetSel(IDC_LIST, other, false);
            SetSel(IDC_LIST, entry, !was);
        } else {
            SetCurSel(IDC_LIST, entry);
        }
        break;
    }
    RefreshHighlight();
}

bool CRegistrationListDlg::ReadFloat(int id, float& value)
{
    if (GetDlgItemFloat(id, value))
        return true;
    // The message comes before the focus change, so the user ends up in the field to correct. The
    // false result tells the caller that there is no number to use.
    AfxMessageBox("Please enter a number.", MB_OK);
    GotoDlgCtrl(id);
    return false;
}

void CRegistrationListDlg::OnCancel()
{
    m_bOK = false;
    CInteractionDlg::OnCancel();
}
