// English texts of the string table, by resource id. Add entries in id order.
#include "platform/CQNLStringTable.h"

const CQNLStringEntry g_QnlStringTable[] = {
    {145, "Functions"},
    {146, "Viewer"},
    {147, "Rendering"},
    {169, "Untitled"},
    {170, "Select database folder:"},
    {171, "You did not select a database folder! The application won't run correctly!"},
    {189, "Do you want to save your changes to %s?"},
    {190, "Error saving changes!"},
    {191, "Saving order..."},
    {192, "Error reading order!"},
    {193, "Loading order..."},
    {199, "Casting"},
    {201, "Ready"},
    {221, "Error saving data!"},
    {222, "Autosave..."},
    {223, "Error loading data!"},
    {224, "Do you want to load this file?"},
    {225, "Autosave file dectected"},
    {257, "MRU-File %s no longer valid!"},
    {258, "Unable to load %s!"},
    {260, "%s o'clock"},
    {264, "Undo "},
    {265, "\tCtrl+Z"},
    {266, "Undo"},
    {267, "Delete Objects"},
    {277, "Points: %d\nTriangles: %d\nAverage edge length: %.4f\n"},
    {278, "Points: %d\nAverage Pointdistance: %f\n"},
    {279, "Please select just one object!"},
    {33136, "Smoothes using arithmetic filter\nArithmetic Smoothing"},
    {33322, "Reverses order.\nReverse"},
};

const unsigned g_QnlStringTableSize = sizeof(g_QnlStringTable) / sizeof(g_QnlStringTable[0]);
