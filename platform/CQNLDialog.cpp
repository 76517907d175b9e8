/*
 * Holds the state of a dialog's controls in m_Controls and keeps a peer, the back end's window,
 * informed of it. Program calls change the state and report it through Changed; the User* methods
 * take the user's input, check it, update the same state and then call the On* methods, which look
 * up registered handlers. A window's life runs from MakeWindow through OnInitDialog to OnDestroy,
 * the peer's destruction and PostNcDestroy, in that order. Modal dialogs are torn down by DoModal,
 * modeless ones by DestroyWindow, and open modeless dialogs are also kept in a list of plain
 * pointers. Handlers may close the dialog, so code that goes on after one has to check
 * m_bHasWindow and m_bEnded again.
 */
#include "platform/CQNLDialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/QnlModelessDialogs.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "platform/headless/CHeadlessDialogPeer.h"

namespace {
// A function-local static is built on first use, so a factory can be installed even during static
// initialisation. While it is empty, MakeWindow falls back to the headless peer.
CQNLDialogPeerFactory& PeerFactory()
{
    static CQNLDialogPeerFactory factory;
    return factory;
}

// The kinds whose content lives in items, itemData, selected and curSel. Tabs belong here too,
// which is what lets CTabCtrl work through InsertString and GetCurSel.
bool IsList(const CQNLControlState& c)
{
    return c.tmpl.kind == CQNLControlKind::kListBox || c.tmpl.kind == CQNLControlKind::kComboBox ||
           c.tmpl.kind == CQNLControlKind::kDropList || c.tmpl.kind == CQNLControlKind::kReportList ||
           c.tmpl.kind == CQNLControlKind::kTab;
}

// A static text counts as a button only with kStyleNotify; without it UserClick refuses the click.
bool IsButton(const CQNLControlState& c)
{
    return c.tmpl.kind == CQNLControlKind::kPushButton || c.tmpl.kind == CQNLControlKind::kCheckBox ||
           c.tmpl.kind == CQNLControlKind::kRadio || c.tmpl.kind == CQNLControlKind::kIconButton ||
           (c.tmpl.kind == CQNLControlKind::kStatic && (c.tmpl.style & kStyleNotify));
}

bool HasEditField(const CQNLControlState& c)
{
    return c.tmpl.kind == CQNLControlKind::kEdit || c.tmpl.kind == CQNLControlKind::kComboBox ||
           c.tmpl.kind == CQNLControlKind::kRichEdit;
}

// Decides which field holds the selection: with multiple selection it is the selected flags, and
// curSel is just the current entry; otherwise curSel rules and the flags follow it.
bool IsMultiSel(const CQNLControlState& c)
{
    return (c.tmpl.kind == CQNLControlKind::kListBox || c.tmpl.kind == CQNLControlKind::kReportList) &&
           (c.tmpl.style & kStyleMultiSel);
}

// The modeless dialogs that have a window now, in the order their windows were made.
std::vector<CQNLDialog*>& OpenModeless()
{
    static std::vector<CQNLDialog*> open;
    return open;
}

void ForgetModeless(CQNLDialog* dialog)
{
    std::vector<CQNLDialog*>& open = OpenModeless();
    open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
}

template <class Map, class... Args>
bool CallHandler(const Map& handlers, int id, Args... args)
{
    // True only when a non-empty handler was found and run; OnButtonClicked relies on this to
    // decide whether the default OK or Cancel action still applies.
    auto it = handlers.find(id);
    if (it == handlers.end() || !it->second)
        return false;
    auto handler = it->second; // the handler may end the dialog (and destroy the map)
    handler(args...);
    return true;
}
} // namespace

void SetQnlDialogPeerFactory(CQNLDialogPeerFactory factory)
{
    PeerFactory() = std::move(factory);
}

size_t QnlModelessDialogCount()
{
    return OpenModeless().size();
}

std::vector<CQNLDialog*> QnlModelessDialogs()
{
    // Returned as a copy, so the caller's loop survives dialogs opening and closing. A pointer in
    // it can still dangle once its dialog has been deleted.
    return OpenModeless();
}

void QnlDestroyModelessDialogs()
{
    std::vector<CQNLDialog*>& open = OpenModeless();
    // Newest first. The list is read afresh on each pass because the handlers run by DestroyWindow
    // can change it; a dialog that reports no window is taken off by hand, or the loop would not
    // end.
    while (!open.empty()) {
        CQNLDialog* dialog = open.back();
        // DestroyWindow takes the dialog off the list (and may delete it).
        if (!dialog->DestroyWindow())
            ForgetModeless(dialog);
    }
}

CQNLDialog::CQNLDialog(int templateId, CQNLDialog* parent) : m_pParent(parent)
{
    // With an unknown id just the id is kept. MakeWindow refuses to open a dialog until
    // LoadTemplate has set m_bTemplateFound.
    if (const CQNLDialogTemplate* t = QnlFindDialogTemplate(templateId))
        LoadTemplate(*t);
    else
        m_Template.id = templateId;
}

CQNLDialog::CQNLDialog(const CQNLDialogTemplate& dialogTemplate, CQNLDialog* parent) : m_pParent(parent)
{
    LoadTemplate(dialogTemplate);
}

