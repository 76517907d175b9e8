#pragma once
// The dialog base of every dialog of the program, modal or modeless. A dialog is built from a
// template (platform/CQNLDialogTemplate.h) and handles its messages by control id: init, OK,
// Cancel, button clicked, edit changed, selection changed, slider moved, timer, close. Its code
// reads and writes controls by id (text, int, float in the dialog's own format, check state,
// list entries and selection, slider and progress positions, enable, show).
//
// The values of all controls are kept here; a back end (a CQNLDialogPeer) shows them. The Qt
// back end builds real widgets and feeds the user's input into the User... operations; the
// headless back end (the default) shows nothing, so a test sets controls and presses buttons
// through the same User... operations and reads the results.
//
// Modal: DoModal() returns the value given to EndDialog (IDOK, IDCANCEL, ...). Modeless:
// Create(), ShowWindow(), DestroyWindow(); a modeless dialog that owns itself deletes itself in
// PostNcDestroy.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLOwnerDraw.h"
#include "platform/CQNLUserInterface.h"

class CQNLDialog;
struct CQNLNumberField;

// ShowWindow arguments.
enum : int { SW_HIDE = 0, SW_SHOW = 5 };

// One control's state.
struct CQNLControlState {
    CQNLControlTemplate tmpl;
    std::string text;
    int check = 0;                 // check box and radio: 0, 1 (2 indeterminate)
    std::vector<std::string> items; // list box, combo box, drop list; report list: column 0
    std::vector<intptr_t> itemData;
    std::vector<std::vector<std::string>> subItems; // report list: texts of columns 1... per row
    std::vector<std::string> columns;               // report list: column titles
    std::vector<int> columnWidths;                  // report list: widths in dialog units
    std::vector<bool> selected;    // list box entries selected (multiple selection)
    int curSel = -1;               // selected or caret entry, -1 none
    int rangeMin = 0;              // slider and progress range
    int rangeMax = 100;
    int pos = 0;
    bool enabled = true;
    bool visible = true;
    bool redraw = true;            // off: the back end is not told of changes (SetRedraw)
    bool placed = false;           // moved by the program: rect holds its client pixels
    CQNLRect rect;
    int horizontalExtent = 0;      // list box: width in pixels its horizontal scrolling covers
    long textColor = -1;           // static: own text colour (a Windows colour), -1 the default
    bool underline = false;        // static: underlined text
    int scrolledLines = 0;         // rich edit: lines scrolled by LineScroll since creation
};

// What changed in a control, for the back end (bits).
enum : unsigned {
    kChangedText = 1u << 0,
    kChangedCheck = 1u << 1,
    kChangedItems = 1u << 2,
    kChangedSelection = 1u << 3,
    kChangedRange = 1u << 4,
    kChangedPos = 1u << 5,
    kChangedEnabled = 1u << 6,
    kChangedVisible = 1u << 7,
    kChangedLook = 1u << 8, // an owner-drawn control asks to be drawn again
    kChangedColumns = 1u << 9, // report list: columns, their titles and widths
    kChangedGeometry = 1u << 10, // the control was moved or sized (CQNLControlState::rect)
    kChangedExtent = 1u << 11,   // list box: horizontal extent
    kChangedScroll = 1u << 12,   // rich edit: scrolled by lines (LineScroll)
};

// The back end of one dialog: shows it and reports the user's input back through the dialog's
// User... operations.
class CQNLDialogPeer {
public:
    virtual ~CQNLDialogPeer() = default;
    // Builds the window and its controls from the dialog's control states (not shown yet).
    virtual bool Create(bool modal) = 0;
    // Shows the modal window and runs until EndModal; returns its result.
    virtual int RunModal() = 0;
    virtual void EndModal(int result) = 0;
    virtual void Show(bool show) = 0;
    virtual bool IsShown() const = 0;
    // Removes the window; no input reaches the dialog afterwards.
    virtual void Destroy() = 0;
    // A control's state changed in the program (what: kChanged... bits).
    virtual void ControlChanged(int id, unsigned what) = 0;
    virtual void CaptionChanged() = 0;
    virtual void SetFocusTo(int id) = 0;
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
    // The window's outer rectangle in screen pixels, and moving it (size kept when cx, cy < 0).
    virtual void GetWindowRect(int& left, int& top, int& right, int& bottom) const = 0;
    virtual void MoveWindow(int left, int top, int cx, int cy) = 0;

