// English texts of the string table, by resource id. Add entries in id order.
#include "platform/CQNLStringTable.h"

// Several texts are printf-style formats whose conversions must keep matching the arguments
// passed: 277 takes two ints and then a double. In the entries from 32809 up, a newline parts a
// longer description from a short title, as in MFC command prompts.
const CQNLStringEntry g_QnlStringTable[] = {
    {145, "Functions"},
    {146, "Viewer"},
    {147, "Rendering"},
    {169, "Untitled"},
    {199, "Casting"},
    {201, "Ready"},
    {221, "Error saving data!"},
    {223, "Error loading data!"},
    {257, "MRU-File %s no longer valid!"},
    {258, "Unable to load %s!"},
    {261, "Export Casting"},
    {262, "STL-Files (*.stl)"},
    {264, "Undo "},
    {265, "\tCtrl+Z"},
    {266, "Undo"},
    {267, "Delete Objects"},
    {277, "Points: %d\nTriangles: %d\nAverage edge length: %.4f\n"},
    {278, "Points: %d\nAverage Pointdistance: %f\n"},
    {279, "Please select just one object!"},
    {312, "Do you really want to delete all objects?"},
    {32809, "Opens a Casting workspace\nOpen Workspace"},
    {32870, "Imports an object\nImport"},
    {32876, "Exports an object\nExport"},
    {32986, "Inverts all normals\nInvert Normals"},
    {33136, "Smoothes using arithmetic filter\nArithmetic Smoothing"},
    {33181, "Adds a Casting workspace\nAdd Workspace"},
    {33322, "Reverses order.\nReverse"},
};

// The compiler counts the rows, so adding an entry above needs no change here.
const unsigned g_QnlStringTableSize = sizeof(g_QnlStringTable) / sizeof(g_QnlStringTable[0]);
