/*
 * Lets the user choose the objects a pending command works on, from a list or by picking in the
 * view. The caller's candidates are kept as ids, and FillList turns them into rows that pass the
 * lock, visibility and type filters. OnOK hands the chosen objects to the document and destroys
 * the window; PostNcDestroy then ends the interaction, runs or drops the pending command and
 * deletes the dialog. A static list of the existing dialogs serves GetOpenDialog and CloseAll.
 */
#include "app/dispatch/CObjectSelectionDlg.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLViewFrame.h"
#include "core/services/CQNLMonitor.h"
#include "core/model/CQNLObject.h"
#include "objects/QnlElementNames.h"
#include "platform/CQNLEventGuard.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

namespace {
// The dialogs that exist, oldest first.
std::vector<CObjectSelectionDlg*>& SelectionDialogs()
{
    static std::vector<CObjectSelectionDlg*> dialogs;
    return dialogs;
}

// Sizes the type table and the present flags, and bounds the filter texts: with "All Objects" as 0
// they run from string 270 to 276.
constexpr int kCategoryCount = 6;
constexpr int kFirstCategoryText = 270; // "All Objects", then the categories in order
constexpr int kExtentMargin = 6;
constexpr unsigned kControlKey = 8; // MK_CONTROL
} // namespace

CObjectSelectionDlg::CObjectSelectionDlg(CQNLDoc* doc, int templateId) : CInteractionDlg(templateId)
{
    // The base has taken the captured document's tool flag; the dialog works on doc.
    if (doc && doc != m_pDoc) {
        // The captured document gets its old tool flag back before the dialog switches, otherwise
        // it would stay marked as having an active tool.
        if (m_pDoc)
            m_pDoc->m_nToolActive = m_nSavedToolActive;
        m_pDoc = doc;
        // Must be read before the flag is set to 1, or the value saved for later would be the
        // dialog's own.
        m_nSavedToolActive = doc->m_nToolActive;
        doc->m_nToolActive = 1;
    }
    m_nInteractionKind = 1;
    SelectionDialogs().push_back(this);

    OnSelChange(IDC_SEL_LIST, [this] { OnSelectionChange(); });
    OnDblClk(IDC_SEL_LIST, [this] { OnOK(); });
    OnClicked(IDC_SEL_SELECT_ALL, [this] {
        for (int i = 0; i < GetCount(IDC_SEL_LIST); ++i)
            SetSel(IDC_SEL_LIST, i, true);
        OnSelectionChange();
    });
    OnClicked(IDC_SEL_FILTER_BUTTON, [this] { m_bFilterShown ? HideFilter() : ShowFilter(); });
    OnClicked(IDC_SEL_IGNORE_HIDDEN, [this] { FillList(); });
    OnSelChange(IDC_SEL_TYPE_FILTER, [this] {
        const int entry = GetCurSel(IDC_SEL_TYPE_FILTER);
        if (entry < 0)
            return;
        const int filter = static_cast<int>(GetItemData(IDC_SEL_TYPE_FILTER, entry));
        // Choosing the same filter again does not rebuild the list, which would lose the user's
        // selection.
        if (filter != m_nTypeFilter) {
            m_nTypeFilter = filter;
            FillList();
        }
    });
}

