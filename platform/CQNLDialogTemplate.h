#pragma once
// Dialog templates: what a dialog shows, as a table of controls with their id, kind, text,
// position and size in dialog units (a quarter of the dialog font's average character width
// horizontally, an eighth of its height vertically). The program's templates live in
// resources/ and are found by their resource id; a dialog can also be built from a template
// it holds itself (tests).

#include <string>
#include <vector>

// Control kinds. Kinds after kProgress (except kReportList) are named for the dialogs that will
// need them; a back end shows a kind it does not know yet as an empty frame and keeps its
// values in memory.
enum class CQNLControlKind {
    kStatic,     // static text
    kGroupBox,   // frame with a title around other controls
    kPushButton, // push button (kStyleDefault: the default button)
    kEdit,       // edit field (kStyleMultiLine, kStyleReadOnly, kStyleNumber, kStylePassword)
    kCheckBox,   // check box (kStylePushLike: a push button that stays down)
    kRadio,      // radio button; kStyleGroup starts a new group, the group runs to the next one
    kComboBox,   // drop-down combo box with an edit field
    kDropList,   // drop-down list without edit field
    kListBox,    // list box (kStyleMultiSel: several entries may be selected)
    kSlider,     // track bar (kStyleVertical), signed ranges
    kProgress,   // progress bar
    kColorChooser, // colour chooser; the chosen colour (a colour reference, red in the low byte) is its position
    // Not built yet:
    kBitmap,     // built: a picture of the program's bitmaps (resources/QnlBitmaps.h), shown at its own
                 // size from the control's top-left corner; the text is the bitmap's resource id ("206")
    kIconButton,
    kRichEdit,   // built: read-only multi-line text whose vertical scroll position the program sets
    kReportList, // built: rows with a text per column under a clickable header
    kTab,        // built: a row of tabs kept like a drop list (items, selection, selection notice)
    kColorSwatch,
    kCustomArea, // built: an area the program draws itself (its owner-drawn control), charts and plots
};

// Style bits of a control.
enum : unsigned {
    kStyleDefault = 1u << 0,   // push button: the default button
    kStyleGroup = 1u << 1,     // radio: first of its group
    kStyleMultiLine = 1u << 2, // edit: several lines
    kStyleReadOnly = 1u << 3,  // edit: not editable by the user
    kStyleNumber = 1u << 4,    // edit: digits only
    kStylePassword = 1u << 5,  // edit: hidden characters
    kStylePushLike = 1u << 6,  // check box shown as a push button
    kStyleMultiSel = 1u << 7,  // list box: several selected entries
    kStyleSort = 1u << 8,      // list box, combo box: entries kept sorted
    kStyleVertical = 1u << 9,  // slider, progress: vertical
    kStyleHidden = 1u << 10,   // not shown at creation
    kStyleDisabled = 1u << 11, // disabled at creation
    kStyleCenter = 1u << 12,   // static: centred text
    kStyleRight = 1u << 13,    // static: right-aligned text
    kStyleBorder = 1u << 14,   // static: sunken frame
    kStyleNotify = 1u << 15,   // static: reports clicks like a button (a link)
};

// Style bits of a dialog.
enum : unsigned {
    kDialogToolWindow = 1u << 0, // modeless tool dialog: Enter does not press OK, Esc goes to the tool
    kDialogHidden = 1u << 1,     // created without the visible style (shown only when asked)
    kDialogNoClose = 1u << 2,    // no close box in the caption
    kDialogResizable = 1u << 3,  // sizing border: the user may resize the window (OnSize follows)
};

// Control ids of the standard buttons.
enum : int { IDC_STATIC = -1 };

struct CQNLControlTemplate {
    int id = IDC_STATIC;
    CQNLControlKind kind = CQNLControlKind::kStatic;
    std::string text;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    unsigned style = 0;
};

struct CQNLDialogTemplate {
    int id = 0;
    std::string caption;
    int cx = 0; // client size in dialog units
    int cy = 0;
    unsigned style = 0;
    std::vector<CQNLControlTemplate> controls;
    int fontPointSize = 8;
};

// The template with the resource id, or null when the program has none.
const CQNLDialogTemplate* QnlFindDialogTemplate(int id);

// The program's own templates, defined by the program's resources (resources/DialogTemplates.cpp).
const std::vector<const CQNLDialogTemplate*>& QnlProgramDialogTemplates();
// Adds a template to the look-up (the program's own come from resources/; tests add theirs).
// A template with an id already known replaces the earlier one. The template must outlive
// every dialog built from it.
void QnlRegisterDialogTemplate(const CQNLDialogTemplate* dialogTemplate);
