#pragma once
// Controls of the area element dialogs: the retention area (template 112) and the occlusal
// rest (template 498). The templates and the dialogs both use these.

constexpr int IDC_AREA_PATTERN = 1373;   // retention area: hole shape combo
constexpr int IDC_AREA_DIAMETER = 1632;  // retention area: hole diameter
constexpr int IDC_AREA_OFFSET = 1630;    // distance above the model
constexpr int IDC_AREA_THICKNESS = 1631; // plate or grid thickness
constexpr int IDC_AREA_ADD_STOPS = 1627; // retention area: enter the stop mode
constexpr int IDC_AREA_FINISH = 3;       // retention area: leave the stop mode
constexpr int IDC_AREA_OFFSET_LABEL = 1743;
constexpr int IDC_AREA_OFFSET_UNIT = 1744;