CObjectSelectionDlg::~CObjectSelectionDlg()
{
    auto& dialogs = SelectionDialogs();
    // Takes the dialog out of the static list so that GetOpenDialog and CloseAll never meet a
    // deleted one.
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

// Stores ids instead of pointers: an object deleted while the dialog is open is then simply not
// found by FindById. The candidates themselves must not be null.
void CObjectSelectionDlg::SetCandidateObjects(const std::vector<CQNLObject*>& candidates)
{
    m_CandidateIds.clear();
    for (const CQNLObject* o : candidates)
        m_CandidateIds.push_back(o->GetId());
}

// Category 0 accepts every type, and a number outside 0 to 6 accepts none. The categories overlap:
// type 8 belongs to both 3 and 4, so one object can appear under several filters.
bool CObjectSelectionDlg::IsOfCategory(int type, int category)
{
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

// The list's style decides between single and multiple choice. The two kinds need different list
// calls, so the other methods ask here first; a missing list counts as multiple.
bool CObjectSelectionDlg::IsSingleList() const
{
    const CQNLControlState* list = FindControl(IDC_SEL_LIST);
    return list && !(list->tmpl.style & kStyleMultiSel);
}

bool CObjectSelectionDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // The full size has to be measured before HideFilter shrinks the window. The collapsed height
    // reaches from the window's top to the filter group: a window top at 100 and a group top at
    // 340 give 240.
    GetWindowRect(m_FullRect[0], m_FullRect[1], m_FullRect[2], m_FullRect[3]);
    const CQNLScreenPoint groupTop = ClientToScreen({0, GetDlgItemRect(IDC_SEL_FILTER_GROUP).top});
    m_nCollapsedHeight = groupTop.y - m_FullRect[1];
    HideFilter();
    // Goes before FillList, which reads the check box and the type filter set here.
    FillTypeFilter();
    FillList();
    SetWindowText(m_Prompt);
    return true;
}

// Folds the filter part away and disables its controls so that they cannot be reached while out of
// sight. The filter values themselves stay in force, and FillList goes on using them.
void CObjectSelectionDlg::HideFilter()
{
    SetDlgItemText(IDC_SEL_FILTER_BUTTON, QnlLoadString(268));
    m_bFilterShown = false;
    ResizeWindow(true);
    for (int id : {IDC_SEL_FILTER_GROUP, IDC_SEL_SHOW_LABEL, IDC_SEL_IGNORE_HIDDEN, IDC_SEL_TYPE_FILTER})
        EnableDlgItem(id, false);
}

void CObjectSelectionDlg::ShowFilter()
{
    SetDlgItemText(IDC_SEL_FILTER_BUTTON, QnlLoadString(269));
    m_bFilterShown = true;
    for (int id : {IDC_SEL_FILTER_GROUP, IDC_SEL_SHOW_LABEL, IDC_SEL_TYPE_FILTER})
        EnableDlgItem(id, true);
    // Hidden objects can be switched in or out only in modes 0 and 1; in other modes the box keeps
    // the state FillTypeFilter gave it.
    EnableDlgItem(IDC_SEL_IGNORE_HIDDEN, m_nSelectionMode == 0 || m_nSelectionMode == 1);
    ResizeWindow(false);
}

void CObjectSelectionDlg::ResizeWindow(bool collapse)
{
    // The height changes by a difference, so a repeated call in the same direction would shrink or
    // grow the window twice.
    if (collapse == m_bWindowCollapsed)
        return;
    // By the difference of the two heights: the window decorations, which a back end may only
    // know once the window shows, stay out of the sum.
    const int difference = (m_FullRect[3] - m_FullRect[1]) - m_nCollapsedHeight;
    int left, top, right, bottom;
    GetWindowRect(left, top, right, bottom);
    // With a full height of 400 and a collapsed height of 240 the difference is 160: a window now
    // 430 high becomes 270, and 430 again when unfolded.
    MoveWindow(left, top, right - left, bottom - top + (collapse ? -difference : difference));
    m_bWindowCollapsed = collapse;
}

// Offers only the categories that occur among the candidates, after "All Objects", and sets the
// starting state of the hidden-object box.
void CObjectSelectionDlg::FillTypeFilter()
{
    // Show Objects must list hidden objects; the single dialog always leaves them out.
    const bool ignoreHidden = m_nSelectionMode == 0 || m_nSelectionMode == 1 || IsSingleList();
    CheckDlgButton(IDC_SEL_IGNORE_HIDDEN, ignoreHidden ? 1 : 0);
    // Hidden and locked candidates count as well.
    bool present[kCategoryCount + 1] = {};
    for (int id : m_CandidateIds)
        if (const CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(id) : nullptr)
            for (int category = 1; category <= kCategoryCount; ++category)
                present[category] = present[category] || IsOfCategory(o->GetType(), category);
    ResetContent(IDC_SEL_TYPE_FILTER);
    for (int category = 0; category <= kCategoryCount; ++category)
        if (category == 0 || present[category]) {
            const int entry = AddString(IDC_SEL_TYPE_FILTER, QnlLoadString(kFirstCategoryText + category));
            // The entry's position is not its category, as absent ones are skipped: with only 2
            // and 4 present, the three entries carry 0, 2 and 4.
            SetItemData(IDC_SEL_TYPE_FILTER, entry, category);
        }
    SetCurSel(IDC_SEL_TYPE_FILTER, 0);
    m_nTypeFilter = static_cast<int>(GetItemData(IDC_SEL_TYPE_FILTER, 0));
}

// Rebuilds the rows from the candidate ids, leaving out objects that are gone or have m_nEditLock
// 1. The earlier selection is not carried over.
void CObjectSelectionDlg::FillList()
{
    SetRedraw(IDC_SEL_LIST, false);
    ResetContent(IDC_SEL_LIST);
    m_Objects.clear();
    const bool ignoreHidden = IsDlgButtonChecked(IDC_SEL_IGNORE_HIDDEN) != 0;
    // Named among all the candidates, whatever the filters hide, so that a line keeps its name
    // and it is the one the message on a casting of separate parts gives the element.
    std::vector<CQNLObject*> candidates;
    for (int id : m_CandidateIds)
        if (CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(id) : nullptr; o && o->m_nEditLock != 1)
            candidates.push_back(o);
    // names runs parallel to candidates, so both are read with the same index i, also when rows in
    // between are skipped.
    const std::vector<std::string> names = QnlElementNames({candidates.begin(), candidates.end()});
    int widest = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        CQNLObject* o = candidates[i];
        if (ignoreHidden && !o->IsVisible())
            continue;
        if (m_nTypeFilter != 0 && !IsOfCategory(o->GetType(), m_nTypeFilter))
            continue;
        const std::string& name = names[i];
        const int entry = AddString(IDC_SEL_LIST, name);
        // Each row carries its object's id, the link by which picking, highlighting and OnOK find
        // the object again.
        SetItemData(IDC_SEL_LIST, entry, o->GetId());
        int cx = 0, cy = 0;
        MeasureText(name, cx, cy);
        widest = std::max(widest, cx + kExtentMargin);
        // m_Objects takes only the visible objects, while the list may also show hidden ones; the
        // two can differ in length and must not share an index.
        if (o->IsVisible())
            m_Objects.push_back(o);
    }
    // A sole row is chosen at once, so the user only has to confirm.
    if (GetCount(IDC_SEL_LIST) == 1) {
        if (IsSingleList())
            SetCurSel(IDC_SEL_LIST, 0);
        else
            SetSel(IDC_SEL_LIST, 0, true);
    }
    SetRedraw(IDC_SEL_LIST, true);
    // Brings the highlight in the view in line with the rebuilt list, including the row just
    // chosen by code.
    OnSelectionChange();
    SetHorizontalExtent(IDC_SEL_LIST, widest);
}