    // ---- Owner-drawn controls and the tip box (defaults: no window geometry of its own) ------
    // A control's rectangle in the dialog's client pixels; false: the dialog reckons it.
    virtual bool GetControlRect(int /*id*/, CQNLRect& /*rect*/) const { return false; }
    // The client area's top-left corner in screen pixels; false: the window's corner.
    virtual bool GetClientOrigin(CQNLScreenPoint& /*origin*/) const { return false; }

    // ---- Resizable windows (defaults: the window's own size) -----------------------------------
    // The client area's size in pixels; false: the dialog reckons it from the window.
    virtual bool GetClientSize(int& /*cx*/, int& /*cy*/) const { return false; }
    // The smallest client size the user may drag the window to, and whether the size grip shows.
    virtual void SetResizing(int /*minCx*/, int /*minCy*/, bool /*grip*/) {}
    // The client area took the new size (the window itself did not report it).
    virtual void ClientResized(int /*cx*/, int /*cy*/) {}
    // The screen's work area in screen pixels; false: none known.
    virtual bool GetWorkArea(CQNLRect& /*area*/) const { return false; }
    // Extent of a text in the dialog's font; false: the dialog reckons it.
    virtual bool MeasureText(const std::string& /*text*/, int& /*cx*/, int& /*cy*/) const { return false; }
    // The control (0: none) takes the mouse capture.
    virtual void SetCapture(int /*id*/) {}
    // The dialog's tip box (GetTipBox) was saved, drawn or taken away.
    virtual void TipBoxChanged() {}
    // The control's tool tip (GetToolTip) was set, changed or removed.
    virtual void ToolTipChanged(int /*id*/) {}
};

// Creates the back end of a dialog.
using CQNLDialogPeerFactory = std::function<std::unique_ptr<CQNLDialogPeer>(CQNLDialog&)>;
// Installs the back end of all dialogs created from now on (null: the headless default).
void SetQnlDialogPeerFactory(CQNLDialogPeerFactory factory);

class CQNLDialog {
public:
    // A dialog of the program's template with that resource id.
    explicit CQNLDialog(int templateId, CQNLDialog* parent = nullptr);
    // A dialog of a template the caller keeps alive.
    explicit CQNLDialog(const CQNLDialogTemplate& dialogTemplate, CQNLDialog* parent = nullptr);
    virtual ~CQNLDialog();
    CQNLDialog(const CQNLDialog&) = delete;
    CQNLDialog& operator=(const CQNLDialog&) = delete;

    // ---- Life -------------------------------------------------------------------------
    // Runs the dialog modally: window, OnInitDialog, input until EndDialog; returns the value
    // given to EndDialog. -1 when the template is missing or the window cannot be made.
    virtual int DoModal();
    // Creates the modeless window and runs OnInitDialog; shows it unless the template is
    // hidden. False when the template is missing or the window cannot be made.
    virtual bool Create(int templateId = 0, CQNLDialog* parent = nullptr);
    bool ShowWindow(int show);
    // Removes a modeless window: OnDestroy, the window goes, then PostNcDestroy (where a
    // self-owning dialog deletes itself). Nothing when there is no window.
    bool DestroyWindow();
    // Ends the dialog: a modal one returns result from DoModal; a modeless one is destroyed.
    void EndDialog(int result);
    bool IsWindow() const { return m_bHasWindow; }
    bool IsModal() const { return m_bModal; }
    bool IsWindowVisible() const;
    int GetTemplateId() const { return m_Template.id; }
    const CQNLDialogTemplate& GetTemplate() const { return m_Template; }
    CQNLDialog* GetParent() const { return m_pParent; }
    // The number field of the control in this dialog, or null: the declared one
    // (QnlFindNumberField for the template and the caption). A dialog whose field's range
    // follows its state gives that field with the range it holds now; the base checks the
    // typed text against it when the field is left and on OK.
    virtual const CQNLNumberField* NumberField(int id) const;