CQNLDialog::~CQNLDialog()
{
    // The list holds plain pointers, so a modeless dialog deleted while its window is open must
    // remove itself. OnDestroy and PostNcDestroy are not called on this path.
    if (m_bHasWindow && !m_bModal)
        ForgetModeless(this);
    if (m_pPeer)
        m_pPeer->Destroy();
}

void CQNLDialog::LoadTemplate(const CQNLDialogTemplate& dialogTemplate)
{
    m_Template = dialogTemplate;
    m_bTemplateFound = true;
    m_Caption = dialogTemplate.caption;
    // The control states are rebuilt from scratch: texts, selections and positions set earlier are
    // lost, and pointers obtained from FindControl become invalid.
    m_Controls.clear();
    for (const CQNLControlTemplate& t : dialogTemplate.controls) {
        CQNLControlState c;
        c.tmpl = t;
        // Lists, sliders and progress bars start with an empty text; the template text is not
        // carried over for them.
        if (!IsList(c) && t.kind != CQNLControlKind::kSlider && t.kind != CQNLControlKind::kProgress)
            c.text = t.text;
        if (t.kind == CQNLControlKind::kColorChooser)
            c.rangeMax = 0xFFFFFF; // any colour reference
        c.enabled = !(t.style & kStyleDisabled);
        c.visible = !(t.style & kStyleHidden);
        m_Controls.push_back(std::move(c));
    }
}

// ---- Life ---------------------------------------------------------------------------------

bool CQNLDialog::MakeWindow(bool modal)
{
    // A second window for the same dialog is refused, so Create or DoModal on an open dialog fails
    // without disturbing it here.
    if (!m_bTemplateFound || m_bHasWindow)
        return false;
    CQNLDialogPeerFactory& factory = PeerFactory();
    m_pPeer = factory ? factory(*this) : std::make_unique<CHeadlessDialogPeer>(*this);
    m_bModal = modal;
    m_bEnded = false;
    m_nModalResult = IDCANCEL;
    // On failure the peer is dropped and m_bHasWindow stays false, so a later attempt can start
    // again. DoModal reports this as -1 and Create as false.
    if (!m_pPeer || !m_pPeer->Create(modal)) {
        m_pPeer.reset();
        return false;
    }
    m_bHasWindow = true;
    if (!modal)
        OpenModeless().push_back(this);
    return true;
}

int CQNLDialog::DoModal()
{
    if (!MakeWindow(true))
        return -1;
    OnInitDialog(); // the focus goes to the first control: the back end's default
    int result = m_nModalResult;
    // OnInitDialog may already have called EndDialog; the modal loop is then not entered at all.
    if (!m_bEnded)
        result = m_pPeer->RunModal();
    // The value given to EndDialog takes precedence over whatever RunModal returned.
    if (m_bEnded)
        result = m_nModalResult;
    // The timers go first, so that UserTimer ignores late ticks. OnDestroy runs while the peer
    // still exists and can still reach the window; PostNcDestroy comes last, when nothing of the
    // window is left.
    m_Timers.clear();
    OnDestroy();
    m_pPeer->Destroy();
    m_pPeer.reset();
    m_bHasWindow = false;
    PostNcDestroy();
    return result;
}

bool CQNLDialog::Create(int templateId, CQNLDialog* parent)
{
    // Id 0, or the id already loaded, keeps the present control states, including values set
    // before the window exists. Another id replaces them all.
    if (templateId != 0 && templateId != m_Template.id) {
        if (const CQNLDialogTemplate* t = QnlFindDialogTemplate(templateId))
            LoadTemplate(*t);
        else
            return false;
    }
    if (parent)
        m_pParent = parent;
    if (!MakeWindow(false))
        return false;
    // A dialog that destroys its window in OnInitDialog (an element that cannot be edited) may
    // delete itself in PostNcDestroy: that runs only after the initialisation has returned.
    m_bInitialising = true;
    OnInitDialog();
    m_bInitialising = false;
    // True is returned here although the window is already gone, so success from Create does not
    // prove that the dialog is still open or even still exists.
    if (m_bDestroyedInInit) {
        m_bDestroyedInInit = false;
        PostNcDestroy(); // may delete this
        return true;
    }
    // A template with kDialogHidden stays invisible until ShowWindow is called.
    if (m_bHasWindow && !(m_Template.style & kDialogHidden))
        m_pPeer->Show(true);
    return true;
}

bool CQNLDialog::ShowWindow(int show)
{
    if (!m_bHasWindow)
        return false;
    // The result is the visibility before the call, not success: showing a hidden dialog returns
    // false.
    const bool was = m_pPeer->IsShown();
    m_pPeer->Show(show != SW_HIDE);
    return was;
}

bool CQNLDialog::IsWindowVisible() const
{
    return m_bHasWindow && m_pPeer->IsShown();
}

bool CQNLDialog::DestroyWindow()
{
    if (!m_bHasWindow)
        return false;
    // A modal window is not torn down here. Ending it lets RunModal return, and DoModal then does
    // the clean-up, so the peer is not destroyed underneath its own loop.
    if (m_bModal) {
        EndDialog(IDCANCEL);
        return true;
    }
    m_Timers.clear();
    OnDestroy();
    m_pPeer->Destroy();
    m_pPeer.reset();
    m_bHasWindow = false;
    // Must come before PostNcDestroy: if that deletes the dialog, the list would otherwise be left
    // with a dangling pointer.
    ForgetModeless(this);
    // Create is still on the call stack and will use its members again; it sees the flag and makes
    // the PostNcDestroy call itself.
    if (m_bInitialising) {
        m_bDestroyedInInit = true;
        return true;
    }
    PostNcDestroy(); // may delete this
    return true;
}

