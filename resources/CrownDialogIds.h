#pragma once
// Control ids of the crown import's spacing dialog (template 264, "Inner Spacing"), shared by the
// template and the dialog.
constexpr int IDC_CROWN_SPACING_LATERAL = 1674;
constexpr int IDC_CROWN_SPACING_TRANSITIONAL = 1675;
constexpr int IDC_CROWN_SPACING_OCCLUSAL = 1676;
constexpr int IDC_CROWN_SPACING_ADDITIONAL = 1677;
constexpr int IDC_CROWN_LATERAL_SLIDER = 1687;
constexpr int IDC_CROWN_OCCLUSAL_SLIDER = 1689;
constexpr int IDC_CROWN_LATERAL_LIMIT = 1692;
constexpr int IDC_CROWN_OCCLUSAL_LIMIT = 1693;
