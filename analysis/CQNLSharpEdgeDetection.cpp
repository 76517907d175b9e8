/*
 * Holds the working cloud and the steps that run on it in a fixed order: loading fills the cloud,
 * CalcCurvature writes a curvature to its points and builds the first histogram, and
 * FilterHistogram derives the second from that. DetectEdges then selects candidates, traces them
 * and corrects the traced edges.
 */
#include "analysis/CQNLSharpEdgeDetection.h"

#include <algorithm>

#include "analysis/CurvatureServices.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPointCloud.h"
#include "platform/CQNLUserInterface.h"

CQNLSharpEdgeDetection::CQNLSharpEdgeDetection() : m_pCloud(std::make_unique<Cloud>())
{
}

CQNLSharpEdgeDetection::~CQNLSharpEdgeDetection() = default;

void CQNLSharpEdgeDetection::LoadCloud(const CObjPointCloud* source)
{
    m_CloudFunc.CreatePointCloud(source, m_pCloud.get());
    m_pMonitor->LogFormat("Cloud: %d points, ", m_pCloud->GetNumPoints());
}

float CQNLSharpEdgeDetection::AveragePointDistance()
{
    const float distance = m_pCloud->AveragePointDistance();
    m_pMonitor->LogFormat("avg. Pointdistance: %f\n", static_cast<double>(distance));
    return distance;
}

void CQNLSharpEdgeDetection::CalcCurvature(float radius)
{
    float smallest = 0.0f, largest = 0.0f;
    m_CloudFunc.CalcNormalsAndQuadricCurvature(m_pCloud.get(), radius, smallest, largest);
    m_Histogram.Init(smallest, largest, 500);
    // Points outside the range, such as those still at -1 when smallest is 0, stay out of the
    // percentiles.
    for (const CurvPoint* p : m_pCloud->m_Points)
        if (p->curvature >= smallest && p->curvature <= largest)
            m_Histogram.Add(p->curvature);
}

// Spreads the same number of classes over the upper range only, which refines the threshold: for
// curvatures from 0 to 10 and a lower bound of 8, the class width drops from 0.02 to 0.004.
void CQNLSharpEdgeDetection::FilterHistogram(int percentage)
{
    const float lower = m_Histogram.GetPercentile(percentage);
    float minimum = 0.0f, maximum = 0.0f;
    m_Histogram.GetRange(minimum, maximum);
    m_Filtered.Init(lower, maximum, 500);
    for (const CurvPoint* p : m_pCloud->m_Points)
        if (p->curvature >= lower && p->curvature <= maximum)
            m_Filtered.Add(p->curvature);
}

int CQNLSharpEdgeDetection::GetPointInfo(int index, float& x, float& y, float& z, float& curvature) const
{
    if (index < 0 || index >= m_pCloud->GetNumPoints())
        return -1;
    const CurvPoint* p = m_pCloud->m_Points[static_cast<size_t>(index)];
    x = p->x;
    y = p->y;
    z = p->z;
    curvature = p->curvature;
    return 0;
}

int CQNLSharpEdgeDetection::DetectEdges(float threshold, float trackRadius, float correctionRadius)
{
    const QnlCurv::WaitCursor wait;
    Cloud candidates;
    // The candidates are points of m_pCloud, so this local cloud must not delete them when it goes
    // out of scope.
    candidates.m_bOwnsPoints = false;
    SelectCandidates(threshold, candidates);
    TrackEdges(candidates, trackRadius);
    CorrectEdges(correctionRadius);
    int largest = 0;
    for (const auto& edge : m_Edges)
        largest = std::max(largest, edge->GetNumPoints());
    return largest;
}

void CQNLSharpEdgeDetection::Gather(const Cloud& cloud, const float* p, float radius, std::vector<CurvPoint*>& out) const
{
    // Emptied before the grid test, so a missing grid cannot leave points of an earlier search in
    // out.
    out.clear();
    const CPointCloudHashGrid<CurvPoint>* grid = cloud.GetHashGrid();
    if (!grid) {
        AfxMessageBox("Hash-Grid not available!!!", MB_OK);
        return;
    }
    grid->FindNeighbours(p[0], p[1], p[2], out, radius);
}