void CQNLDialog::EndDialog(int result)
{
    if (!m_bHasWindow)
        return;
    // A modeless dialog has no caller waiting for a result, so the value is dropped and the window
    // destroyed.
    if (!m_bModal) {
        DestroyWindow();
        return;
    }
    m_nModalResult = result;
    // From here on AcceptsInput and most User* methods refuse input while the loop unwinds. A
    // further EndDialog before DoModal reads the result replaces it.
    m_bEnded = true;
    m_pPeer->EndModal(result);
}

// ---- Default handlers -----------------------------------------------------------------------

bool CQNLDialog::OnInitDialog()
{
    return true;
}

void CQNLDialog::OnOK()
{
    EndDialog(IDOK);
}

void CQNLDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CQNLDialog::OnButtonClicked(int id)
{
    // A registered handler replaces the default action, also for IDOK and IDCANCEL; such a handler
    // has to close the dialog itself if it should close.
    if (CallHandler(m_ClickHandlers, id))
        return;
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

void CQNLDialog::OnEditChanged(int id)
{
    CallHandler(m_EditHandlers, id);
}

void CQNLDialog::OnSelectionChanged(int id)
{
    CallHandler(m_SelHandlers, id);
}

void CQNLDialog::OnSliderMoved(int id, int pos)
{
    CallHandler(m_SliderHandlers, id, pos);
}

void CQNLDialog::OnTimer(int) {}

void CQNLDialog::OnColumnClicked(int id, int column)
{
    CallHandler(m_ColumnHandlers, id, column);
}

void CQNLDialog::OnDoubleClicked(int id)
{
    CallHandler(m_DblClkHandlers, id);
}

bool CQNLDialog::PreTranslateKey(unsigned)
{
    return false;
}

void CQNLDialog::OnClose()
{
    // Closing the window and pressing Escape call OnCancel directly, so a click handler registered
    // for IDCANCEL does not run for them.
    OnCancel();
}

int CQNLDialog::DefaultButtonId() const
{
    // The first matching button in template order wins. The fallback IDOK may name no control at
    // all, a case that OnDialogKey handles.
    for (const CQNLControlState& c : m_Controls)
        if (c.tmpl.kind == CQNLControlKind::kPushButton && (c.tmpl.style & kStyleDefault))
            return c.tmpl.id;
    return IDOK;
}

void CQNLDialog::OnDialogKey(unsigned key)
{
    if (key == VK_ESCAPE) {
        OnCancel();
    } else if (key == VK_RETURN && !(m_Template.style & kDialogToolWindow)) {
        // Tool windows get no default button from Enter. Elsewhere a disabled default button
        // swallows the key, and number fields are checked only when the button is OK, as in
        // UserClick.
        const int id = DefaultButtonId();
        const CQNLControlState* c = FindControl(id);
        if (id == IDOK && RefuseNumberFields())
            return;
        if (!c)
            OnButtonClicked(id); // IDOK without a button still means OK
        else if (c->enabled)
            OnButtonClicked(id);
    }
}

// ---- Controls ---------------------------------------------------------------------------------

const CQNLControlState* CQNLDialog::FindControl(int id) const
{
    // Labels share IDC_STATIC, so a lookup could not tell them apart and finds none. For other
    // duplicate ids the first control is returned.
    if (id == IDC_STATIC)
        return nullptr;
    for (const CQNLControlState& c : m_Controls)
        if (c.tmpl.id == id)
            return &c;
    return nullptr;
}

CQNLControlState* CQNLDialog::MutableControl(int id)
{
    // Reuses the const lookup; removing const is legitimate because this method itself runs on a
    // non-const dialog. The pointer is into m_Controls and is valid until LoadTemplate rebuilds
    // it.
    return const_cast<CQNLControlState*>(FindControl(id));
}

void CQNLDialog::Changed(int id, unsigned what)
{
    const CQNLControlState* c = FindControl(id);
    // Without a peer the state changes silently, which lets a program fill controls before the
    // window exists. A control with redraw off is skipped in the same way.
    if (m_pPeer && (!c || c->redraw))
        m_pPeer->ControlChanged(id, what);
}

void CQNLDialog::SetRedraw(int id, bool redraw)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || c->redraw == redraw)
        return;
    c->redraw = redraw;
    // Changes made while redraw was off were stored but not reported, so text, items, selection
    // and columns are reported together now. This spares a long list one update per added entry.
    if (redraw)
        Changed(id, kChangedText | kChangedItems | kChangedSelection | kChangedColumns);
}

std::string CQNLDialog::GetDlgItemText(int id) const
{
    const CQNLControlState* c = FindControl(id);
    if (!c)
        return std::string();
    // These two kinds have no text of their own: the selected entry is the text, empty without a
    // selection. A combo box returns its text field, which may hold something typed that matches
    // no entry.
    if (c->tmpl.kind == CQNLControlKind::kDropList || c->tmpl.kind == CQNLControlKind::kListBox)
        return c->curSel >= 0 ? c->items[c->curSel] : std::string();
    return c->text;
}

