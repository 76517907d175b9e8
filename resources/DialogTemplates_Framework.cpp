// Dialog templates of the framework's own windows and small tools.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"
#include "resources/FrameworkWindowIds.h"

using K = CQNLControlKind;

// 198: the log window, one read-only rich edit over the whole client area, sizing border.
extern const CQNLDialogTemplate kOutputWindowTemplate{
    // The pane repeats the window's 320 x 110, so it fills the client area at the opening size.
    // Change both pairs together, or the pane is cut off or leaves a gap.
    IDD_OUTPUT_WINDOW, "Quarnel Output Window", 320, 110, kDialogResizable,
    {
        {IDC_TEXT_PANE, K::kRichEdit, "", 0, 0, 320, 110, kStyleReadOnly | kStyleMultiLine},
    },
};

// 329: object information: text pane above the object list and its filter part.
extern const CQNLDialogTemplate kObjectInfoTemplate{
    // The filter group starts at y 227, below the button that ends at 224, so nothing above it
    // depends on the filter part. The group box and the "Show:" label have ids of their own,
    // unlike the caption above the list, so code can reach them one by one. The drop list reaches
    // y 331 in a window 292 high because on Windows its height includes the opened list.
    IDD_OBJECT_INFO, "Object Information", 160, 292, kDialogToolWindow,
    {
        {IDC_TEXT_PANE, K::kRichEdit, "", 7, 7, 146, 110, kStyleReadOnly | kStyleMultiLine},
        {IDC_STATIC, K::kStatic, "Select Object(s):", 7, 122, 80, 9},
        {IDC_INFO_LIST, K::kListBox, "", 7, 133, 146, 74},
        {IDC_INFO_FILTER_BUTTON, K::kPushButton, "Filter >>", 103, 211, 50, 13},
        {IDC_INFO_FILTER_GROUP, K::kGroupBox, "Filter", 7, 227, 146, 60},
        {IDC_INFO_IGNORE_HIDDEN, K::kCheckBox, "Ignore Hidden Objects", 14, 238, 130, 10},
        {IDC_INFO_SHOW_LABEL, K::kStatic, "Show:", 14, 253, 24, 9},
        {IDC_INFO_TYPE_FILTER, K::kDropList, "", 40, 251, 106, 80},
        {IDC_INFO_SINGLE_OBJECTS, K::kCheckBox, "Show Single Objects", 14, 269, 130, 10},
    },
};

// 365: rename one object.
extern const CQNLDialogTemplate kRenameObjectTemplate{
    // 1017 is the description and 1018 the attribute, and both start empty, so the object's
    // current texts must be put in by code. The edits and the Cancel button end at x 179, which
    // keeps the margin of 7 on the right.
    IDD_RENAME_OBJECT, "Rename Object", 186, 66, 0,
    {
        {IDC_STATIC, K::kStatic, "Description:", 7, 9, 44, 9},
        {1017, K::kEdit, "", 54, 7, 125, 12},
        {IDC_STATIC, K::kStatic, "Attribute:", 7, 26, 44, 9},
        {1018, K::kEdit, "", 54, 24, 125, 12},
        {IDOK, K::kPushButton, "OK", 54, 45, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 129, 45, 50, 14},
    },
};

// 284: the chart window, 630 x 374 units, sizing border, one drawn area.
extern const CQNLDialogTemplate kHistogramTemplate{
    // The area has the same 630 x 374 as the window, and the two sizes must change together. The
    // template gives just the surface; what appears on it has to be drawn by code.
    IDD_HISTOGRAM, "Histogram", 630, 374, kDialogResizable,
    {
        {IDC_CHART_AREA, K::kCustomArea, "", 0, 0, 630, 374},
    },
};

// 412: the three drawing flags of the chosen objects.
extern const CQNLDialogTemplate kDisplayFlagsTemplate{
    // There is no OK button, and "Close" carries IDCANCEL. Code behind this window cannot wait for
    // IDOK to take over the flags, and must not read IDCANCEL as a wish to undo them.
    IDD_DISPLAY_FLAGS, "Display Flags", 110, 76, kDialogToolWindow,
    {
        {IDC_FLAG_POINT_NUMBERS, K::kCheckBox, "Points num", 10, 8, 90, 10},
        {IDC_FLAG_LINE_CLOSED, K::kCheckBox, "Line closed", 10, 22, 90, 10},
        {IDC_FLAG_3D, K::kCheckBox, "3 D", 10, 36, 90, 10},
        {IDCANCEL, K::kPushButton, "Close", 30, 55, 50, 14},
    },
};

