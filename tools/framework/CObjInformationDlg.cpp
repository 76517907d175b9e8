/*
 * Fills and runs a window that describes a document's objects and can narrow the views to a single
 * one. The candidates are kept as ids and looked up again when needed, so an object that has left
 * the document is skipped. SetCandidates must come before the window is created, because
 * OnInitDialog saves the visibility of those ids and then fills the type filter and the list. A
 * choice in the list and a pick in a view both end in OnSelectionChange, which rewrites the pane
 * and the highlight. PostNcDestroy puts the saved visibility back.
 */
#include "tools/framework/CObjInformationDlg.h"

#include <algorithm>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLViewFrame.h"
#include "core/services/CQNLMonitor.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"
#include "resources/FrameworkWindowIds.h"

namespace {
constexpr int kCategoryCount = 6;
// A category's text is this id plus its number, so category 3 reads string 273.
constexpr int kFirstCategoryText = 270; // "All Objects", then the categories in order
enum : int { ID_INFO_COLOR = 33182, ID_INFO_PIXELSIZE = 33183, ID_INFO_RENAME = 33184 };
} // namespace

CObjInformationDlg::CObjInformationDlg() : CInteractionDlg(IDD_OBJECT_INFO)
{
    m_nInteractionKind = 1;
    OnSelChange(IDC_INFO_LIST, [this] { OnSelectionChange(); });
    OnSelChange(IDC_INFO_TYPE_FILTER, [this] {
        // The item data holds the category number, which differs from the position because
        // categories without objects get no entry. With only categories 2 and 5 present, position
        // 2 yields 5.
        const int entry = GetCurSel(IDC_INFO_TYPE_FILTER);
        m_nTypeFilter = entry >= 0 ? static_cast<int>(GetItemData(IDC_INFO_TYPE_FILTER, entry)) : 0;
        FillList();
    });
    OnClicked(IDC_INFO_IGNORE_HIDDEN, [this] { FillList(); });
    OnClicked(IDC_INFO_FILTER_BUTTON, [this] { ShowFilter(!m_bFilterShown); });
    OnClicked(IDC_INFO_SINGLE_OBJECTS, [this] { OnShowSingleObjects(); });
}

void CObjInformationDlg::SetCandidates(const std::vector<CQNLObject*>& candidates)
{
    m_CandidateIds.clear();
    for (const CQNLObject* o : candidates)
        m_CandidateIds.push_back(o->GetId());
}

bool CObjInformationDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    SetRange(IDC_TEXT_PANE, 0, 100);
    int left, top, right, bottom;
    GetWindowRect(left, top, right, bottom);
    // Measured at full size, before ShowFilter shrinks the window. With a window 400 high, a
    // client area 370 high and the filter starting at 300, the collapsed height becomes 400 - (370
    // - 300) = 330.
    m_FullHeight = bottom - top;
    int cx = 0, cy = 0;
    GetClientSize(cx, cy);
    // The window's decorations stay out: collapsing takes away the client below the filter.
    m_nCollapsedHeight = m_FullHeight - (cy - GetDlgItemRect(IDC_INFO_FILTER_GROUP).top);
    // m_bFilterShown starts out true, so this first call really resizes the window.
    ShowFilter(false);
    FillTypeFilter();
    // One value per candidate, at the same index as in m_CandidateIds; an id that is not found
    // gets 0 to keep the two lists aligned. It must be complete before anything calls
    // OnShowSingleObjects, which reads it.
    m_SavedVisibility.clear();
    for (int id : m_CandidateIds) {
        const CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(id) : nullptr;
        m_SavedVisibility.push_back(o ? o->IsVisible() : 0);
    }
    CheckDlgButton(IDC_INFO_SINGLE_OBJECTS, 0);
    FillList();
    return true;
}

void CObjInformationDlg::ShowFilter(bool show)
{
    SetDlgItemText(IDC_INFO_FILTER_BUTTON, QnlLoadString(show ? 269 : 268));
    for (int id : {IDC_INFO_FILTER_GROUP, IDC_INFO_SHOW_LABEL, IDC_INFO_TYPE_FILTER, IDC_INFO_IGNORE_HIDDEN,
                   IDC_INFO_SINGLE_OBJECTS})
        EnableDlgItem(id, show);
    if (show != m_bFilterShown) {
        int left, top, right, bottom;
        GetWindowRect(left, top, right, bottom);
        MoveWindow(left, top, right - left, show ? m_FullHeight : m_nCollapsedHeight);
    }
    m_bFilterShown = show;
}

void CObjInformationDlg::AppendText(const std::string& text, bool log)
{
    // The control's whole text is replaced on each call, so the pane is scrolled to its end again
    // afterwards; 100 is the top of the range set in OnInitDialog.
    m_PaneText += text;
    SetDlgItemText(IDC_TEXT_PANE, m_PaneText);
    SetScrollPos(IDC_TEXT_PANE, 100);
    LineScroll(IDC_TEXT_PANE, 2);
    if (log && m_pMonitor)
        m_pMonitor->Log(text);
}

