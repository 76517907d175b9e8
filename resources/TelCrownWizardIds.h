/*
 * Fixes the numbers that tell the wizard's controls apart, grouped by the page on which they
 * appear. All pages belong to one template, so a new id must be unused on every page and among the
 * ids shared through the included header. The numbers follow neither the page order nor the
 * layout, so code should use the names and not compute one id from another.
 */
#pragma once
// Control ids of the telescopic crown wizard (template 546). The four spacings, the occlusal
// and lateral area limits and their sliders share their ids with the crown import's dialog
// (resources/CrownDialogIds.h).

#include "resources/CrownDialogIds.h"

// Buttons of every page.
constexpr int IDC_TCW_BACK = 1663;
constexpr int IDC_TCW_NEXT = 1664;

// Page 0 "Inner Surface".
constexpr int IDC_TCW_SPACING_GROUP = 1615;
constexpr int IDC_TCW_LATERAL_LABEL = 1616;
constexpr int IDC_TCW_TRANSITIONAL_LABEL = 1617;
constexpr int IDC_TCW_OCCLUSAL_LABEL = 1618;
constexpr int IDC_TCW_ADDITIONAL_LABEL = 1619;
constexpr int IDC_TCW_SPACING_MM1 = 1621;
constexpr int IDC_TCW_SPACING_MM2 = 1622;
// The unit labels do not run on from MM2: IDC_TCW_SPACING_MM1 + 2 is 1623, which is
// IDC_TCW_LIMIT_MM1. A loop over the four needs a list of ids.
constexpr int IDC_TCW_SPACING_MM3 = 1672;
constexpr int IDC_TCW_SPACING_MM4 = 1673;
constexpr int IDC_TCW_LIMITS_GROUP = 1685;
constexpr int IDC_TCW_LATERAL_LIMIT_LABEL = 1686;
constexpr int IDC_TCW_OCCLUSAL_LIMIT_LABEL = 1688;
constexpr int IDC_TCW_LIMIT_MM1 = 1623;
constexpr int IDC_TCW_LIMIT_MM2 = 1624;

// Page 1 "Minimum Wallthickness".
constexpr int IDC_TCW_WALL_GROUP = 1678;
constexpr int IDC_TCW_WALL_GENERAL_LABEL = 1656;
constexpr int IDC_TCW_WALL_MARGIN_LABEL = 1657;
constexpr int IDC_TCW_WALL_GENERAL = 1682;
constexpr int IDC_TCW_WALL_MARGIN = 1683;
constexpr int IDC_TCW_WALL_MM1 = 1680;
constexpr int IDC_TCW_WALL_MM2 = 1681;
constexpr int IDC_TCW_WALL_AREA_GROUP = 1679;
constexpr int IDC_TCW_WALL_HEIGHT_LABEL = 1690;
// One height has four controls: label, slider, value and unit. The slider (1694) and the value
// (1684) differ by a single digit, so they are easily swapped.
constexpr int IDC_TCW_WALL_HEIGHT_SLIDER = 1694;
constexpr int IDC_TCW_WALL_HEIGHT = 1684;
constexpr int IDC_TCW_WALL_HEIGHT_MM = 1661;

// Page 2 "Outer Surface".
constexpr int IDC_TCW_OUTER_TAB = 1740;
constexpr int IDC_TCW_TOOTH_GROUP = 1698;
constexpr int IDC_TCW_LIBRARY_LABEL = 1733;
constexpr int IDC_TCW_LIBRARY = 1735;
constexpr int IDC_TCW_TOOTH_LABEL = 1737;
constexpr int IDC_TCW_TOOTH = 1736;
constexpr int IDC_TCW_ADJUST_GROUP = 1742;
// The four axis ids are not contiguous: 1742 between this one and the next is the group
// IDC_TCW_ADJUST_GROUP. A range from 1741 to 1745 would therefore take in the group as well.
constexpr int IDC_TCW_AXIS_BUCCAL = 1741;
// The retention area dialog also uses 1743 and 1744, for its offset label and unit. That is no
// clash, because a control id has to be unique only within its own dialog.
constexpr int IDC_TCW_AXIS_MESIAL = 1743;
constexpr int IDC_TCW_AXIS_OCCLUSAL = 1744;
constexpr int IDC_TCW_AXIS_FREE = 1745;
constexpr int IDC_TCW_OFFSET_GROUP = 1699;
constexpr int IDC_TCW_OFFSET_GENERAL_LABEL = 1700;
constexpr int IDC_TCW_OFFSET_MM1 = 1701;
constexpr int IDC_TCW_OFFSET_GENERAL = 1702;
constexpr int IDC_TCW_OFFSET_MARGIN_LABEL = 1703;
constexpr int IDC_TCW_OFFSET_MARGIN = 1704;
constexpr int IDC_TCW_OFFSET_MM2 = 1705;
constexpr int IDC_TCW_OFFSET_AREA_GROUP = 1706;
constexpr int IDC_TCW_OFFSET_HEIGHT_LABEL = 1707;
constexpr int IDC_TCW_OFFSET_HEIGHT = 1708;
constexpr int IDC_TCW_OFFSET_HEIGHT_MM = 1709;
constexpr int IDC_TCW_OFFSET_HEIGHT_SLIDER = 1710;

