// Dialog templates of the mesh edge-collapse, quadric reduction and tolerance reduction commands.
#include "platform/CQNLDialogTemplate.h"
#include "platform/CQNLUserInterface.h"

// Each template here is plain constant data: dialog number, caption, width, height, window style,
// then one entry per control with id, kind, text, x, y, width, height and an optional style. A
// namespace-scope const has internal linkage by default, so extern is what lets dialog code in
// other source files link to the object. No behaviour lives here. Dialog code finds a control by
// its id, so changing an id here means changing the code that uses it, while moving a control
// affects only the layout.
extern const CQNLDialogTemplate kCollapseEdgesTemplate{
    // The edge length is entered as a multiple of the average point distance, as the text behind
    // the field says, not in millimetres: with points 0.1 mm apart, an entry of 2 means 0.2 mm.
    // Labels that no code needs to address share IDC_STATIC, so an id lookup can't tell them
    // apart. A label must get its own id before it can be changed or hidden.
    404,
    "Collapse Mesh Edges",
    230,
    80,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Max. Edge Length:", 7, 10, 80, 10},
        {1452, CQNLControlKind::kEdit, "", 90, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. ptdistance", 144, 10, 82, 10},
        {1453, CQNLControlKind::kCheckBox, "Only boundaries", 7, 28, 120, 10},
        {1015, CQNLControlKind::kCheckBox, "Keep old data", 7, 44, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 60, 60, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 120, 60, 50, 14},
    },
};

// 430: the quadric reduction's target count, vertex placement and options.
extern const CQNLDialogTemplate kReduceMeshTemplate{
    // The "of" text has its own id, 1528, unlike the other labels, so code can address it next to
    // the target count. kStyleGroup on "Edge Midpoint" starts the radio group that "Optimized QEM"
    // joins. Their ids 1531 and 1534 are not adjacent, so test each one and don't derive the
    // choice from an id offset. "Keep old data" is 1087 here but 1015 in the edge collapse, so
    // code can't be shared between the two by label.
    430,
    "Reduce Mesh",
    220,
    132,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Number of Triangles:", 7, 10, 80, 10},
        {1529, CQNLControlKind::kEdit, "", 90, 8, 60, 14},
        {1528, CQNLControlKind::kStatic, "of", 154, 10, 62, 10},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Vertex Placement", 7, 28, 206, 40},
        {1531, CQNLControlKind::kRadio, "Edge Midpoint", 14, 40, 150, 10, kStyleGroup},
        {1534, CQNLControlKind::kRadio, "Optimized QEM", 14, 52, 150, 10},
        {1596, CQNLControlKind::kCheckBox, "Reduce Border Edges", 7, 74, 150, 10},
        {1595, CQNLControlKind::kCheckBox, "Triangle-Size-Weighted QEM", 7, 86, 150, 10},
        {1087, CQNLControlKind::kCheckBox, "Keep old data", 7, 98, 150, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 50, 114, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 110, 114, 50, 14},
    },
};

