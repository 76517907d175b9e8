/*
 * Curvature values flow from a loaded cloud through smoothing into two histograms. LoadCloud
 * appends records to the cloud created in the constructor, Calculate writes each record's
 * curvature and fills m_Histogram, and FilterHistogram derives the second histogram from the
 * first. Calculate therefore has to run after LoadCloud, and FilterHistogram after Calculate.
 */
#include "analysis/CQNLCurvaturePlot.h"

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPointCloud.h"

CQNLCurvaturePlot::CQNLCurvaturePlot() : m_pCloud(std::make_unique<CPointCloud<CurvPoint>>())
{
}

CQNLCurvaturePlot::~CQNLCurvaturePlot() = default;

float CQNLCurvaturePlot::LoadCloud(CObjPointCloud* cloud)
{
    const float distance = cloud->GetAvgPointDistance();
    m_pMonitor->LogFormat("Cloud %s, %d points, avgptdist: %f\n", cloud->GetDisplayName().c_str(),
                          cloud->GetNumPoints(), static_cast<double>(distance));
    m_CloudFunc.CreatePointCloud(cloud, m_pCloud.get());
    return distance;
}

void CQNLCurvaturePlot::FillHistogram(CFloatHistogram& h, float lower, float upper) const
{
    // Both ends are inclusive and values outside are dropped, not counted in the end classes.
    h.Init(lower, upper, 500);
    for (const CurvPoint* p : m_pCloud->m_Points)
        if (p->curvature >= lower && p->curvature <= upper)
            h.Add(p->curvature);
}

void CQNLCurvaturePlot::Calculate(float r)
{
    m_CloudFunc.CalcNormalsAndCurvature(m_pCloud.get(), r);
    float lowest = -1.0f, highest = 0.0f;
    m_CloudFunc.SmoothCurvature(m_pCloud.get(), 5, lowest, highest);
    FillHistogram(m_Histogram, lowest, highest);
}

void CQNLCurvaturePlot::FilterHistogram(int percent)
{
    float minimum = 0.0f, maximum = 0.0f;
    m_Histogram.GetRange(minimum, maximum);
    // The lower bound comes from m_Histogram, which stays unchanged, so repeated calls with other
    // percentages do not narrow the range cumulatively.
    FillHistogram(m_RangeHistogram, m_Histogram.GetPercentile(percent), maximum);
}

int CQNLCurvaturePlot::GetPointInfo(int index, float& x, float& y, float& z, float& curvature) const
{
    if (index < 0 || index >= m_pCloud->GetNumPoints())
        return -1;
    const CurvPoint* p = m_pCloud->m_Points[index];
    x = p->x;
    y = p->y;
    z = p->z;
    curvature = p->curvature;
    return 0;
}
