#pragma once
// Template and control ids of the intraoral tools: the scan simulation, the positioning error,
// the dental-arch curve, the intraoral options and the gingiva pressure; and of the framework's
// scan simulation tool.

enum : int {
    IDD_SCAN_SIM = 480,
    IDD_IO_OPTIONS = 396,
    IDD_IO_CREATE_CURVE = 444,
    IDD_IO_SCAN_SIM = 482,
    IDD_IO_ADD_POS_ERROR = 483,
    IDD_GINGIVA_PRESSURE = 484,

    // Scan simulation (482).
    IDC_IOSIM_WIDTH = 1619,
    IDC_IOSIM_HEIGHT = 1482,
    IDC_IOSIM_POINT_RES = 1621,
    IDC_IOSIM_LINE_RES = 1622,
    IDC_IOSIM_HIT_ANGLE = 1383,
    IDC_IOSIM_NOISE_X = 1623,
    IDC_IOSIM_NOISE_Y = 1624,
    IDC_IOSIM_NOISE_Z = 1625,

    // Scan simulation (480): width and height as above, then resolutions, frustum, hit angle
    // (as above) and depth.
    IDC_SIM_X_RES = 1483,
    IDC_SIM_Y_RES = 1484,
    IDC_SIM_FRUSTUM = 1485,
    IDC_SIM_MAX_DEPTH = 1487,

    // Positioning error (483).
    IDC_IOPOS_ROTATION = 1624,
    IDC_IOPOS_SHIFT = 1625,

    // Dental-arch curve (444).
    IDC_IOCRV_LINE_LENGTH = 1597,
    IDC_IOCRV_HALF_ANGLE = 1598,
    IDC_IOCRV_RADIUS = 1599,

    // Intraoral options (396); button 3 is "Defaults".
    IDC_IOOPT_MAX_SIDE = 1434,
    IDC_IOOPT_INVERT_NORMALS = 1451,
    IDC_IOOPT_ITERATIONS = 1437,
    IDC_IOOPT_SEARCH_RADIUS = 1435,
    IDC_IOOPT_DIRECTORY = 1436,
    IDC_IOOPT_DEFAULTS = 3,

    // Gingiva pressure (484).
    IDC_GP_SLIDER = 1067,
    IDC_GP_PRESSURE = 1017,
};