    // ---- Handlers by control id (override; defaults below) ----------------------------------
    // After the window and its controls exist. Return true to let the focus go to the first
    // control. Default: true.
    virtual bool OnInitDialog();
    // The value the dialog keeps for a number edit (the member the edit shows) set as its
    // opener sets it before the dialog opens; it shows when OnInitDialog runs. False when the
    // dialog keeps no number for the edit (default).
    virtual bool SetKeptNumber(int /*id*/, double /*value*/) { return false; }
    // Default: EndDialog(IDOK) / EndDialog(IDCANCEL).
    virtual void OnOK();
    virtual void OnCancel();
    // A push button, check box or radio button was clicked (after its check state changed).
    // Default: the handler registered with OnClicked for the id; IDOK runs OnOK and IDCANCEL
    // OnCancel when none is registered.
    virtual void OnButtonClicked(int id);
    // The text of an edit control (or the edit field of a combo box) changed, by the user or by
    // the program. Default: the registered handler.
    virtual void OnEditChanged(int id);
    // A single-line edit lost the focus (or took Enter) after the user typed. Default: nothing.
    virtual void OnEditFocusLost(int id) {}
    // The selection of a list box, combo box or drop list changed by the user. Default: the
    // registered handler.
    virtual void OnSelectionChanged(int id);
    // The user moved a slider to pos. Default: the registered handler.
    virtual void OnSliderMoved(int id, int pos);
    virtual void OnTimer(int timerId);
    // The right mouse button was released over a list box. Default: nothing.
    virtual void OnListRightButtonUp(int id) {}
    // A report list's column header was clicked. Default: the registered handler.
    virtual void OnColumnClicked(int id, int column);
    // A list entry was double-clicked (it is the selected entry by then). Default: the
    // registered handler.
    virtual void OnDoubleClicked(int id);
    // Every key press in the dialog, whichever control has the focus, comes here first; true
    // takes the key (the control and the dialog's key handling do not see it). Default: false.
    virtual bool PreTranslateKey(unsigned key);
    // The window's close box. Default: OnCancel.
    virtual void OnClose();
    // Enter or Esc reached the dialog (not taken by a multi-line edit). Default: Enter presses
    // the default button (IDOK when none is marked), except in tool dialogs where it does
    // nothing; Esc runs OnCancel.
    virtual void OnDialogKey(unsigned key);
    // The mouse wheel was turned over the window where no control took it: the key flags
    // (MK_...), the turn in 1/120 notches (positive away from the user) and the pointer in
    // screen pixels. True when the dialog used it. Default: false (the wheel does nothing).
    virtual bool OnDialogWheel(unsigned flags, int delta, int screenX, int screenY) { return false; }
    // The window is about to go / has gone (modeless). Defaults: nothing.
    // The window's size changed (client width and height in pixels). Default: nothing.
    virtual void OnSize(int cx, int cy) {}
    virtual void OnDestroy() {}
    virtual void PostNcDestroy() {}

    // Handler registration, read like a message map in the constructor of a dialog.
    void OnClicked(int id, std::function<void()> handler) { m_ClickHandlers[id] = std::move(handler); }
    void OnEditChange(int id, std::function<void()> handler) { m_EditHandlers[id] = std::move(handler); }
    void OnSelChange(int id, std::function<void()> handler) { m_SelHandlers[id] = std::move(handler); }
    void OnSlider(int id, std::function<void(int)> handler) { m_SliderHandlers[id] = std::move(handler); }
    void OnHeaderClick(int id, std::function<void(int)> handler) { m_ColumnHandlers[id] = std::move(handler); }
    void OnDblClk(int id, std::function<void()> handler) { m_DblClkHandlers[id] = std::move(handler); }

