#pragma once
// Template and control ids of the framework's own windows and small tools: the output window,
// object information, the chart window, display flags, the OpenGL pick test, the object
// transformation tools, the move-prep-line dialog and the preparation-line correction dialog.
// Shared by the templates (resources/DialogTemplates_Framework.cpp) and the dialog classes.

enum : int {
    // Templates.
    IDD_OUTPUT_WINDOW = 198,
    IDD_OBJECT_INFO = 329,
    IDD_EMPTY_TOOL = 357,
    IDD_PL_CORRECTION = 358,
    IDD_RENAME_OBJECT = 365,
    IDD_HISTOGRAM = 284,
    IDD_DISPLAY_FLAGS = 412,
    IDD_TRANSLATE = 417,
    IDD_SCALE = 421,
    IDD_ROTATE = 422,
    IDD_MOVE_PL = 429,
    IDD_OGL_PICK = 440,

    // Output window and object information.
    IDC_TEXT_PANE = 1124, // rich edit
    IDC_INFO_SINGLE_OBJECTS = 1021,
    IDC_INFO_IGNORE_HIDDEN = 1019,
    IDC_INFO_TYPE_FILTER = 1306,
    IDC_INFO_FILTER_GROUP = 1232,
    IDC_INFO_SHOW_LABEL = 1307,
    IDC_INFO_FILTER_BUTTON = 1305,
    IDC_INFO_LIST = 1138,

    // Chart window: the drawn area.
    IDC_CHART_AREA = 1000,

    // Display flags.
    IDC_FLAG_POINT_NUMBERS = 1464,
    IDC_FLAG_LINE_CLOSED = 1465,
    IDC_FLAG_3D = 1466,

    // OpenGL pick test (template order 1582 .. 1585).
    IDC_PICK_OBJECTS_MOVING = 1582,
    IDC_PICK_DOUBLECLICK = 1583,
    IDC_PICK_MOUSE_STOP = 1584,
    IDC_PICK_ELEMENTS_MOVING = 1585,

    // Transformation tools.
    IDC_TRAFO_PREVIEW = 1159,
    IDC_TRAFO_KEEP_OLD = 1087,
    IDC_TRAFO_PICK = 1491,
    IDC_ROT_SLIDER = 1067,
    IDC_ROT_ANGLE = 1510,
    IDC_ROT_X_AXIS = 1504,
    IDC_ROT_Y_AXIS = 1505,
    IDC_ROT_Z_AXIS = 1506,
    IDC_ROT_ORIGIN = 1502,
    IDC_ROT_CENTER = 1503,
    IDC_ROT_CUSTOM = 1507,
    IDC_ROT_POINT_X = 1511,
    IDC_ROT_POINT_Y = 1512,
    IDC_ROT_POINT_Z = 1513,
    IDC_SCALE_X = 1499,
    IDC_SCALE_Y = 1500,
    IDC_SCALE_Z = 1501,
    IDC_SCALE_UNIFORM = 1492,
    IDC_SCALE_ORIGIN = 1502,
    IDC_SCALE_CENTER = 1503,
    IDC_SCALE_MERGE = 1504,
    IDC_SCALE_CUSTOM = 1038,
    IDC_SCALE_POINT_X = 1498,
    IDC_SCALE_POINT_Y = 1489,
    IDC_SCALE_POINT_Z = 1490,
    IDC_TRANS_X = 1484,
    IDC_TRANS_Y = 1485,
    IDC_TRANS_Z = 1486,

    // Move PL.
    IDC_MOVE_PL_EDIT = 1017,
    IDC_MOVE_PL_SLIDER = 1067,

    // Preparation-line correction.
    IDC_PLC_FREEHAND = 1364,
    IDC_PLC_CORRECT = 1363,
    IDC_PLC_ALTERNATIVES = 1365,
    IDC_PLC_PREVIOUS = 1301,
    IDC_PLC_NEXT = 1302,
};