// 174: the tolerance reduction's tolerance (with its information picture), triangle quality,
// fixed boundary and longest side.
extern const CQNLDialogTemplate kReduceSTLTemplate{
    // The caption is the same as that of 430, so only the number tells the two reductions apart.
    // For the kBitmap entry the text slot names the picture, "206", instead of holding a caption.
    // It sits in the gap between the label, which ends at 7 + 44 = 51, and the edit at 80. The
    // label of check box 1005 is a separate static, so a click on "Fixed Boundary:" lands on the
    // static and not on the box.
    174,
    "Reduce Mesh",
    170,
    100,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Tolerance:", 7, 10, 44, 10},
        {1127, CQNLControlKind::kBitmap, "206", 54, 8, 11, 11},
        {1017, CQNLControlKind::kEdit, "", 80, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 134, 10, 30, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Triangle Quality:", 7, 28, 70, 10},
        {1184, CQNLControlKind::kEdit, "", 80, 26, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "Fixed Boundary:", 7, 46, 70, 10},
        {1005, CQNLControlKind::kCheckBox, "", 80, 46, 20, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Max. Sidelength:", 7, 62, 70, 10},
        {1185, CQNLControlKind::kEdit, "", 80, 60, 50, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 30, 80, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 90, 80, 50, 14},
    },
};

// Four radii of the patch stitching. Three are lengths in millimetres, and the last one depends on
// the second.
extern const CQNLDialogTemplate kStitchPatchTemplate{
    // The meshing radius is a factor on the sample radius: a sample radius of 0.2 mm and an entry
    // of 3 give 0.6 mm, so changing the sample radius also moves the meshing radius. Ids 1606 and
    // 1607 are edits here but count texts in the mesh repair dialog. Ids are unique only within
    // one dialog, so a handler must know which dialog it serves.
    475,
    "Stitch Patch",
    230,
    120,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Overlap Radius:", 7, 10, 80, 10},
        {1606, CQNLControlKind::kEdit, "", 90, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 144, 10, 82, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Sample Radius:", 7, 28, 80, 10},
        {1591, CQNLControlKind::kEdit, "", 90, 26, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 144, 28, 82, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Filter Radius:", 7, 46, 80, 10},
        {1592, CQNLControlKind::kEdit, "", 90, 44, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 144, 46, 82, 10},
        {IDC_STATIC, CQNLControlKind::kStatic, "Meshing Radius:", 7, 64, 80, 10},
        {1607, CQNLControlKind::kEdit, "", 90, 62, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "x Sample Radius", 144, 64, 82, 10},
        {1087, CQNLControlKind::kCheckBox, "Keep old data", 7, 82, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 60, 100, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 120, 100, 50, 14},
    },
};

// Reinforcement width, one of three connection types, and what to do with the result.
extern const CQNLDialogTemplate kStitchMeshesTemplate{
    // The three radio buttons form one group because only the first has kStyleGroup; a button
    // added to the choice belongs directly after them, without that style. Their ids 1010 to 1012
    // follow the order on screen, so the choice can be read as id minus 1010, for example 1012 -
    // 1010 = 2 for "Inlay Reinforced". Keep them consecutive if code relies on that.
    410,
    "Stitch Meshes",
    200,
    120,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Reinforcement:", 7, 10, 70, 10},
        {1280, CQNLControlKind::kEdit, "", 80, 8, 50, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "mm", 134, 10, 30, 10},
        {IDC_STATIC, CQNLControlKind::kGroupBox, "Connection Type:", 7, 26, 186, 48},
        {1010, CQNLControlKind::kRadio, "Straight", 14, 38, 150, 10, kStyleGroup},
        {1011, CQNLControlKind::kRadio, "Crown Reinforced", 14, 50, 150, 10},
        {1012, CQNLControlKind::kRadio, "Inlay Reinforced", 14, 62, 150, 10},
        {1088, CQNLControlKind::kCheckBox, "Flip Result", 7, 80, 120, 10},
        {1087, CQNLControlKind::kCheckBox, "Keep old data", 7, 92, 120, 10},
        {IDOK, CQNLControlKind::kPushButton, "OK", 40, 104, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 100, 104, 50, 14},
    },
};

// 382: the hole list of the hole filling tool, with the selected hole's information line.
extern const CQNLDialogTemplate kFillHoleTemplate{
    382,
    "Fill Holes",
    156,
    138,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Select Hole:", 7, 7, 80, 10},
        {1138, CQNLControlKind::kListBox, "", 7, 19, 82, 92},
        {1366, CQNLControlKind::kStatic, "", 7, 114, 142, 18},
        {1369, CQNLControlKind::kPushButton, "Fill Hole", 99, 19, 50, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 99, 77, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 99, 95, 50, 14},
    },
};

