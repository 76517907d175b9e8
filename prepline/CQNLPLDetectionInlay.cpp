// Inlay detection along the estimated line: the driver.

#include "prepline/CQNLPLDetectionInlay.h"

#include "prepline/CQNLPLEstimationInlay.h"
#include "prepline/CQNLPLSegmentation.h"

// Runs the inlay detection as a chain: axis, estimated line, slices along it, slice analysis,
// tracking and, on request, the split of the cloud into cap and jaw. DetectPL is Detect without
// that split. The slices stay in m_Slices, which Detect and CalcEstimation both clear first, even
// when they then reject the input.
int CQNLPLDetectionInlay::DetectPL(CObjPtCloud* cloud, int count, float width, CObjPtCloud* line)
{
    return Detect(cloud, count, width, line, nullptr, nullptr, 0);
}

int CQNLPLDetectionInlay::Detect(CObjPtCloud* cloud, int count, float width, CObjPtCloud* line, CObjPtCloud* cap,
                                 CObjPtCloud* jaw, int mode)
{
    m_Slices.clear();
    if (!cloud || !line || cloud->GetNumPoints() < 3 || count < 1)
        return -1;
    float centre[3], direction[3];
    if (m_Tools.FindAxis(cloud, 10.0f * cloud->GetAvgPointDistance(), centre, direction) != 0)
        return -1;
    CObjPtCloud estimated;
    if (CQNLPLEstimationInlay().Estimate(cloud, centre, direction, width, &estimated, 0) != 0 ||
        SliceAlongCurve(cloud, &estimated, count, width, m_Slices) != 0 || AnalyzeSlices(cloud, m_Slices) != 0)
        return -1;
    // In this mode a failed tracking is passed over, so the viewer still gets the slices; line
    // stays untouched and the answer is -2 either way.
    if (mode == 1) {
        CObjPtCloud found;
        TrackLine(cloud, m_Slices, &found);
        if (m_OpenDebugViewer)
            m_OpenDebugViewer(*cloud, m_Slices, found);
        return -2;
    }
    CObjPtCloud found;
    if (TrackLine(cloud, m_Slices, &found) != 0)
        return -1;
    // The split comes before line is written, so a failure here leaves line as it came.
    if (cap && jaw && CQNLPLSegmentation().Segment(cloud, &found, cap, jaw) != 0)
        return -1;
    line->m_Points = found.m_Points;
    line->CalcBoundingBox();
    return 0;
}

int CQNLPLDetectionInlay::CalcEstimation(CObjPtCloud* cloud, float width, CObjPtCloud* line, int mode)
{
    m_Slices.clear();
    if (!cloud || !line || cloud->GetNumPoints() < 3)
        return -1;
    float centre[3], direction[3];
    if (m_Tools.FindAxis(cloud, 10.0f * cloud->GetAvgPointDistance(), centre, direction) != 0)
        return -1;
    CQNLPLEstimationInlay estimation;
    estimation.m_OpenDebugViewer = m_OpenEstimationViewer;
    return estimation.Estimate(cloud, centre, direction, width, line, mode);
}