// Gives both kinds of list the same result, the chosen row numbers, so callers need no case of
// their own. Nothing chosen gives an empty vector.
std::vector<int> CObjectSelectionDlg::ChosenEntries() const
{
    if (!IsSingleList())
        return GetSelItems(IDC_SEL_LIST);
    const int current = GetCurSel(IDC_SEL_LIST);
    return current >= 0 ? std::vector<int>{current} : std::vector<int>{};
}

void CObjectSelectionDlg::OnSelectionChange()
{
    const std::vector<int> entries = ChosenEntries();
    // The single dialog keeps the highlight as it is without a current entry.
    if (IsSingleList() && entries.empty())
        return;
    // The highlight is drawn only when the application's m_nSelectFrame setting is 1.
    if (!m_pApp || m_pApp->m_nSelectFrame != 1)
        return;
    std::vector<unsigned> ids;
    for (int entry : entries)
        ids.push_back(static_cast<unsigned>(GetItemData(IDC_SEL_LIST, entry)));
    // For the multiple list an empty choice gets here too and passes no ids, which replaces the
    // previous highlight.
    QnlSetFrameHighlightedObjects(m_pView, ids);
}

void CObjectSelectionDlg::OnPick(CQNLObject* object, int, int, float*, unsigned flags)
{
    if (!object)
        return;
    int entry = -1;
    for (int i = 0; i < GetCount(IDC_SEL_LIST) && entry < 0; ++i)
        if (GetItemData(IDC_SEL_LIST, i) == object->GetId())
            entry = i;
    // An object without a row, for example one the type filter leaves out, cannot be picked and
    // changes nothing.
    if (entry < 0)
        return;
    if (IsSingleList()) {
        SetCurSel(IDC_SEL_LIST, entry);
    } else {
        const bool chosen = GetSel(IDC_SEL_LIST, entry);
        if (!(flags & kControlKey))
            for (int i = 0; i < GetCount(IDC_SEL_LIST); ++i)
                SetSel(IDC_SEL_LIST, i, false);
        // Without CTRL the picked object becomes the only choice, with CTRL it is toggled.
        SetSel(IDC_SEL_LIST, entry, (flags & kControlKey) ? !chosen : true);
    }
    OnSelectionChange();
}

void CObjectSelectionDlg::OnDoubleClickPick(unsigned, int, int)
{
    if (!ChosenEntries().empty())
        OnOK();
}

