#pragma once
// Control ids of the crown dialogs, shared by their templates and classes. The crown import's
// spacing dialog (template 264, "Inner Spacing").

constexpr int IDC_CROWN_SPACING_LATERAL = 1674;
constexpr int IDC_CROWN_SPACING_TRANSITIONAL = 1675;
constexpr int IDC_CROWN_SPACING_OCCLUSAL = 1676;
constexpr int IDC_CROWN_SPACING_ADDITIONAL = 1677;
constexpr int IDC_CROWN_LATERAL_SLIDER = 1687;
constexpr int IDC_CROWN_OCCLUSAL_SLIDER = 1689;
constexpr int IDC_CROWN_LATERAL_LIMIT = 1692;
constexpr int IDC_CROWN_OCCLUSAL_LIMIT = 1693;

// The anatomic reduction test dialog (template 596, "Reduction").
constexpr int IDC_REDUCTION_SELECT = 1626;
constexpr int IDC_REDUCTION_PARTIAL_DEPTH = 1017;
constexpr int IDC_REDUCTION_OCCLUSAL = 1018;
constexpr int IDC_REDUCTION_LABIAL = 1019;
constexpr int IDC_REDUCTION_LINGUAL = 1023;
constexpr int IDC_REDUCTION_MESIAL = 1024;
constexpr int IDC_REDUCTION_DISTAL = 1025;

// The anatomic freeform test dialog (template 595, "Freeforming").
constexpr int IDC_FREEFORM_CUSPS = 1033;
constexpr int IDC_FREEFORM_COMPLETE = 1034;
constexpr int IDC_FREEFORM_PARTS = 1035;
constexpr int IDC_FREEFORM_BACK = 1626;
constexpr int IDC_FREEFORM_FORWARD = 1627;
