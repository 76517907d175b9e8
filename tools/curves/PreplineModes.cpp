/*
 * Holds the fixed table of dialog modes and, apart from it, a map of line checks that is filled at
 * run time. Both are keyed by the mode number but independent: a check can be set for a mode
 * without a row, and a mode without a check refuses nothing.
 */
#include "tools/curves/PreplineModes.h"

#include <map>

namespace {

using C = EPreplineColored;
using A = EPreplineAccept;
using T = EQnlTool;

// Rows are filled by position in the order of PreplineMode's fields. Where hasFollowUp is false,
// the tool in followUp is only a filler and must not be opened.
const PreplineMode kModes[] = {
    {-3, 0, "2D-Curve", C::kUncheckedDisabled, A::kStoreCurve, nullptr, false, T::kCurveDefinition, false},
    {-2, 0, "3D-Curve", C::kCheckedDisabled, A::kStoreCurve, nullptr, false, T::kCurveDefinition, false},
    {-1, 0, nullptr, C::kAlwaysChecked, A::kCutModel, nullptr, false, T::kCurveDefinition, false},
    {0, 0, nullptr, C::kAlwaysChecked, A::kCutModel, nullptr, false, T::kCurveDefinition, false},
    {2, 0, nullptr, C::kAlwaysChecked, A::kCutModel, nullptr, false, T::kCurveDefinition, false},
    {3, 241, nullptr, C::kRuleChecked, A::kStoreLine, "RetentionBorder", true, T::kRetentionArea, false},
    {4, 295, nullptr, C::kRuleChecked, A::kStoreLine, "OKBaseBorder", true, T::kUpperBase, false},
    {5, 296, nullptr, C::kRuleChecked, A::kStoreLine, "OKBaseSkelBorder", false, T::kCurveDefinition, false},
    {6, 297, nullptr, C::kRuleUnchecked, A::kStoreLine, "OKBaseEnhanceLine", false, T::kCurveDefinition, true},
    {7, 298, nullptr, C::kRuleChecked, A::kStoreLine, "ContourLine", false, T::kCurveDefinition, true},
    {8, 299, nullptr, C::kRuleUnchecked, A::kStoreLine, "OccRestBorder", true, T::kOcclusalRest, false},
    {9, 241, nullptr, C::kRuleChecked, A::kStoreLine, "RetentionBorder", true, T::kRetentionOffset, false},
    {10, 324, nullptr, C::kCheckedDisabled, A::kStoreLine, "TelCrownPL", true, T::kTelCrownWizard, false},
    {11, 346, nullptr, C::kUncheckedDisabled, A::kStoreLine, "TelCrownRedArea", false, T::kCurveDefinition, false},
    {12, 364, nullptr, C::kUncheckedDisabled, A::kInsertCut, nullptr, false, T::kCurveDefinition, false},
    {13, 365, nullptr, C::kUncheckedDisabled, A::kStoreLine, "RetBeadsArea", true, T::kRetentionBeadsDlg, false},
    {14, 346, nullptr, C::kUncheckedDisabled, A::kPartialReduction, nullptr, false, T::kCurveDefinition, false},
};

// The map is built on the first call, so a check registered during static initialisation elsewhere
// still finds it constructed.
std::map<int, PreplineLineCheck>& LineChecks()
{
    static std::map<int, PreplineLineCheck> checks;
    return checks;
}

} // namespace

void QnlSetPreplineLineCheck(int mode, PreplineLineCheck check)
{
    LineChecks()[mode] = std::move(check);
}

std::string QnlPreplineLineRefusal(int mode, const CObjPtCloud& line, bool closed)
{
    // Looked up with find, since operator[] would add an empty entry; an empty function is skipped
    // because calling it would throw.
    const auto it = LineChecks().find(mode);
    return it != LineChecks().end() && it->second ? it->second(line, closed) : std::string();
}

const PreplineMode* QnlPreplineMode(int mode)
{
    // Searched by number because modes are not row indices: they start at -3 and skip 1, so mode 2
    // sits at index 4.
    for (const PreplineMode& m : kModes)
        if (m.mode == mode)
            return &m;
    return nullptr;
}
