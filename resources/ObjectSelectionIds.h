#pragma once
// Control ids of the object-selection dialogs (templates 324 and 398), shared by the templates
// and the dialog classes.

enum : int {
    IDD_OBJECT_SELECTION = 324,     // any number of objects
    IDD_OBJECT_SELECTION_SIN = 398, // one object
    IDC_SEL_IGNORE_HIDDEN = 1019,   // "Ignore Hidden Objects"
    IDC_SEL_LIST = 1138,
    IDC_SEL_FILTER_GROUP = 1232,
    IDC_SEL_SELECT_ALL = 1300,
    IDC_SEL_FILTER_BUTTON = 1305,
    IDC_SEL_TYPE_FILTER = 1306,
    IDC_SEL_SHOW_LABEL = 1307,
};
