#pragma once
// Template and control ids of the free-form modelling dialogs: the parameter dialog (346) and
// the 3-D modelling tool (347) and the 2-D modelling tool (348). Shared by the templates (resources/DialogTemplates_Modelling.cpp)
// and the dialog classes.

enum : int {
    IDD_MODEL_PARAMS = 346,
    IDD_3D_MODELLING = 347,
    IDD_2D_MODELLING = 348,

    // Parameter dialog.
    IDC_MP_MAX_RADIUS = 1351,
    IDC_MP_MAX_MATERIAL = 1352,
    IDC_MP_MORE_LESS = 1316,
    IDC_MP_BOUNDARY_GROUP = 1317,
    IDC_MP_LIST = 1138,
    IDC_MP_FILTER_GROUP = 1318,
    IDC_MP_IGNORE_HIDDEN = 1019,
    IDC_MP_SHOW_LABEL = 1319,
    IDC_MP_FILTER = 1306,

    // 3-D modelling tool.
    IDC_M3_SELECTION_GROUP = 1287,
    IDC_M3_RADIUS_SLIDER = 1267,
    IDC_M3_RADIUS = 1268,
    IDC_M3_RADIUS_UNIT = 1288,
    IDC_M3_SELECT = 1353,
    IDC_M3_MODELLING_GROUP = 1282,
    IDC_M3_MATERIAL_LABEL = 1283,
    IDC_M3_MATERIAL_SLIDER = 1269,
    IDC_M3_MATERIAL = 1270,
    IDC_M3_TRANSITION_LABEL = 1284,
    IDC_M3_TRANSITION_SLIDER = 1271,
    IDC_M3_TRANSITION = 1272,
    IDC_M3_UNDO = 1301,
    IDC_M3_REDO = 1302,

    // 2-D modelling tool (R1 shares the radius ids, the transition and history ids are the same).
    IDC_M2_R1_LABEL = 1288,
    IDC_M2_R2_LABEL = 1298,
    IDC_M2_R2_SLIDER = 1291,
    IDC_M2_R2 = 1292,
    IDC_M2_PICK_PLANE = 1303,
};