void CQNLDialog::SetDlgItemText(int id, const std::string& text)
{
    CQNLControlState* c = MutableControl(id);
    if (!c)
        return;
    // A text that matches no entry gives index -1 and so clears the selection.
    if (c->tmpl.kind == CQNLControlKind::kDropList) {
        // A drop list shows only its entries: the text selects the matching one.
        SetCurSel(id, FindStringExact(id, text));
        return;
    }
    // There is no test for an unchanged text. An edit handler that sets its own field is therefore
    // called again from within itself and must stop that recursion; before the window exists no
    // handler runs.
    c->text = text;
    Changed(id, kChangedText);
    // Edit controls report every change, also the program's own (as EN_CHANGE does).
    if (m_bHasWindow && (c->tmpl.kind == CQNLControlKind::kEdit || c->tmpl.kind == CQNLControlKind::kRichEdit))
        OnEditChanged(id);
}

int CQNLDialog::GetDlgItemInt(int id, bool* ok) const
{
    const std::string text = GetDlgItemText(id);
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // Text after the number is accepted: "12 mm" gives 12, while "abc" gives 0 with ok false. The
    // range test matters where long is wider than int: 3000000000 is refused instead of being cut
    // off.
    const bool good = end != begin && errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
    if (ok)
        *ok = good;
    return good ? static_cast<int>(value) : 0;
}

void CQNLDialog::SetDlgItemInt(int id, int value)
{
    SetDlgItemText(id, std::to_string(value));
}

bool CQNLDialog::GetDlgItemFloat(int id, float& value) const
{
    return ParseFloatC(GetDlgItemText(id).c_str(), value);
}

bool CQNLDialog::GetDlgItemDouble(int id, double& value) const
{
    return ParseDoubleC(GetDlgItemText(id).c_str(), value);
}

void CQNLDialog::SetDlgItemFloat(int id, double value)
{
    // m_FloatFormat is a printf-style format and has to consume exactly one double.
    SetDlgItemText(id, StrFormat(m_FloatFormat.c_str(), value));
}

int CQNLDialog::IsDlgButtonChecked(int id) const
{
    const CQNLControlState* c = FindControl(id);
    return c ? c->check : 0;
}

void CQNLDialog::CheckDlgButton(int id, int check)
{
    CQNLControlState* c = MutableControl(id);
    // Other radios of the group are left alone here; CheckRadioButton clears them. No click
    // handler runs for a check set by the program.
    if (!c || c->check == check)
        return;
    c->check = check;
    Changed(id, kChangedCheck);
}

void CQNLDialog::CheckRadioButton(int firstId, int lastId, int checkId)
{
    // Membership goes by id alone, so the range must not enclose foreign controls. With 10 to 13
    // and checkId 12, control 12 gets 1 and 10, 11 and 13 get 0; a checkId outside the range
    // clears all of them.
    for (CQNLControlState& c : m_Controls) {
        const int id = c.tmpl.id;
        if (id < firstId || id > lastId)
            continue;
        const int check = id == checkId ? 1 : 0;
        if (c.check != check) {
            c.check = check;
            Changed(id, kChangedCheck);
        }
    }
}

int CQNLDialog::GetCheckedRadioButton(int firstId, int lastId) const
{
    for (const CQNLControlState& c : m_Controls)
        if (c.tmpl.id >= firstId && c.tmpl.id <= lastId && c.check)
            return c.tmpl.id;
    return 0;
}

void CQNLDialog::SetCheckAndGroup(CQNLControlState& radio)
{
    // The radio's group runs from the last kStyleGroup radio at or before it to the next one.
    const auto self = static_cast<size_t>(&radio - m_Controls.data());
    size_t first = self;
    // The group follows template order, not ids. For radios A (kStyleGroup), B, C, D
    // (kStyleGroup), a click on C walks back to A, then forward until D stops it: C gets 1, A and
    // B get 0.
    while (first > 0 && !(m_Controls[first].tmpl.style & kStyleGroup) &&
           m_Controls[first - 1].tmpl.kind == CQNLControlKind::kRadio)
        --first;
    for (size_t i = first; i < m_Controls.size(); ++i) {
        CQNLControlState& c = m_Controls[i];
        if (c.tmpl.kind != CQNLControlKind::kRadio || (i > first && (c.tmpl.style & kStyleGroup)))
            break;
        const int check = i == self ? 1 : 0;
        if (c.check != check) {
            c.check = check;
            Changed(c.tmpl.id, kChangedCheck);
        }
    }
}

// ---- Lists ------------------------------------------------------------------------------------

int CQNLDialog::AddString(int id, const std::string& text)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || !IsList(*c))
        return -1;
    int index = static_cast<int>(c->items.size());
    // upper_bound puts an entry behind its equals and needs the items to be sorted already. The
    // comparison is by character code, so "Z" comes before "a". InsertString itself ignores the
    // sort style.
    if (c->tmpl.style & kStyleSort)
        index = static_cast<int>(std::upper_bound(c->items.begin(), c->items.end(), text) - c->items.begin());
    return InsertString(id, index, text);
}