// 440: the OpenGL pick test's four modes.
extern const CQNLDialogTemplate kOGLPickTemplate{
    // The group style on the first radio makes the four modes exclude each other. None is
    // preselected here, so code has to check one when the window opens. The first mode names
    // objects alone; the other three also name elements.
    IDD_OGL_PICK, "Open GL Picking", 170, 66, kDialogToolWindow,
    {
        {IDC_PICK_OBJECTS_MOVING, K::kRadio, "Pick Objects by Mouse Moving", 8, 8, 156, 10, kStyleGroup},
        {IDC_PICK_DOUBLECLICK, K::kRadio, "Pick Objects/Elements by Doubleclick", 8, 21, 156, 10},
        {IDC_PICK_MOUSE_STOP, K::kRadio, "Pick Objects/Elements by Mouse Stop", 8, 34, 156, 10},
        {IDC_PICK_ELEMENTS_MOVING, K::kRadio, "Pick Objects/Elements by Mouse Moving", 8, 47, 156, 10},
    },
};

// 422: rotation.
extern const CQNLDialogTemplate kRotateTemplate{
    // Two radio groups stand side by side in the control order, one for the axis and one for the
    // axis point. The group style on "Origin" separates them; without it, choosing a point would
    // clear the chosen axis. The three coordinates and "Pick" start disabled and belong to "Custom
    // Point:", so code must enable them with that choice and disable them again with another. The
    // IDC_TRAFO ids recur in the scale and translate dialogs, so common code can address these
    // controls by the same id.
    IDD_ROTATE, "Rotation", 180, 200, kDialogToolWindow,
    {
        {IDC_STATIC, K::kGroupBox, "Angle", 7, 4, 166, 34},
        {IDC_ROT_SLIDER, K::kSlider, "Slider1", 12, 16, 110, 14},
        {IDC_ROT_ANGLE, K::kEdit, "0", 126, 16, 32, 12},
        {IDC_STATIC, K::kStatic, "\xC2\xB0", 161, 18, 8, 9},
        {IDC_STATIC, K::kGroupBox, "Axis Direction", 7, 41, 166, 26},
        {IDC_ROT_X_AXIS, K::kRadio, "X-Axis", 12, 52, 45, 10, kStyleGroup},
        {IDC_ROT_Y_AXIS, K::kRadio, "Y-Axis", 66, 52, 45, 10},
        {IDC_ROT_Z_AXIS, K::kRadio, "Z-Axis", 120, 52, 45, 10},
        {IDC_STATIC, K::kGroupBox, "Axis Point", 7, 70, 166, 86},
        {IDC_ROT_ORIGIN, K::kRadio, "Origin", 12, 81, 80, 10, kStyleGroup},
        {IDC_ROT_CENTER, K::kRadio, "Center of Gravity", 12, 93, 80, 10},
        {IDC_ROT_CUSTOM, K::kRadio, "Custom Point:", 12, 105, 80, 10},
        {IDC_STATIC, K::kStatic, "X :", 20, 120, 12, 9},
        {IDC_ROT_POINT_X, K::kEdit, "0", 34, 118, 40, 12, kStyleDisabled},
        {IDC_STATIC, K::kStatic, "Y :", 20, 134, 12, 9},
        {IDC_ROT_POINT_Y, K::kEdit, "0", 34, 132, 40, 12, kStyleDisabled},
        {IDC_STATIC, K::kStatic, "Z :", 80, 120, 12, 9},
        {IDC_ROT_POINT_Z, K::kEdit, "0", 94, 118, 40, 12, kStyleDisabled},
        {IDC_STATIC, K::kStatic, "mm", 138, 120, 14, 9},
        {IDC_TRAFO_PICK, K::kPushButton, "Pick", 118, 134, 48, 14, kStyleDisabled},
        {IDC_TRAFO_PREVIEW, K::kCheckBox, "Preview", 12, 161, 60, 10},
        {IDC_TRAFO_KEEP_OLD, K::kCheckBox, "Keep old data", 80, 161, 80, 10},
        {IDOK, K::kPushButton, "OK", 12, 178, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 118, 178, 50, 14},
    },
};

