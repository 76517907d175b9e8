/*
 * Reduces a list of points to one point whose position and normal are weighted by each point's
 * state.
 */
#include "scanmodules/plenk/CPlenk_MainOOC.h"

#include <cmath>

int CPlenk_MainOOC::WeightedMeanPoint(const std::vector<CQNLPt*>& points, CQNLPt& out)
{
    if (points.empty())
        return -1;
    double weight = 0.0, p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
    long long states = 0;
    for (const CQNLPt* q : points) {
        const double w = static_cast<float>(q->state);
        weight += w;
        states += q->state;
        p[0] += w * q->x, p[1] += w * q->y, p[2] += w * q->z;
        n[0] += w * q->nx, n[1] += w * q->ny, n[2] += w * q->nz;
    }
    if (weight <= 0.0)
        return -1;
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // States 1 and 3 at x = 0 and 4 give a weight of 4 and x = 12 / 4 = 3, while the state becomes
    // 4 / 2 = 2. Writing starts after the loop, so out may itself be one of the points.
    out.x = static_cast<float>(p[0] / weight);
    out.y = static_cast<float>(p[1] / weight);
    out.z = static_cast<float>(p[2] / weight);
    out.nx = len > 0.0 ? static_cast<float>(n[0] / len) : 0.0f;
    out.ny = len > 0.0 ? static_cast<float>(n[1] / len) : 0.0f;
    out.nz = len > 0.0 ? static_cast<float>(n[2] / len) : 0.0f;
    out.state = static_cast<int>(states / static_cast<long long>(points.size()));
    return 0;
}