    // ---- Control access by id ---------------------------------------------------------------
    // Unknown ids read as empty / 0 and ignore writes.
    bool HasControl(int id) const { return FindControl(id) != nullptr; }
    std::string GetDlgItemText(int id) const;
    // Sets the text (an edit control then sends its change notice, as it would on Windows).
    void SetDlgItemText(int id, const std::string& text);
    // The text as an integer; ok (when given) tells whether it held one. Reads 0 when not.
    int GetDlgItemInt(int id, bool* ok = nullptr) const;
    void SetDlgItemInt(int id, int value);
    // Reads the text as a "%f" number (C locale); false and value unchanged when it holds none.
    bool GetDlgItemFloat(int id, float& value) const;
    bool GetDlgItemDouble(int id, double& value) const;
    // Shows the value in the dialog's float format (m_FloatFormat, "%.3f" unless changed).
    void SetDlgItemFloat(int id, double value);
    int IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, int check);
    // Checks button check of the ids first..last and unchecks the others.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    // The checked id among first..last, 0 when none.
    int GetCheckedRadioButton(int firstId, int lastId) const;

    // Lists (list box, combo box, drop list, report list). Indices from 0; -1 (LB_ERR) when out of range.
    int AddString(int id, const std::string& text);
    int InsertString(int id, int index, const std::string& text);
    int DeleteString(int id, int index);
    void ResetContent(int id);
    int GetCount(int id) const;
    std::string GetLBText(int id, int index) const;
    int FindStringExact(int id, const std::string& text) const;
    void SetItemData(int id, int index, intptr_t data);
    intptr_t GetItemData(int id, int index) const;
    int GetCurSel(int id) const;
    // Selects one entry (-1 none); a combo box shows its text. No change notice.
    int SetCurSel(int id, int index);
    // Multiple selection.
    bool GetSel(int id, int index) const;
    void SetSel(int id, int index, bool select);
    std::vector<int> GetSelItems(int id) const;

    // Report lists: a list whose rows have a text per column. Rows are the list entries above
    // (AddString, InsertString and the rest act on whole rows, their text is column 0).
    // Inserts a column (at the end when column is out of range); returns its index.
    int InsertColumn(int id, int column, const std::string& title, int width = 0);
    int GetColumnCount(int id) const;
    // Column widths in dialog units.
    void SetColumnWidth(int id, int column, int width);
    int GetColumnWidth(int id, int column) const;
    // The width inside the list's frame that the columns share, in dialog units.
    int GetListClientWidth(int id) const;
    // A cell's text; false when row or column does not exist.
    bool SetItemText(int id, int row, int column, const std::string& text);
    std::string GetItemText(int id, int row, int column) const;
    // Orders the rows by their item data: compare(a, b) < 0 puts a first. Rows that compare
    // equal keep their order; the selection stays with its row.
    void SortItems(int id, const std::function<int(intptr_t, intptr_t)>& compare);

    // Slider, progress bar and colour chooser (its position is the colour reference).
    void SetRange(int id, int minimum, int maximum);
    void GetRange(int id, int& minimum, int& maximum) const;
    void SetPos(int id, int pos);
    int GetPos(int id) const;

    // Off: a control's changes are not shown while a list is being refilled; on again shows
    // its whole state once.
    void SetRedraw(int id, bool redraw);

    // Rich edit: the vertical scroll position in its range (SetRange; 0 to 100 is the usual),
    // where the range's end shows the last line; LineScroll scrolls on by lines (down when
    // positive). A new text keeps the position until it is set again.
    void SetScrollPos(int id, int pos) { SetPos(id, pos); }
    int GetScrollPos(int id) const { return GetPos(id); }
    void LineScroll(int id, int lines);

    // A list box's horizontal scroll range in pixels (its widest entry, as the caller measured).
    void SetHorizontalExtent(int id, int pixels);
    int GetHorizontalExtent(int id) const;

    // A static's text colour (a Windows colour reference, red in the low byte; -1 the
    // default) and underlining, as a link shows its state.
    void SetDlgItemTextColor(int id, long color, bool underline);

    void EnableDlgItem(int id, bool enable);
    bool IsDlgItemEnabled(int id) const;
    void ShowDlgItem(int id, bool show);
    bool IsDlgItemVisible(int id) const;
    void GotoDlgCtrl(int id);

    void SetWindowText(const std::string& caption);
    const std::string& GetWindowText() const { return m_Caption; }
    // Timers of the dialog: OnTimer(timerId) every period until KillTimer.
    void SetTimer(int timerId, int milliseconds);
    void KillTimer(int timerId);
    bool HasTimer(int timerId) const;
    // Window placement in screen pixels (modeless tool dialogs place themselves).
    void GetWindowRect(int& left, int& top, int& right, int& bottom) const;
    void MoveWindow(int left, int top, int cx = -1, int cy = -1);
    // The client area's size in pixels.
    void GetClientSize(int& cx, int& cy) const;
    // Resizable windows (template style kDialogResizable): the smallest client size the user may
    // give the window (0, 0: none) and the size grip in the lower right corner.
    void SetMinTrackSize(int cx, int cy);
    void GetMinTrackSize(int& cx, int& cy) const { cx = m_MinTrack[0]; cy = m_MinTrack[1]; }
    void ShowSizeGrip(bool show);
    bool HasSizeGrip() const { return m_bSizeGrip; }
    // The screen's work area in screen pixels (a headless window: 1920 x 1080 unless a test
    // sets another with SetHeadlessWorkArea).
    CQNLRect GetWorkArea() const;

    // ---- The user's input (called by the back end; tests call them directly) -----------------
    // Each acts only on an enabled, visible control of an open dialog and then sends the
    // notice the user's action sends. False when the action was not possible.
    bool UserSetText(int id, const std::string& text);
    bool UserClick(int id);
    bool UserSelect(int id, int index);                         // list box, combo box, drop list
    bool UserSelectItems(int id, const std::vector<int>& indices); // multiple-selection list box
    bool UserMoveSlider(int id, int pos);
    bool UserChooseColor(int id, int colorRef);                  // colour chooser
    // The client area's new size: never below the minimum tracking size, then OnSize.
    bool UserResize(int cx, int cy);
    bool UserTimer(int timerId);
    // A key press in the dialog: PreTranslateKey first, then (Enter, Esc) the dialog's key
    // handling. previewed: PreTranslateKey has already declined this press. Enter first takes
    // the value typed into a single-line edit (OnEditFocusLost), as leaving the edit would,
    // so that neither the dialog's own use of Enter nor its default button passes it by; when
    // the field refuses the text (its number field or its own check), the press ends there.
    bool UserKey(unsigned key, bool previewed = false);
    // Only the PreTranslateKey step of a key press on a control; true when the dialog took it.
    // Enter takes a typed value first, as in UserKey.
    bool UserPreviewKey(unsigned key);
    // The user left a single-line edit (or the edit took Enter): OnEditFocusLost when text was
    // typed into it since its value was last taken.
    bool UserLeaveEdit(int id);
    // The wheel over the window (not taken by a control): OnDialogWheel's answer.
    bool UserWheel(unsigned flags, int delta, int screenX, int screenY);
    bool UserColumnClick(int id, int column);          // report list header
    bool UserRightButtonUp(int id);                    // right button released over a list box
    bool UserDoubleClick(int id, int index);           // selects the entry, then the notice
    bool UserClose();

    // The control states in template order (back ends build from them).
    const std::vector<CQNLControlState>& GetControls() const { return m_Controls; }
    const CQNLControlState* FindControl(int id) const;

    // Format of SetDlgItemFloat.
    std::string m_FloatFormat = "%.3f";

    // ---- Owner-drawn controls and the tip box (CQNLDialog_OwnerDraw.cpp) ---------------------
    // A box drawn over the dialog's client area (the hover text of an icon button): the pixels
    // under it are kept while it shows and come back when it goes.
    struct CQNLTipBox {
        bool saved = false; // the pixels under rect are kept
        bool drawn = false; // the box is on screen
        CQNLRect rect;      // client pixels
        std::string text;
        COLORREF pen = 0;
        COLORREF fill = 0;
    };
    // Attaches the program's drawing and mouse handling to a control (not owned; null
    // detaches) and has it drawn.
    void SetOwnerDraw(int id, CQNLOwnerDrawControl* control);
    CQNLOwnerDrawControl* GetOwnerDraw(int id) const;
    // Has the control drawn again.
    void InvalidateControl(int id);
    // The control's rectangle in client pixels (empty for an unknown id).
    CQNLRect GetDlgItemRect(int id) const;
    // Moves and sizes the control to the rectangle in client pixels.
    void MoveDlgItem(int id, const CQNLRect& rect);
    // Between screen pixels and client pixels.
    CQNLScreenPoint ClientToScreen(CQNLScreenPoint point) const;
    CQNLRect ScreenToClient(CQNLRect rect) const;
    // The control that holds the mouse capture (0 none).
    void SetCapture(int id);
    void ReleaseCapture() { SetCapture(0); }
    int GetCapture() const { return m_nCaptureId; }
    // Extent of a text in the dialog's font.
    void MeasureText(const std::string& text, int& cx, int& cy) const;
    // Keeps the pixels under the rectangle; draws the box (pen frame, fill, text centred) over
    // them; gives them back (the box goes). Restoring without saved pixels does nothing.
    void SaveTipBackground(const CQNLRect& rect);
    void DrawTipBox(const std::string& text, COLORREF pen, COLORREF fill);
    void RestoreTipBackground();
    const CQNLTipBox& GetTipBox() const { return m_TipBox; }

    // ---- Tool tips of controls (CQNLDialog_ToolTips.cpp) -------------------------------------
    // A control's tool tip: once the pointer has rested over the control for the initial delay
    // (milliseconds), the back end shows the text by the pointer, with the margins (pixels)
    // between the text and the tip's frame, for the display time (milliseconds) or until the
    // pointer leaves the control or a mouse button goes down or up over it.
    struct CQNLToolTip {
        std::string text;
        int displayTime = 5000;
        int initialDelay = 500;
        CQNLRect margins;
    };
    // Gives the control the tip (an empty text takes its tip away); false for an unknown id.
    bool SetToolTip(int id, const CQNLToolTip& tip);
    // The control's tip, null when it has none.
    const CQNLToolTip* GetToolTip(int id) const;
    // The text of the control's tip, empty when it has none.
    std::string GetToolTipText(int id) const;

