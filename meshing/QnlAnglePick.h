#pragma once
// The best third point of a front edge by its angle score, with the angle itself (an arc
// cosine or arc sine) measured only where the cosine cannot tell the candidates apart.
//
// Conventions:
// - A candidate's key is the negated cosine of its angle, taken from the two vectors as they
//   are (one square root, one division), and 2 less when its triangle turns against the
//   edge's (its score is then the angle less pi). The key grows with the score, and the score
//   changes at least as fast as the key, so a key more than kMargin below another's (far
//   beyond the rounding of either: both lie within about 1e-6 of their exact values) means a
//   smaller score, measured or not.
// - A key is NaN where the cosine cannot stand in for the angle: a vector shorter than 1e-6,
//   longer than 1e9 or not finite. Such a candidate is measured at once.
// - Only measured scores decide between candidates, so the pick, and the order in which the
//   candidates are checked, are those of measuring every candidate.

#include <cmath>
#include <cstddef>
#include <vector>

namespace QnlAnglePick {

constexpr float kMargin = 1e-3f;

// The key of the angle at P between the directions to A and B; turned: the triangle turns
// against the edge's.
inline float Key(const float* P, const float* A, const float* B, bool turned)
{
    const float u[3] = {A[0] - P[0], A[1] - P[1], A[2] - P[2]}, v[3] = {B[0] - P[0], B[1] - P[1], B[2] - P[2]};
    const float uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const float vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (!(uu >= 1e-12f && uu <= 1e18f && vv >= 1e-12f && vv <= 1e18f))
        return NAN;
    const float c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / std::sqrt(uu * vv);
    return turned ? -c - 2.0f : -c;
}

// Index of the candidate of largest score s among the n items that pass (NaN scores never
// pass), equal scores to the last listed (lastOfEqual) or the first; -1 when none passes. Each
// item has the members key (from Key), s and measured (false until measure(item) has set s);
// passes(item) is asked from the best score down, as a walk over every measured score would
// ask it. Items that fail are marked in failed (resized to the items).
template <class Item, class Measure, class Passes>
int Pick(Item* items, size_t n, bool lastOfEqual, std::vector<char>& failed, Measure&& measure, Passes&& passes)
{
    failed.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (!items[i].measured && std::isnan(items[i].key)) {
            measure(items[i]);
            items[i].measured = true;
        }
    for (;;) {
        // The largest key left; every candidate within the margin of it is measured, the
        // others score below it.
        float top = -INFINITY;
        for (size_t i = 0; i < n; ++i)
            if (!failed[i] && items[i].key > top)
                top = items[i].key;
        int best = -1;
        for (size_t i = 0; i < n; ++i) {
            Item& item = items[i];
            if (failed[i])
                continue;
            if (!item.measured) {
                if (!(item.key >= top - kMargin))
                    continue;
                measure(item);
                item.measured = true;
            }
            if (std::isnan(item.s))
                continue;
            if (best < 0 || item.s > items[static_cast<size_t>(best)].s ||
                (lastOfEqual && item.s == items[static_cast<size_t>(best)].s))
                best = static_cast<int>(i);
        }
        if (best < 0)
            return -1;
        if (passes(items[static_cast<size_t>(best)]))
            return best;
        failed[static_cast<size_t>(best)] = 1;
    }
}

} // namespace QnlAnglePick