// 431: the manual hole filling, its steps top down, the stage arrows and the patch file.
extern const CQNLDialogTemplate kFillHolesManualTemplate{
    // The button ids don't follow the steps: "Bridge" is 1541 but stands above 1536 to 1538, so
    // the order on screen comes from y alone. The two arrows share one row and fill the width of
    // the other buttons: 33 + 5 + 33 = 71. There is no Cancel button, so a handler can't count on
    // a click on one to discard the stages.
    431,
    "Fill Hole",
    85,
    161,
    0,
    {
        {1541, CQNLControlKind::kPushButton, "Bridge", 7, 7, 71, 16},
        {1536, CQNLControlKind::kPushButton, "MA Triangulation", 7, 29, 71, 16},
        {1537, CQNLControlKind::kPushButton, "Refinement", 7, 51, 71, 16},
        {1538, CQNLControlKind::kPushButton, "Fairing", 7, 73, 71, 16},
        {1539, CQNLControlKind::kPushButton, "<---", 7, 95, 33, 14},
        {1540, CQNLControlKind::kPushButton, "--->", 45, 95, 33, 14},
        {1542, CQNLControlKind::kPushButton, "Save / Load Patch", 7, 115, 71, 16},
        {IDOK, CQNLControlKind::kPushButton, "OK", 7, 139, 71, 16, kStyleDefault},
    },
};

// 415: the mesh check's result text, the kinds of finding drawn and the pick's reset.
extern const CQNLDialogTemplate kCheckMeshTemplate{
    // The template has neither OK nor Cancel, so each check box has to be handled when it is
    // clicked; there is no later confirmation to collect them. The ids don't follow the rows (1477
    // stands before 1476, and 1482 before 1481), so map each id to its finding separately. The
    // result text is read-only and multi-line, so it can be shown but not edited.
    415,
    "Check Mesh",
    220,
    214,
    0,
    {
        {1483, CQNLControlKind::kRichEdit, "", 7, 7, 206, 90, kStyleReadOnly | kStyleMultiLine},
        {1477, CQNLControlKind::kCheckBox, "Multi-Neighbor Edges ", 7, 104, 120, 10},
        {1476, CQNLControlKind::kCheckBox, "Open Edges", 7, 116, 120, 10},
        {1478, CQNLControlKind::kCheckBox, "Single Vertex Connections", 7, 128, 120, 10},
        {1480, CQNLControlKind::kCheckBox, "Inconsistent Normals", 7, 140, 120, 10},
        {1482, CQNLControlKind::kCheckBox, "Degenerated Triangles", 7, 152, 120, 10},
        {1481, CQNLControlKind::kCheckBox, "Redundant Triangles", 7, 164, 120, 10},
        {1484, CQNLControlKind::kCheckBox, "Normal Deviation", 7, 176, 120, 10},
        {1600, CQNLControlKind::kCheckBox, "Show marks", 7, 194, 120, 10},
        {1475, CQNLControlKind::kPushButton, "Clear Pick", 150, 104, 63, 14},
    },
};