protected:
    // Whether the control can take the user's input now.
    bool AcceptsInput(const CQNLControlState* control) const;
    // Whether any enabled, visible number field of the dialog (CQNLDialog_NumberFields.cpp)
    // holds text it does not take: the user is told the range of the first of them, which gets
    // the focus. OK (the button or Enter) asks this before OnOK runs.
    bool RefuseNumberFields();
    // A field whose range follows the dialog's state (no declared number field), read when the
    // user leaves it: its text as a number within [lo, hi] into value, and true; a clamping
    // field then shows the value ("%d" for whole numbers, else the format). Text that is no number (or a
    // fraction in a field of whole numbers) is refused as a declared field's is: the message
    // names the range, the field shows current again and gets the focus back; false. A number
    // outside the range is clamped to it, and the status bar says which value was taken
    // (clamp), or refused like text (!clamp).
    bool TakeFieldInRange(int id, double lo, double hi, bool integer, const char* format, double current, bool clamp,
                          double& value);
    // A field's own check (in OnEditFocusLost) refuses the text typed into it: the user reads
    // the message (it names the range), the field shows shown again and gets the focus back,
    // and the push button whose click took the field does not act. TakeFieldInRange refuses
    // this way.
    void RefuseTypedEdit(int id, const std::string& message, const std::string& shown);

