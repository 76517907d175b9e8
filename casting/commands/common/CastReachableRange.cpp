/*
 * Searches by bisection how far a value can move from the current one before the caller's test
 * refuses it, and words the refusal.
 */
#include "casting/commands/common/CastReachableRange.h"

#include <algorithm>
#include <cmath>

#include "platform/CQNLNumberFields.h"
#include "platform/StrFormat.h"

std::pair<float, float> CastReachableRange(float current, float low, float high,
                                           const std::function<bool(float)>& takes)
{
    const auto reach = [&](float end) {
        if (takes(end))
            return end;
        float good = current, bad = end;
        // good moves only to accepted values and bad only to refused ones. From 1 towards 5 with a
        // limit at 2.3, the middles 3, 2, 2.5 and 2.25 leave good at 2.25 and bad at 2.5.
        while (std::fabs(bad - good) > 0.0005f) {
            const float mid = 0.5f * (good + bad);
            (takes(mid) ? good : bad) = mid;
        }
        return good;
    };
    // Low ends round up and high ends down, 2.2997 to 2.299, so rounding does not widen the range.
    const float lo = std::min(current, std::ceil(reach(low) * 1000.0f) / 1000.0f);
    const float hi = std::max(current, std::floor(reach(high) * 1000.0f) / 1000.0f);
    // Adding 0 turns a low end of -0 into 0, which the field shows as "0.000".
    return {lo + 0.0f, hi + 0.0f};
}

std::string CastUnreachableValueMessage(const std::string& what, const std::pair<float, float>& range)
{
    return what + " " + QnlNumberRangeMessage(false, StrFormat("%.3f", range.first), StrFormat("%.3f", range.second));
}

std::string CastLineUnreachable(float value)
{
    return StrFormat("The line cannot be moved to %.3f mm on this crown.", value);
}