int CQNLDialog::InsertString(int id, int index, const std::string& text)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || !IsList(*c))
        return -1;
    const int count = static_cast<int>(c->items.size());
    if (index < 0 || index > count)
        index = count;
    // items, itemData and selected run in parallel, joined by subItems for report lists; each
    // insertion or removal has to touch all of them, or data would move to the wrong entry.
    c->items.insert(c->items.begin() + index, text);
    c->itemData.insert(c->itemData.begin() + index, 0);
    c->selected.insert(c->selected.begin() + index, false);
    if (c->tmpl.kind == CQNLControlKind::kReportList)
        c->subItems.insert(c->subItems.begin() + index, std::vector<std::string>());
    // Keeps the same entry current: with curSel 1, inserting at 1 pushes that entry to 2. An empty
    // selection, -1, is below all indices and stays.
    if (c->curSel >= index)
        ++c->curSel;
    Changed(id, kChangedItems | kChangedSelection);
    return index;
}

int CQNLDialog::DeleteString(int id, int index)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || !IsList(*c) || index < 0 || index >= static_cast<int>(c->items.size()))
        return -1;
    c->items.erase(c->items.begin() + index);
    c->itemData.erase(c->itemData.begin() + index);
    c->selected.erase(c->selected.begin() + index);
    // subItems is filled for report lists only, hence the separate size test.
    if (index < static_cast<int>(c->subItems.size()))
        c->subItems.erase(c->subItems.begin() + index);
    // Deleting the current entry leaves none selected; deleting one before it shifts the index, so
    // curSel 3 becomes 2 after removing entry 1. The selection handler is not called.
    if (c->curSel == index)
        c->curSel = -1;
    else if (c->curSel > index)
        --c->curSel;
    Changed(id, kChangedItems | kChangedSelection);
    // This is the number of entries left, not an index; -1 marks a failed call.
    return static_cast<int>(c->items.size());
}

void CQNLDialog::ResetContent(int id)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || !IsList(*c))
        return;
    // The entries go, but the columns of a report list stay.
    c->items.clear();
    c->itemData.clear();
    c->selected.clear();
    c->subItems.clear();
    c->curSel = -1;
    Changed(id, kChangedItems | kChangedSelection);
}

int CQNLDialog::GetCount(int id) const
{
    const CQNLControlState* c = FindControl(id);
    // -1 means there is no such list, which keeps it distinct from the 0 of an empty one.
    return c && IsList(*c) ? static_cast<int>(c->items.size()) : -1;
}

std::string CQNLDialog::GetLBText(int id, int index) const
{
    const CQNLControlState* c = FindControl(id);
    if (!c || !IsList(*c) || index < 0 || index >= static_cast<int>(c->items.size()))
        return std::string();
    return c->items[index];
}

int CQNLDialog::FindStringExact(int id, const std::string& text) const
{
    const CQNLControlState* c = FindControl(id);
    if (!c || !IsList(*c))
        return -1;
    // The comparison is case-sensitive, and among duplicates the first index is returned.
    for (size_t i = 0; i < c->items.size(); ++i)
        if (c->items[i] == text)
            return static_cast<int>(i);
    return -1;
}

void CQNLDialog::SetItemData(int id, int index, intptr_t data)
{
    CQNLControlState* c = MutableControl(id);
    if (c && IsList(*c) && index >= 0 && index < static_cast<int>(c->items.size()))
        c->itemData[index] = data;
}

intptr_t CQNLDialog::GetItemData(int id, int index) const
{
    const CQNLControlState* c = FindControl(id);
    // The -1 for a bad index cannot be told from a stored -1. Entries without data of their own
    // hold 0.
    if (!c || !IsList(*c) || index < 0 || index >= static_cast<int>(c->items.size()))
        return -1;
    return c->itemData[index];
}

int CQNLDialog::GetCurSel(int id) const
{
    const CQNLControlState* c = FindControl(id);
    return c && IsList(*c) ? c->curSel : -1;
}

int CQNLDialog::SetCurSel(int id, int index)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || !IsList(*c))
        return -1;
    // An index out of range clears the selection instead of being refused, so -1 comes back for
    // it.
    if (index < -1 || index >= static_cast<int>(c->items.size()))
        index = -1;
    c->curSel = index;
    // Single-selection lists mirror curSel in the flags. With multiple selection the flags are
    // left as they are, and just the current entry moves.
    if (!IsMultiSel(*c))
        for (size_t i = 0; i < c->selected.size(); ++i)
            c->selected[i] = static_cast<int>(i) == index;
    unsigned what = kChangedSelection;
    // Choosing an entry overwrites the combo box's text field; clearing the selection leaves the
    // typed text in place. Neither the edit nor the selection handler is called: UserSelect does
    // the latter for the user's choice.
    if (c->tmpl.kind == CQNLControlKind::kComboBox && index >= 0) {
        c->text = c->items[index];
        what |= kChangedText;
    }
    Changed(id, what);
    return index;
}

bool CQNLDialog::GetSel(int id, int index) const
{
    const CQNLControlState* c = FindControl(id);
    if (!c || !IsList(*c) || index < 0 || index >= static_cast<int>(c->items.size()))
        return false;
    return IsMultiSel(*c) ? c->selected[index] : c->curSel == index;
}

void CQNLDialog::SetSel(int id, int index, bool select)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || !IsList(*c))
        return;
    // For single selection, select false clears the selection whatever index was passed.
    if (!IsMultiSel(*c)) {
        SetCurSel(id, select ? index : -1);
        return;
    }
    // Index -1 applies to every entry, as the list box does.
    for (size_t i = 0; i < c->selected.size(); ++i)
        if (index == -1 || static_cast<int>(i) == index)
            c->selected[i] = select;
    // The entry selected last becomes the current one; deselecting, or addressing all entries with
    // -1, does not move it.
    if (select && index >= 0 && index < static_cast<int>(c->items.size()))
        c->curSel = index;
    Changed(id, kChangedSelection);
}