private:
    CQNLControlState* MutableControl(int id);
    void LoadTemplate(const CQNLDialogTemplate& dialogTemplate);
    bool MakeWindow(bool modal);
    void Changed(int id, unsigned what);
    void SetCheckAndGroup(CQNLControlState& radio);
    int DefaultButtonId() const;

    CQNLDialogTemplate m_Template;
    bool m_bTemplateFound = false;
    CQNLDialog* m_pParent;
    std::string m_Caption;
    std::vector<CQNLControlState> m_Controls;
    std::unique_ptr<CQNLDialogPeer> m_pPeer;
    bool m_bHasWindow = false;
    bool m_bModal = false;
    bool m_bEnded = false;
    // The single-line edit the user typed into since its value was last taken (0: none), and
    // its text before the typing.
    int m_nTypedEdit = 0;
    std::string m_TypedEditBefore;
    // Number fields (CQNLDialog_NumberFields.cpp): whether the field's typed text is refused
    // (the user was told, the previous text and the focus are back).
    bool RefuseTypedNumber(int id, const std::string& before);
    // Takes the value typed into m_nTypedEdit (OnEditFocusLost); false when it was refused.
    bool TakeTypedEdit();
    // What TakeFieldInRange last told the status bar of a clamped value: said again once the
    // dialog's handler of the field has run, since the handler may show its own status.
    std::string m_ClampNotice;
    // Whether the dialog's own check of the field being taken refused its text
    // (RefuseTypedEdit).
    bool m_bTypedEditRefused = false;
    // Create runs OnInitDialog; a window destroyed meanwhile gets its PostNcDestroy afterwards.
    bool m_bInitialising = false;
    bool m_bDestroyedInInit = false;
    int m_nModalResult = IDCANCEL;
    std::vector<int> m_Timers;
    std::map<int, std::function<void()>> m_ClickHandlers;
    std::map<int, std::function<void()>> m_EditHandlers;
    std::map<int, std::function<void()>> m_SelHandlers;
    std::map<int, std::function<void(int)>> m_SliderHandlers;
    std::map<int, CQNLOwnerDrawControl*> m_OwnerDraw;
    int m_nCaptureId = 0;
    CQNLTipBox m_TipBox;
    int m_MinTrack[2] = {0, 0};
    bool m_bSizeGrip = false;
    std::map<int, std::function<void(int)>> m_ColumnHandlers;
    std::map<int, std::function<void()>> m_DblClkHandlers;
    std::map<int, CQNLToolTip> m_ToolTips;
};