// Mode 1 takes a single object: with more, the message appears, the choice is cleared and the
// dialog stays open. An empty choice closes it unconfirmed, so FinishCommand drops the pending
// command.
void CObjectSelectionDlg::OnOK()
{
    const std::vector<int> entries = ChosenEntries();
    if (entries.size() > 1 && m_nSelectionMode == 1) {
        AfxMessageBox(QnlLoadString(279));
        for (int i = 0; i < GetCount(IDC_SEL_LIST); ++i)
            SetSel(IDC_SEL_LIST, i, false);
        OnSelectionChange();
        return;
    }
    std::vector<CQNLObject*> chosen;
    // Ids are looked up again here, since an object may have left the document after the list was
    // filled.
    for (int entry : entries)
        if (CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(static_cast<int>(GetItemData(IDC_SEL_LIST, entry))) : nullptr)
            chosen.push_back(o);
    if (!chosen.empty() && m_pDoc) {
        // The selection is stored before the window goes, because the command run from
        // FinishCommand works on it.
        m_pDoc->SetStageSelection(chosen);
        m_bConfirmed = true;
    }
    DestroyWindow();
}

void CObjectSelectionDlg::PostNcDestroy()
{
    // The dialog goes however the command ends.
    std::unique_ptr<CObjectSelectionDlg> self(this);
    QnlSetFrameHighlightedObjects(m_pView, {});
    EndInteraction();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(201), 0);
    // Comes after the highlight, interaction and status text are wound up, so that the command
    // starts with the selection finished.
    FinishCommand();
}

void CObjectSelectionDlg::FinishCommand()
{
    if (!m_pDoc)
        return;
    if (!m_bConfirmed) {
        // Cancelled or empty choice: -1 marks that no command is waiting.
        m_pDoc->m_nPendingCommand = -1;
        return;
    }
    // A command that fails with an exception must not leave a pending command or a half-done
    // step behind, nor let the exception run through the window system's event handling.
    CQNLDoc* doc = m_pDoc;
    QnlRunGuarded([doc] { doc->ExecutePendingCommand(); });
}

// Reads the rows, not m_Objects, so hidden objects that are listed are included. Objects no longer
// in the document are left out.
std::vector<CQNLObject*> CObjectSelectionDlg::GetListedObjects() const
{
    std::vector<CQNLObject*> objects;
    for (int i = 0; i < GetCount(IDC_SEL_LIST); ++i)
        if (CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(static_cast<int>(GetItemData(IDC_SEL_LIST, i))) : nullptr)
            objects.push_back(o);
    return objects;
}

std::vector<CQNLObject*> CObjectSelectionDlg::GetChosenObjects() const
{
    std::vector<CQNLObject*> objects;
    for (int entry : ChosenEntries())
        if (CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(static_cast<int>(GetItemData(IDC_SEL_LIST, entry))) : nullptr)
            objects.push_back(o);
    return objects;
}

// Selects the rows of the given objects as if the user had done it and returns how many are
// chosen. Objects without a row are ignored. A single list takes the first match in row order, not
// in the order of the argument: objects in rows 5 and 2 select row 2.
int CObjectSelectionDlg::ChooseObjects(const std::vector<CQNLObject*>& objects)
{
    std::vector<int> entries;
    for (int i = 0; i < GetCount(IDC_SEL_LIST); ++i)
        for (const CQNLObject* o : objects)
            if (o && GetItemData(IDC_SEL_LIST, i) == o->GetId())
                entries.push_back(i);
    if (IsSingleList()) {
        if (entries.empty()) {
            // No match clears the current row, so an earlier choice cannot be taken for the
            // requested one.
            SetCurSel(IDC_SEL_LIST, -1);
            return 0;
        }
        UserSelect(IDC_SEL_LIST, entries.front());
        return 1;
    }
    UserSelectItems(IDC_SEL_LIST, entries);
    return static_cast<int>(ChosenEntries().size());
}

CObjectSelectionDlg* CObjectSelectionDlg::GetOpenDialog()
{
    const auto& dialogs = SelectionDialogs();
    // Searched from the back to return the newest dialog; those that have no window are passed
    // over.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if ((*it)->IsWindow())
            return *it;
    return nullptr;
}

void CObjectSelectionDlg::CloseAll(CQNLDoc& doc)
{
    // Collected first because OnCancel can end in the destructor, which erases the dialog from the
    // static list and would upset a loop running over it.
    std::vector<CObjectSelectionDlg*> mine;
    for (CObjectSelectionDlg* dlg : SelectionDialogs())
        if (dlg->m_pDoc == &doc && dlg->IsWindow())
            mine.push_back(dlg);
    for (CObjectSelectionDlg* dlg : mine)
        dlg->OnCancel();
}
