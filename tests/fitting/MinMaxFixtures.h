#pragma once
// One run of a min/max fit with its in/out values, and point lists built in code.

#include <string>
#include <vector>

#include "fitting/minmax/CQNLMinMaxFitBase.h"
#include "tests/fitting/ShapeFixtures.h"
#include "tests/support/LogCapture.h"

namespace minmax {

using fitfix::V;

inline CObjPtCloud Cloud(const std::vector<V>& points)
{
    CObjPtCloud cloud;
    for (const V& v : points) {
        CQNLPt p;
        p.x = v.x, p.y = v.y, p.z = v.z;
        cloud.AddPoint(p);
    }
    cloud.CalcBoundingBox();
    return cloud;
}

// The constraint values going in and the results coming out of one RunFit.
struct FitRun {
    float position[3] = {0, 0, 0}, position2[3] = {0, 0, 0};
    float direction1[3] = {0, 0, 1}, direction2[3] = {0, 0, 1};
    float radius = 0.0f, halfAngle = 0.0f, extra = 0.0f;
    int modes[5] = {0, 0, 0, 0, 0};
    std::vector<float> probes;
    CQNLMinMaxOutput output;
    CMonitorLogCapture log;

    int Fit(CQNLMinMaxFitBase& fit, CObjPtCloud& cloud, int type)
    {
        return fit.RunFit(&cloud, position, position2, direction1, direction2, &radius, &halfAngle, &extra, modes,
                          probes, output, type);
    }
    int Fit(CQNLMinMaxFitBase& fit, const std::vector<V>& points, int type)
    {
        CObjPtCloud cloud = Cloud(points);
        return Fit(fit, cloud, type);
    }
    bool Logged(const std::string& text) const { return log.Has(text); }
    // Largest |signed distance| as the statistics report it.
    double Largest() const
    {
        return std::max(std::max(output.m_dInnerDeviation, 0.0), std::max(output.m_dOuterDeviation, 0.0));
    }
};

} // namespace minmax