void CObjInformationDlg::ShowOrderInfo()
{
    const OrderRecord* order = m_pDoc ? &m_pDoc->m_Order : nullptr;
    auto value = [](const std::string& v) { return v.empty() ? QnlLoadString(178) : v; };
    auto line = [&](int label, const std::string& v, bool log) { AppendText(QnlLoadString(label) + value(v) + "\n", log); };
    // Stands in when there is no document, so that the lines still appear, with string 178 in
    // place of each empty value.
    const OrderRecord empty;
    const OrderRecord& o = order ? *order : empty;
    line(172, o.m_JobId, true);
    // The patient's and the practice's data stay out of the log file.
    line(173, o.m_Patient, false);
    line(229, o.m_Dentist, false);
    line(174, o.m_Technician, false);
    line(175, o.m_CreationDate, true);
    // A state outside 0 to 3 counts as 0, which keeps the text id within 181 to 184: state 2 gives
    // 183, state 7 gives 181.
    const int state = o.m_nState >= 0 && o.m_nState <= 3 ? o.m_nState : 0;
    AppendText(QnlLoadString(179) + QnlLoadString(181 + state) + "\n");
    line(176, o.m_SaveDate, true);
    line(177, o.m_SaveTime, true);
    // Unlike the fields above, an empty comment gets no line at all.
    if (!o.m_Comment.empty())
        line(230, o.m_Comment, false);
    AppendText(StrFormat(QnlLoadString(180).c_str(), static_cast<int>(m_CandidateIds.size())));
}

void CObjInformationDlg::FillTypeFilter()
{
    // Set before FillList reads it, so the dialog opens with hidden objects left out.
    CheckDlgButton(IDC_INFO_IGNORE_HIDDEN, 1);
    ShowOrderInfo();
    // Indexed by category number, element 0 unused. Each category is tested on its own, so an
    // object that belongs to two of them counts in both.
    int counts[kCategoryCount + 1] = {};
    for (int id : m_CandidateIds)
        if (const CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(id) : nullptr)
            for (int category = 1; category <= kCategoryCount; ++category)
                counts[category] += CObjectSelectionDlg::IsOfCategory(o->GetType(), category) ? 1 : 0;
    ResetContent(IDC_INFO_TYPE_FILTER);
    SetItemData(IDC_INFO_TYPE_FILTER, AddString(IDC_INFO_TYPE_FILTER, QnlLoadString(kFirstCategoryText)), 0);
    for (int category = 1; category <= kCategoryCount; ++category)
        if (counts[category] > 0) {
            const std::string text = QnlLoadString(kFirstCategoryText + category);
            SetItemData(IDC_INFO_TYPE_FILTER, AddString(IDC_INFO_TYPE_FILTER, text), category);
            AppendText(StrFormat("%s: %d\n", text.c_str(), counts[category]));
        }
    AppendText("\n");
    SetCurSel(IDC_INFO_TYPE_FILTER, 0);
    m_nTypeFilter = 0;
}

// Rebuilds the list from the candidates in their order, and m_Objects in step with it. Each entry
// carries its object's id as item data, through which CurrentObject and GetListedObjects find the
// object again.
void CObjInformationDlg::FillList()
{
    ResetContent(IDC_INFO_LIST);
    m_Objects.clear();
    const bool ignoreHidden = IsDlgButtonChecked(IDC_INFO_IGNORE_HIDDEN) != 0;
    for (int id : m_CandidateIds) {
        CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(id) : nullptr;
        if (!o || o->m_nEditLock == 1 || (ignoreHidden && !o->IsVisible()))
            continue;
        if (m_nTypeFilter != 0 && !CObjectSelectionDlg::IsOfCategory(o->GetType(), m_nTypeFilter))
            continue;
        SetItemData(IDC_INFO_LIST, AddString(IDC_INFO_LIST, o->GetDisplayName()), o->GetId());
        m_Objects.push_back(o);
    }
    // With "Show Single Objects" the refilled list has no current entry: nothing is shown.
    if (IsDlgButtonChecked(IDC_INFO_SINGLE_OBJECTS))
        OnShowSingleObjects();
}

std::vector<CQNLObject*> CObjInformationDlg::GetListedObjects() const
{
    std::vector<CQNLObject*> out;
    for (int i = 0; i < GetCount(IDC_INFO_LIST); ++i)
        if (CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(static_cast<int>(GetItemData(IDC_INFO_LIST, i))) : nullptr)
            out.push_back(o);
    return out;
}

// Null when no entry is selected, without a document, or when the object is no longer found, so
// callers must test the result.
CQNLObject* CObjInformationDlg::CurrentObject() const
{
    const int entry = GetCurSel(IDC_INFO_LIST);
    if (entry < 0 || !m_pDoc)
        return nullptr;
    return m_pDoc->m_Objects.FindById(static_cast<int>(GetItemData(IDC_INFO_LIST, entry)));
}

