/*
 * Measures a drawn polyline against the minimum length its element needs and returns either an
 * empty string or a refusal ready to show. The bar check is the open-line check with the bar's
 * width as minimum; the border check derives its minimum from a circle.
 */
#include "casting/commands/common/CastLineMinimum.h"

#include <numbers>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "platform/StrFormat.h"

std::string CastShortLineRefusal(const std::string& element, const std::vector<CQNLPt>& line, bool closed,
                                 float minimum, const std::string& need)
{
    const float length = CQNLPtCloudFunc::PolylineLength(line, closed ? 1 : 0);
    // The point count matters when the minimum is 0, which a line of one point would otherwise
    // meet. A length equal to the minimum is accepted.
    if (line.size() >= 2 && length >= minimum)
        return {};
    return StrFormat("The line is too short for the %s: it is %.1f mm long; the %s needs a line of at least %.1f mm "
                     "(%s). Draw a longer line.",
                     element.c_str(), static_cast<double>(length), element.c_str(), static_cast<double>(minimum),
                     need.c_str());
}

std::string CastBarLineRefusal(const std::string& element, const std::vector<CQNLPt>& line, float width)
{
    return CastShortLineRefusal(element, line, false, width,
                                StrFormat("as long as the bar is wide, %.1f mm", static_cast<double>(width)));
}

std::string CastSmallBorderRefusal(const std::string& element, const std::vector<CQNLPt>& border, float across,
                                   const std::string& need)
{
    // The circumference of a circle with diameter across, as no shorter border can enclose that
    // circle: 5 mm across needs about 15.7 mm round.
    const float minimum = static_cast<float>(std::numbers::pi) * across;
    const float length = CQNLPtCloudFunc::PolylineLength(border, 1);
    if (border.size() >= 3 && length >= minimum)
        return {};
    return StrFormat("The border is too short for the %s: it is %.1f mm round; the %s needs a border of at least "
                     "%.1f mm round, enclosing %.1f mm across (%s). Draw a larger border.",
                     element.c_str(), static_cast<double>(length), element.c_str(), static_cast<double>(minimum),
                     static_cast<double>(across), need.c_str());
}