std::vector<int> CQNLDialog::GetSelItems(int id) const
{
    std::vector<int> indices;
    const CQNLControlState* c = FindControl(id);
    if (!c || !IsList(*c))
        return indices;
    if (!IsMultiSel(*c)) {
        if (c->curSel >= 0)
            indices.push_back(c->curSel);
        return indices;
    }
    // The indices come out in ascending order, not in the order in which they were selected.
    for (size_t i = 0; i < c->selected.size(); ++i)
        if (c->selected[i])
            indices.push_back(static_cast<int>(i));
    return indices;
}

// ---- Slider and progress ----------------------------------------------------------------------

void CQNLDialog::SetRange(int id, int minimum, int maximum)
{
    CQNLControlState* c = MutableControl(id);
    if (!c)
        return;
    // std::clamp needs minimum <= maximum here and in the methods that clamp later. SetRange(10,
    // 0) with position 15 is stored as 0 to 10, and the position is pulled to 10.
    if (maximum < minimum)
        std::swap(minimum, maximum);
    c->rangeMin = minimum;
    c->rangeMax = maximum;
    unsigned what = kChangedRange;
    const int clamped = std::clamp(c->pos, minimum, maximum);
    if (clamped != c->pos) {
        c->pos = clamped;
        what |= kChangedPos;
    }
    Changed(id, what);
}

void CQNLDialog::GetRange(int id, int& minimum, int& maximum) const
{
    const CQNLControlState* c = FindControl(id);
    minimum = c ? c->rangeMin : 0;
    maximum = c ? c->rangeMax : 0;
}

void CQNLDialog::SetPos(int id, int pos)
{
    CQNLControlState* c = MutableControl(id);
    if (!c)
        return;
    // Set the range before the position: with 0 to 10 in force, 50 is stored as 10, and widening
    // the range later does not bring 50 back.
    c->pos = std::clamp(pos, c->rangeMin, c->rangeMax);
    Changed(id, kChangedPos);
}

int CQNLDialog::GetPos(int id) const
{
    const CQNLControlState* c = FindControl(id);
    return c ? c->pos : 0;
}

// ---- Enable, show, focus, caption, timers, placement ------------------------------------------

void CQNLDialog::SetHorizontalExtent(int id, int pixels)
{
    CQNLControlState* c = MutableControl(id);
    // The extent is stored for list boxes alone; other kinds ignore the call.
    if (!c || c->tmpl.kind != CQNLControlKind::kListBox || c->horizontalExtent == pixels)
        return;
    c->horizontalExtent = pixels;
    Changed(id, kChangedExtent);
}

int CQNLDialog::GetHorizontalExtent(int id) const
{
    const CQNLControlState* c = FindControl(id);
    return c ? c->horizontalExtent : 0;
}

void CQNLDialog::SetDlgItemTextColor(int id, long color, bool underline)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || (c->textColor == color && c->underline == underline))
        return;
    c->textColor = color;
    c->underline = underline;
    Changed(id, kChangedLook);
}

void CQNLDialog::EnableDlgItem(int id, bool enable)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || c->enabled == enable)
        return;
    c->enabled = enable;
    Changed(id, kChangedEnabled);
}

bool CQNLDialog::IsDlgItemEnabled(int id) const
{
    const CQNLControlState* c = FindControl(id);
    return c && c->enabled;
}

void CQNLDialog::ShowDlgItem(int id, bool show)
{
    CQNLControlState* c = MutableControl(id);
    if (!c || c->visible == show)
        return;
    c->visible = show;
    Changed(id, kChangedVisible);
}

bool CQNLDialog::IsDlgItemVisible(int id) const
{
    const CQNLControlState* c = FindControl(id);
    return c && c->visible;
}

void CQNLDialog::GotoDlgCtrl(int id)
{
    // Without a peer the request is lost; it is not remembered for a window made later.
    if (m_pPeer && FindControl(id))
        m_pPeer->SetFocusTo(id);
}

void CQNLDialog::SetWindowText(const std::string& caption)
{
    m_Caption = caption;
    if (m_pPeer)
        m_pPeer->CaptionChanged();
}

void CQNLDialog::SetTimer(int timerId, int milliseconds)
{
    if (!m_bHasWindow)
        return;
    // Setting a running timer again passes the new interval to the peer without a second list
    // entry, so one KillTimer is enough to remove it.
    if (!HasTimer(timerId))
        m_Timers.push_back(timerId);
    m_pPeer->StartTimer(timerId, milliseconds);
}

void CQNLDialog::KillTimer(int timerId)
{
    auto it = std::find(m_Timers.begin(), m_Timers.end(), timerId);
    if (it == m_Timers.end())
        return;
    // Taken off the list before the peer stops it: UserTimer looks there, so a tick that still
    // arrives is ignored.
    m_Timers.erase(it);
    if (m_pPeer)
        m_pPeer->KillTimer(timerId);
}

bool CQNLDialog::HasTimer(int timerId) const
{
    return std::find(m_Timers.begin(), m_Timers.end(), timerId) != m_Timers.end();
}