// 472: the mesh repair's eight kinds with their counts, its buttons and, below "More >>", the
// limits of the analysis and the repair.
extern const CQNLDialogTemplate kRepairMeshTemplate{
    // Each kind is a row 12 units apart, with its check box on the left and its count text on the
    // right. In the first three rows the count id is the box id plus 1 (1600 and 1601), but from
    // "Spikes" on the pairs are 1008 and 1606, 1009 and 1607 and so on, so use a table and no
    // arithmetic. The advanced part starts at y 110, below the last row, which ends at 91 + 10 =
    // 101. Its labels have ids of their own so that each can be shown or hidden. The escaped unit
    // texts are UTF-8 for the superscript two and the degree sign.
    472,
    "Repair Mesh",
    220,
    196,
    0,
    {
        {1600, CQNLControlKind::kCheckBox, "Degenerated Triangles", 7, 7, 100, 10},
        {1601, CQNLControlKind::kStatic, "", 110, 7, 40, 10},
        {1602, CQNLControlKind::kCheckBox, "Redundant Triangles", 7, 19, 100, 10},
        {1603, CQNLControlKind::kStatic, "", 110, 19, 40, 10},
        {1604, CQNLControlKind::kCheckBox, "Non-Manifold Edges", 7, 31, 100, 10},
        {1605, CQNLControlKind::kStatic, "", 110, 31, 40, 10},
        {1008, CQNLControlKind::kCheckBox, "Spikes", 7, 43, 100, 10},
        {1606, CQNLControlKind::kStatic, "", 110, 43, 40, 10},
        {1009, CQNLControlKind::kCheckBox, "Self-Intersections", 7, 55, 100, 10},
        {1607, CQNLControlKind::kStatic, "", 110, 55, 40, 10},
        {1010, CQNLControlKind::kCheckBox, "Small Components", 7, 67, 100, 10},
        {1608, CQNLControlKind::kStatic, "", 110, 67, 40, 10},
        {1011, CQNLControlKind::kCheckBox, "Small Holes", 7, 79, 100, 10},
        {1609, CQNLControlKind::kStatic, "", 110, 79, 40, 10},
        {1013, CQNLControlKind::kCheckBox, "Normal Deviation", 7, 91, 100, 10},
        {1610, CQNLControlKind::kStatic, "", 110, 91, 40, 10},
        {1611, CQNLControlKind::kPushButton, "Apply", 163, 7, 50, 14},
        {IDOK, CQNLControlKind::kPushButton, "OK", 163, 25, 50, 14, kStyleDefault},
        {IDCANCEL, CQNLControlKind::kPushButton, "Cancel", 163, 43, 50, 14},
        {1316, CQNLControlKind::kPushButton, "More >>", 163, 86, 50, 14},
        {1317, CQNLControlKind::kGroupBox, "Advanced Settings", 7, 110, 206, 80},
        {1615, CQNLControlKind::kStatic, "Small Component Limit:", 14, 124, 90, 10},
        {1612, CQNLControlKind::kEdit, "", 108, 122, 60, 14},
        {1616, CQNLControlKind::kStatic, "mm\xC2\xB2", 172, 124, 30, 10},
        {1617, CQNLControlKind::kStatic, "Small Hole Limit:", 14, 140, 90, 10},
        {1613, CQNLControlKind::kEdit, "", 108, 138, 60, 14},
        {1618, CQNLControlKind::kStatic, "mm", 172, 140, 30, 10},
        {1621, CQNLControlKind::kStatic, "Spike Angle:", 14, 156, 90, 10},
        {1620, CQNLControlKind::kEdit, "", 108, 154, 60, 14},
        {1622, CQNLControlKind::kStatic, "\xC2\xB0", 172, 156, 30, 10},
        {1619, CQNLControlKind::kStatic, "Enlarge Region:", 14, 172, 60, 10},
        {1614, CQNLControlKind::kEdit, "", 108, 170, 30, 14},
        {1087, CQNLControlKind::kCheckBox, "Keep old data", 142, 172, 66, 10},
    },
};

// 385: the bare "OK" of the triangle adding, deleting and inverting tools.
extern const CQNLDialogTemplate kEditTrianglesTemplate{
    // All three tools use this one template, so a control added here appears in each of them. The
    // ampersand marks O as the access key and is not shown as a character. The button leaves a
    // margin of 7 on every side: 7 + 36 + 7 = 50 and 7 + 14 + 7 = 28.
    385,
    "",
    50,
    28,
    0,
    {
        {IDOK, CQNLControlKind::kPushButton, "&OK", 7, 7, 36, 14, kStyleDefault},
    },
};

// 291: the search radius of the principal curvature tool.
extern const CQNLDialogTemplate kPrincCurvTemplate{
    // With no OK or Cancel button, the tool has to read the radius from edit 1245 itself. The
    // entry is a factor on the average point distance: at a spacing of 0.2 mm, 5 means a radius of
    // 1 mm.
    291,
    "Principal Curvatures",
    180,
    28,
    0,
    {
        {IDC_STATIC, CQNLControlKind::kStatic, "Search Radius:", 7, 9, 56, 10},
        {1245, CQNLControlKind::kEdit, "", 64, 7, 40, 14},
        {IDC_STATIC, CQNLControlKind::kStatic, "* avg. pointdistance", 108, 9, 68, 10},
    },
};