void CObjInformationDlg::ShowObjectInfo(CQNLObject* object)
{
    // The opening text with the order data and the counts goes here; from now on the pane
    // describes one object.
    m_PaneText.clear();
    AppendText(StrFormat("*** %s:\n", object->GetName().c_str()));
    std::string info;
    object->GetInfo(info);
    AppendText(info);
    AppendText("Bounding Box:\n");
    float b[6];
    object->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    AppendText(StrFormat("xmin = %.3f\nxmax = %.3f\nymin = %.3f\nymax = %.3f\nzmin = %.3f\nzmax = %.3f\n", b[0], b[1],
                         b[2], b[3], b[4], b[5]));
}

void CObjInformationDlg::OnSelectionChange()
{
    CQNLObject* object = CurrentObject();
    if (!object)
        return;
    ShowObjectInfo(object);
    QnlSetFrameHighlightedObjects(m_pView, {static_cast<unsigned>(object->GetId())});
    // OnShowSingleObjects updates the views itself, so the other branch has to do it here.
    if (IsDlgButtonChecked(IDC_INFO_SINGLE_OBJECTS))
        OnShowSingleObjects();
    else if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CObjInformationDlg::OnShowSingleObjects()
{
    if (!m_pDoc)
        return;
    if (IsDlgButtonChecked(IDC_INFO_SINGLE_OBJECTS)) {
        const CQNLObject* current = CurrentObject();
        const int shown = current ? current->GetId() : -1;
        for (int id : m_CandidateIds)
            if (CQNLObject* o = m_pDoc->m_Objects.FindById(id))
                o->SetVisible(id == shown ? 1 : 0);
    } else {
        // m_SavedVisibility is indexed without a bounds check and relies on OnInitDialog having
        // filled it.
        for (size_t i = 0; i < m_CandidateIds.size(); ++i)
            if (CQNLObject* o = m_pDoc->m_Objects.FindById(m_CandidateIds[i]))
                o->SetVisible(m_SavedVisibility[i]);
    }
    m_pDoc->UpdateAllViews(1);
}

void CObjInformationDlg::OnPick(CQNLObject* object, int, int, float*, unsigned)
{
    if (!object)
        return;
    for (int i = 0; i < GetCount(IDC_INFO_LIST); ++i)
        if (GetItemData(IDC_INFO_LIST, i) == object->GetId()) {
            // The handler is called directly, so a pick takes the same path as a choice in the
            // list. An object filtered out of the list has no entry, and picking it changes
            // nothing.
            SetCurSel(IDC_INFO_LIST, i);
            OnSelectionChange();
            return;
        }
}

void CObjInformationDlg::OnListRightButtonUp(int id)
{
    if (id == IDC_INFO_LIST)
        OnListRButtonUp(0, 0, 0);
}

void CObjInformationDlg::OnListRButtonUp(unsigned, int, int)
{
    m_ChosenObjects.clear();
    if (CQNLObject* current = CurrentObject())
        m_ChosenObjects.push_back(current);
    // The commands are enabled exactly when an object is chosen.
    const bool enabled = !m_ChosenObjects.empty();
    const int command = QnlUI().TrackPopupMenu(
        {{ID_INFO_COLOR, "Color", enabled}, {ID_INFO_PIXELSIZE, "Pixelsize", enabled}, {ID_INFO_RENAME, "Rename", enabled}});
    if (command != 0 && enabled)
        RunContextCommand(command);
}

void CObjInformationDlg::RunContextCommand(int command)
{
    if (!m_pDoc || m_ChosenObjects.empty())
        return;
    if (command == ID_INFO_COLOR) {
        m_pDoc->ChangeObjectColor(m_ChosenObjects);
    } else if (command == ID_INFO_PIXELSIZE) {
        m_pDoc->ChangeObjectPointSize(m_ChosenObjects);
    } else if (command == ID_INFO_RENAME) {
        // Read before FillList, which empties the list. The entry is chosen again by position if
        // the list is still long enough, and OnSelectionChange then shows the new name in the
        // pane.
        const int entry = GetCurSel(IDC_INFO_LIST);
        m_pDoc->RenameObjects(m_ChosenObjects);
        FillList();
        if (entry >= 0 && entry < GetCount(IDC_INFO_LIST)) {
            SetCurSel(IDC_INFO_LIST, entry);
            OnSelectionChange();
        }
    }
    m_pDoc->UpdateAllViews(1);
}

void CObjInformationDlg::PostNcDestroy()
{
    QnlSetFrameHighlightedObjects(m_pView, {});
    // Bounded by the shorter of the two lists, so nothing is restored if the visibility was never
    // saved.
    if (m_pDoc)
        for (size_t i = 0; i < m_CandidateIds.size() && i < m_SavedVisibility.size(); ++i)
            if (CQNLObject* o = m_pDoc->m_Objects.FindById(m_CandidateIds[i]))
                o->SetVisible(m_SavedVisibility[i]);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    // Comes last because the dialog deletes itself here; no member may be used afterwards.
    CInteractionDlg::PostNcDestroy();
}