// Page 3 "Lingual Band".
constexpr int IDC_TCW_BAND_GROUP = 1711;
// The band page fills 1711 to 1725 without a gap, so another control for it needs a number from
// elsewhere, as IDC_TCW_SKIP has.
constexpr int IDC_TCW_BAND_WIDTH = 1712;
constexpr int IDC_TCW_BAND_WIDTH_LABEL = 1713;
constexpr int IDC_TCW_BAND_WIDTH_MM = 1714;
constexpr int IDC_TCW_BAND_ANGLE = 1715;
constexpr int IDC_TCW_BAND_ANGLE_UNIT = 1716;
constexpr int IDC_TCW_BAND_ANGLE_LABEL = 1717;
constexpr int IDC_TCW_BAND_HEIGHT = 1718;
constexpr int IDC_TCW_ADJUST_LABEL = 1719;
constexpr int IDC_TCW_ADJUST_MODE = 1720;
constexpr int IDC_TCW_BAND_HEIGHT_MM = 1721;
constexpr int IDC_TCW_BAND_HEIGHT_LABEL = 1722;
constexpr int IDC_TCW_BAND_HEIGHT_SLIDER = 1723;
constexpr int IDC_TCW_BAND_WIDTH_SLIDER = 1724;
constexpr int IDC_TCW_BAND_ANGLE_SLIDER = 1725;
constexpr int IDC_TCW_SKIP = 1732;

// Page 4 "Anatomic Freeforming".
constexpr int IDC_TCW_REGION_GROUP = 1751;
// The three region ids are consecutive, so id - 1746 gives 0 for cusps, 1 for parts and 2 for
// complete. Undo follows directly at 1749 and is not a region.
constexpr int IDC_TCW_REGION_CUSPS = 1746;
constexpr int IDC_TCW_REGION_PARTS = 1747;
constexpr int IDC_TCW_REGION_COMPLETE = 1748;
constexpr int IDC_TCW_UNDO = 1749;
constexpr int IDC_TCW_REDO = 1750;

// Page 5 "Anatomic Reduction".
constexpr int IDC_TCW_REDUCTION_TAB = 1764;
constexpr int IDC_TCW_PARTIAL_GROUP = 1752;
constexpr int IDC_TCW_DEPTH_LABEL = 1754;
constexpr int IDC_TCW_DEPTH_MM = 1755;
constexpr int IDC_TCW_MAX_DEPTH_LABEL = 1756;
constexpr int IDC_TCW_DEFINE_AREA = 1757;
constexpr int IDC_TCW_DEPTH = 1758;
constexpr int IDC_TCW_MAX_DEPTH = 1759;
constexpr int IDC_TCW_FULL_GROUP = 1760;
constexpr int IDC_TCW_RED_OCCLUSAL_LABEL = 1761;
constexpr int IDC_TCW_RED_OCCLUSAL = 1762;
constexpr int IDC_TCW_RED_OCCLUSAL_MM = 1763;
// The steps between the direction values are uneven: labial 1765, lingual 1767, mesial 1770,
// distal 1773. Labels and units lie between them, so address each value by name.
constexpr int IDC_TCW_RED_LABIAL = 1765;
constexpr int IDC_TCW_RED_LABIAL_LABEL = 1766;
constexpr int IDC_TCW_RED_LINGUAL = 1767;
constexpr int IDC_TCW_RED_LABIAL_MM = 1768;
constexpr int IDC_TCW_RED_LINGUAL_LABEL = 1769;
constexpr int IDC_TCW_RED_MESIAL = 1770;
constexpr int IDC_TCW_RED_LINGUAL_MM = 1771;
constexpr int IDC_TCW_RED_MESIAL_LABEL = 1772;
constexpr int IDC_TCW_RED_DISTAL = 1773;
constexpr int IDC_TCW_RED_MESIAL_MM = 1774;
constexpr int IDC_TCW_RED_DISTAL_LABEL = 1775;
constexpr int IDC_TCW_RED_DISTAL_MM = 1776;
