#pragma once
// Control ids of the wax-up parameter dialog (template 411, "Wax-Up Difference"), shared by its
// template and its class.

constexpr int IDD_PLENK_WAXUP_DIFF = 411;
constexpr int IDC_WAXUP_KEEP_OLD_DATA = 1015;
constexpr int IDC_WAXUP_VALUE = 1462;
constexpr int IDC_WAXUP_LABEL = 1463;