void CQNLDialog::GetWindowRect(int& left, int& top, int& right, int& bottom) const
{
    left = top = right = bottom = 0;
    if (m_pPeer)
        m_pPeer->GetWindowRect(left, top, right, bottom);
}

void CQNLDialog::MoveWindow(int left, int top, int cx, int cy)
{
    if (m_pPeer)
        m_pPeer->MoveWindow(left, top, cx, cy);
}

// ---- The user's input -------------------------------------------------------------------------

bool CQNLDialog::AcceptsInput(const CQNLControlState* control) const
{
    // The common gate for input to a control. It also accepts a null pointer, so callers can pass
    // the result of MutableControl unchecked and use it once this returns true.
    return m_bHasWindow && !m_bEnded && control && control->enabled && control->visible;
}

bool CQNLDialog::UserSetText(int id, const std::string& text)
{
    CQNLControlState* c = MutableControl(id);
    if (!AcceptsInput(c) || !HasEditField(*c) || (c->tmpl.style & kStyleReadOnly))
        return false;
    const std::string before = c->text;
    if (c->text != text) {
        c->text = text;
        Changed(id, kChangedText);
    }
    if (c->tmpl.kind == CQNLControlKind::kEdit && !(c->tmpl.style & kStyleMultiLine)) {
        // The old text is kept from the first change only. A field holding "5" that becomes "52"
        // and then "52x" still has "5" as its earlier text, which is what RefuseTypedNumber
        // receives.
        if (m_nTypedEdit != id)
            m_TypedEditBefore = before;
        m_nTypedEdit = id;
    }
    // Called last because the handler may close the dialog. It also runs when the text is the same
    // as before.
    OnEditChanged(id);
    return true;
}

bool CQNLDialog::UserLeaveEdit(int id)
{
    if (!m_bHasWindow || m_bEnded || m_nTypedEdit != id)
        return false;
    // The result of the check is dropped: true means that the edit was the one being typed into,
    // not that its text was accepted.
    TakeTypedEdit();
    return true;
}

bool CQNLDialog::TakeTypedEdit()
{
    const int id = m_nTypedEdit;
    // Cleared before any check or handler runs, so that input arriving from within them does not
    // take the same edit a second time.
    m_nTypedEdit = 0;
    // The number check comes first; OnEditFocusLost sees only text that passed it.
    if (RefuseTypedNumber(id, m_TypedEditBefore))
        return false;
    // Both members are emptied before OnEditFocusLost and read after it, so what they hold then
    // stems from this one call: a notice for the status line and a refusal by the dialog.
    m_ClampNotice.clear();
    m_bTypedEditRefused = false;
    OnEditFocusLost(id);
    if (!m_ClampNotice.empty())
        QnlUI().SetStatusText(m_ClampNotice, 0);
    m_ClampNotice.clear();
    const bool refused = m_bTypedEditRefused;
    m_bTypedEditRefused = false;
    return !refused;
}

bool CQNLDialog::UserClick(int id)
{
    CQNLControlState* c = MutableControl(id);
    if (!AcceptsInput(c) || !IsButton(*c))
        return false;
    // The check state changes before OnButtonClicked, so a handler already reads the new value.
    if (c->tmpl.kind == CQNLControlKind::kCheckBox) {
        // A box in the mixed state (2) becomes checked, as an unchecked one does.
        c->check = c->check == 1 ? 0 : 1;
        Changed(id, kChangedCheck);
    } else if (c->tmpl.kind == CQNLControlKind::kRadio) {
        SetCheckAndGroup(*c);
        // A click on the checked radio leaves it checked, whatever the widget did.
        Changed(id, kChangedCheck);
    }
    // A push button takes the field being typed into first (the click takes the focus from
    // it: a tool window's action buttons as OK); when the field refuses the text (its number
    // field or the dialog's own check), the button does not act. OK is refused while a number
    // field holds text it does not take. Cancel leaves the typed text unchecked.
    const bool push = c->tmpl.kind == CQNLControlKind::kPushButton || c->tmpl.kind == CQNLControlKind::kIconButton;
    if (push && id != IDCANCEL && m_nTypedEdit && m_nTypedEdit != id && !TakeTypedEdit())
        return true;
    // Taking the typed field may have closed or ended the dialog, and OK must not act on it again.
    // True is still returned, because the click was received even though it had no effect.
    if (id == IDOK && (!m_bHasWindow || m_bEnded || RefuseNumberFields()))
        return true;
    OnButtonClicked(id);
    return true;
}

bool CQNLDialog::UserSelect(int id, int index)
{
    CQNLControlState* c = MutableControl(id);
    if (!AcceptsInput(c) || !IsList(*c) || index < 0 || index >= static_cast<int>(c->items.size()))
        return false;
    // A plain choice in a multiple-selection list replaces the whole selection. UserSelectItems
    // hands single-selection lists back to this method, and the two opposite conditions keep the
    // calls from circling.
    if (IsMultiSel(*c))
        return UserSelectItems(id, {index});
    SetCurSel(id, index);
    // Runs also when the chosen entry was already selected.
    OnSelectionChanged(id);
    return true;
}

