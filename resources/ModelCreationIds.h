#pragma once
// Control ids of the model creation dialogs and of the model base tool.

enum : int {
    IDD_CREATE_MODEL_BASE = 108,
    IDD_CREATE_MODEL = 416,
    IDD_UNIFY_Z_LEVEL = 425,
    IDD_CREATE_MODEL_NEW = 445,

    IDC_CM_KEEP_OLD_DATA = 1087,
    IDC_CM_ROOT_LENGTH = 1479,
    IDC_CM_ROOT_ANGLE = 1132,
    IDC_CM_AXIS_STUMP = 1033,
    IDC_CM_AXIS_Z = 1034,
    IDC_CM_MILLING = 1035,
    IDC_CM_RP = 1036,
    IDC_CM_DISTANCE = 1480,
    IDC_CM_ENLARGEMENT = 1133,
    IDC_CM_THICKNESS = 1481,
    IDC_CM_HOLE_RADIUS = 1565,

    IDC_UZ_KEEP_OLD_DATA = 1015,
    IDC_UZ_DISTANCE = 1520,
    IDC_UZ_JUST_CLIPPING = 1521,

    // The model base tool's visible form: the manufacturing type, its wall thickness, the keep
    // box and whether the base slab is added.
    IDC_MB_NONE = 1037,
    IDC_MB_MILLING = 1038,
    IDC_MB_RP = 1039,
    IDC_MB_THICKNESS = 1482,
    IDC_MB_KEEP_OLD_DATA = 1088,
    IDC_MB_APPLY_BASE = 1566,
};