// 421: scaling.
extern const CQNLDialogTemplate kScaleTemplate{
    // The factors start at 1, which leaves the size unchanged, while the centre's coordinates
    // start at 0. The four centre radios form one group, and as in the rotation dialog the
    // coordinates and "Pick" stay disabled until code enables them for "Custom Point:". "Uniform"
    // is not ticked by the template, so each factor can be edited on its own at first.
    IDD_SCALE, "Scale", 180, 194, kDialogToolWindow,
    {
        {IDC_STATIC, K::kGroupBox, "Factor", 7, 4, 166, 48},
        {IDC_STATIC, K::kStatic, "X:", 12, 18, 10, 9},
        {IDC_SCALE_X, K::kEdit, "1", 24, 16, 36, 12},
        {IDC_STATIC, K::kStatic, "Y:", 64, 18, 10, 9},
        {IDC_SCALE_Y, K::kEdit, "1", 76, 16, 36, 12},
        {IDC_STATIC, K::kStatic, "Z:", 116, 18, 10, 9},
        {IDC_SCALE_Z, K::kEdit, "1", 128, 16, 36, 12},
        {IDC_SCALE_UNIFORM, K::kCheckBox, "Uniform", 12, 36, 60, 10},
        {IDC_STATIC, K::kGroupBox, "Center", 7, 55, 166, 96},
        {IDC_SCALE_ORIGIN, K::kRadio, "Origin", 12, 66, 80, 10, kStyleGroup},
        {IDC_SCALE_CENTER, K::kRadio, "Center of Gravity", 12, 78, 80, 10},
        {IDC_SCALE_MERGE, K::kRadio, "Merge Center", 12, 90, 80, 10},
        {IDC_SCALE_CUSTOM, K::kRadio, "Custom Point:", 12, 102, 80, 10},
        {IDC_STATIC, K::kStatic, "X:", 20, 117, 10, 9},
        {IDC_SCALE_POINT_X, K::kEdit, "0", 32, 115, 40, 12, kStyleDisabled},
        {IDC_STATIC, K::kStatic, "Y:", 20, 131, 10, 9},
        {IDC_SCALE_POINT_Y, K::kEdit, "0", 32, 129, 40, 12, kStyleDisabled},
        {IDC_STATIC, K::kStatic, "Z:", 78, 117, 10, 9},
        {IDC_SCALE_POINT_Z, K::kEdit, "0", 90, 115, 40, 12, kStyleDisabled},
        {IDC_STATIC, K::kStatic, "mm", 134, 117, 14, 9},
        {IDC_TRAFO_PICK, K::kPushButton, "Pick", 118, 131, 48, 14, kStyleDisabled},
        {IDC_TRAFO_PREVIEW, K::kCheckBox, "Preview", 12, 156, 60, 10},
        {IDC_TRAFO_KEEP_OLD, K::kCheckBox, "Keep old data", 80, 156, 80, 10},
        {IDOK, K::kPushButton, "OK", 12, 173, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 118, 173, 50, 14},
    },
};

// 417: translation.
extern const CQNLDialogTemplate kTranslateTemplate{
    // The zeros stand for no movement, so confirming the untouched dialog shifts nothing. One "mm"
    // at the height of the middle row serves the three edits. There is no IDC_TRAFO_PICK here, so
    // code shared with the rotate and scale dialogs must not count on finding it.
    IDD_TRANSLATE, "Translate Objects", 150, 100, kDialogToolWindow,
    {
        {IDC_STATIC, K::kStatic, "X :", 10, 10, 12, 9},
        {IDC_TRANS_X, K::kEdit, "0", 24, 8, 50, 12},
        {IDC_STATIC, K::kStatic, "Y :", 10, 26, 12, 9},
        {IDC_TRANS_Y, K::kEdit, "0", 24, 24, 50, 12},
        {IDC_STATIC, K::kStatic, "Z :", 10, 42, 12, 9},
        {IDC_TRANS_Z, K::kEdit, "0", 24, 40, 50, 12},
        {IDC_STATIC, K::kStatic, "mm", 78, 26, 14, 9},
        {IDC_TRAFO_PREVIEW, K::kCheckBox, "Preview", 10, 60, 50, 10},
        {IDC_TRAFO_KEEP_OLD, K::kCheckBox, "Keep Old Data", 66, 60, 76, 10},
        {IDOK, K::kPushButton, "OK", 10, 78, 50, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 90, 78, 50, 14},
    },
};

// 429: moving a preparation line over its stump.
extern const CQNLDialogTemplate kMovePLTemplate{
    // The slider runs from y 8 to 112 and the edit from 54 to 66, so both are centred on y 60;
    // keep that when changing either height. The template sets no range and no starting value, so
    // both must come from code.
    IDD_MOVE_PL, "Move PL", 90, 140, kDialogToolWindow,
    {
        {IDC_MOVE_PL_SLIDER, K::kSlider, "", 10, 8, 20, 104, kStyleVertical},
        {IDC_MOVE_PL_EDIT, K::kEdit, "", 36, 54, 44, 12},
        {IDC_STATIC, K::kStatic, "mm", 36, 70, 20, 9},
        {IDOK, K::kPushButton, "OK", 6, 120, 36, 14, kStyleDefault},
        {IDCANCEL, K::kPushButton, "Cancel", 48, 120, 36, 14},
    },
};

// 358: the preparation-line correction's button column.
extern const CQNLDialogTemplate kPLCorrectionTemplate{
    // IDOK is labelled "Accept" and has no default style, so no button is marked as the default.
    // The title is empty. The two arrow buttons share one row: 7 to 31 and 33 to 57, which
    // together span the same width as the 50-unit buttons above and below.
    IDD_PL_CORRECTION, "", 64, 124, kDialogToolWindow,
    {
        {IDC_PLC_FREEHAND, K::kPushButton, "Freehand", 7, 7, 50, 14},
        {IDC_PLC_CORRECT, K::kPushButton, "Correct", 7, 24, 50, 14},
        {IDC_PLC_ALTERNATIVES, K::kPushButton, "Alternatives", 7, 41, 50, 14},
        {IDC_PLC_PREVIOUS, K::kPushButton, "<---", 7, 62, 24, 14},
        {IDC_PLC_NEXT, K::kPushButton, "--->", 33, 62, 24, 14},
        {IDOK, K::kPushButton, "Accept", 7, 83, 50, 14},
        {IDCANCEL, K::kPushButton, "Cancel", 7, 100, 50, 14},
    },
};