bool CQNLDialog::UserSelectItems(int id, const std::vector<int>& indices)
{
    CQNLControlState* c = MutableControl(id);
    if (!AcceptsInput(c) || !IsList(*c))
        return false;
    const int count = static_cast<int>(c->items.size());
    // All indices are checked before the first flag changes, so one bad index leaves the selection
    // untouched.
    for (int i : indices)
        if (i < 0 || i >= count)
            return false;
    if (!IsMultiSel(*c)) {
        if (indices.size() != 1)
            return false;
        return UserSelect(id, indices.front());
    }
    std::fill(c->selected.begin(), c->selected.end(), false);
    for (int i : indices)
        c->selected[i] = true;
    // The last index in the caller's order becomes current: {4, 1} makes 1 current, though
    // GetSelItems lists 1 and then 4. An empty list clears the selection.
    c->curSel = indices.empty() ? -1 : indices.back();
    Changed(id, kChangedSelection);
    OnSelectionChanged(id);
    return true;
}

bool CQNLDialog::UserMoveSlider(int id, int pos)
{
    CQNLControlState* c = MutableControl(id);
    if (!AcceptsInput(c) || c->tmpl.kind != CQNLControlKind::kSlider)
        return false;
    // On a range of 0 to 100 a move to 120 ends at 100, and the handler gets 100. It is called
    // even when the position did not change.
    pos = std::clamp(pos, c->rangeMin, c->rangeMax);
    if (pos != c->pos) {
        c->pos = pos;
        Changed(id, kChangedPos);
    }
    OnSliderMoved(id, pos);
    return true;
}

bool CQNLDialog::UserChooseColor(int id, int colorRef)
{
    CQNLControlState* c = MutableControl(id);
    if (!AcceptsInput(c) || c->tmpl.kind != CQNLControlKind::kColorChooser)
        return false;
    // The colour is kept in pos, within the range that LoadTemplate set, and can be read with
    // GetPos. No handler is called for it.
    colorRef = std::clamp(colorRef, c->rangeMin, c->rangeMax);
    if (colorRef != c->pos) {
        c->pos = colorRef;
        Changed(id, kChangedPos);
    }
    return true;
}

bool CQNLDialog::UserResize(int cx, int cy)
{
    if (!m_bHasWindow || m_bEnded)
        return false;
    // The size is raised to the minimum first, so the peer and OnSize get the same numbers. With a
    // minimum width of 300, a request for 200 gives 300.
    cx = std::max(cx, m_MinTrack[0]);
    cy = std::max(cy, m_MinTrack[1]);
    m_pPeer->ClientResized(cx, cy);
    OnSize(cx, cy);
    return true;
}

bool CQNLDialog::UserTimer(int timerId)
{
    // A tick for a timer that has been killed, or that was never set, is refused.
    if (!m_bHasWindow || !HasTimer(timerId))
        return false;
    OnTimer(timerId);
    return true;
}

bool CQNLDialog::UserKey(unsigned key, bool previewed)
{
    if (!m_bHasWindow || m_bEnded)
        return false;
    // Enter takes the edit being typed into as leaving it would; a refused text ends there, as
    // a push button's click does.
    if (key == VK_RETURN && m_nTypedEdit && !TakeTypedEdit())
        return true;
    // previewed tells that PreTranslateKey has already seen the key, so it is not offered twice.
    // The window is tested again because taking the typed edit may have run a handler that closed
    // it.
    if (m_bHasWindow && !m_bEnded && !previewed && PreTranslateKey(key))
        return true;
    // The preview may have ended the dialog.
    if (m_bHasWindow && !m_bEnded)
        OnDialogKey(key);
    return true;
}

bool CQNLDialog::UserPreviewKey(unsigned key)
{
    if (!m_bHasWindow || m_bEnded)
        return false;
    // A successful take clears m_nTypedEdit, so a following UserKey for the same Enter does not
    // take the edit again. True means the key is used up, also when the text was refused.
    if (key == VK_RETURN && m_nTypedEdit && !TakeTypedEdit())
        return true;
    return m_bHasWindow && !m_bEnded && PreTranslateKey(key);
}

bool CQNLDialog::UserWheel(unsigned flags, int delta, int screenX, int screenY)
{
    if (!m_bHasWindow || m_bEnded)
        return false;
    return OnDialogWheel(flags, delta, screenX, screenY);
}

bool CQNLDialog::UserColumnClick(int id, int column)
{
    CQNLControlState* c = MutableControl(id);
    if (!AcceptsInput(c) || c->tmpl.kind != CQNLControlKind::kReportList || column < 0 ||
        column >= static_cast<int>(c->columns.size()))
        return false;
    // Nothing is sorted here; the entries stay in place unless the handler rearranges them.
    OnColumnClicked(id, column);
    return true;
}

bool CQNLDialog::UserDoubleClick(int id, int index)
{
    CQNLControlState* c = MutableControl(id);
    if (!AcceptsInput(c) || !IsList(*c) || index < 0 || index >= static_cast<int>(c->items.size()))
        return false;
    // The first click of the two selects the entry (when it was not already).
    if ((!GetSel(id, index) || c->curSel != index) && !UserSelect(id, index))
        return false;
    if (m_bHasWindow && !m_bEnded) // the selection's handler may have ended a modal dialog
        OnDoubleClicked(id);
    return true;
}

bool CQNLDialog::UserClose()
{
    if (!m_bHasWindow || m_bEnded)
        return false;
    OnClose();
    // True says that the request was delivered, not that the window closed: OnClose leads to
    // OnCancel, and the dialog decides there.
    return true;
}
