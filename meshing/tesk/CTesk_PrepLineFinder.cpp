// The finder's entry points, the axis and the pipeline of slicing, ordering, analysis and the
// three trackers.
#include "meshing/tesk/CTesk_PrepLineFinder.h"

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "core/services/CQNLViewMarkers.h"

namespace {

void Status(const char* text)
{
    QnlProgress().SetStatusText(text, 0);
}

// Changes x and y only, so heights stay comparable between the frames; the callers bring the box
// up to date.
void Shift(CTesk_PointCloud& cloud, float dx, float dy)
{
    for (CTesk_Point* p : cloud.GetPoints())
        p->SetCoords(p->x + dx, p->y + dy, p->z);
}

} // namespace

// Common front part of both entry points. On success the stump is left on the axis and centre
// holds the offset that MoveBack needs.
bool CTesk_PrepLineFinder::Locate(CTesk_PointCloud& stump, CTesk_PointCloud& line, float axisBox, float neighbourhood,
                                  int sections, float separation, float approxBox, float zCut, float* centre,
                                  int& trackedCount)
{
    const float d = stump.GetAvgPointDistance();
    // No spacing (fewer than two points) or no sections: nothing can be sliced.
    if (!(d > 0) || sections <= 0) {
        m_pMonitor->Log("Error in PL-Finding");
        return false;
    }
    float axis[3];
    // The multiples become lengths here: a spacing of 0.1 and a neighbourhood of 3 give a band
    // half width of 0.3. The axis direction is not passed on, because FindAxis always sets it to
    // (0, 0, 1) and a shift in x and y is then enough.
    FindAxis(stump, d * neighbourhood, d * axisBox, zCut, centre, axis);
    MoveToAxis(stump, centre);
    if (!RunPipeline(stump, line, d * neighbourhood, sections, d * separation, d * approxBox, trackedCount)) {
        m_pMonitor->Log("Error in PL-Finding");
        return false;
    }
    return true;
}

bool CTesk_PrepLineFinder::FindPrepLine(CTesk_PointCloud& stump, CTesk_PointCloud& cut, CTesk_PointCloud& line,
                                        float axisBox, float neighbourhood, int sections, float separation,
                                        float approxBox, float zCut, int& trackedCount)
{
    float centre[3] = {0, 0, 0};
    if (!Locate(stump, line, axisBox, neighbourhood, sections, separation, approxBox, zCut, centre, trackedCount))
        return false;
    // The cut compares stump points with the line points held in the slices, so it has to run
    // before the stump is moved back out of the axis frame.
    if (line.GetNumPoints() > 0)
        CutCloud(stump, cut);
    for (CTesk_PointCloud* cloud : {&stump, &line, &cut}) {
        MoveBack(*cloud, centre);
        cloud->UpdateBox();
    }
    return true;
}

bool CTesk_PrepLineFinder::FindPrepLineOnSlices(CTesk_PointCloud& stump, std::vector<int>& lineIndices, float* centre,
                                                float* axis, float axisBox, float neighbourhood, int sections,
                                                float separation, float approxBox, float zCut,
                                                std::vector<CTesk_PointCloud*>& slices)
{
    // The line cloud is needed only by the trackers; the caller gets the line as an index into
    // each slice's profile instead.
    CTesk_PointCloud line(true);
    float c[3] = {0, 0, 0};
    int tracked = 0;
    if (!Locate(stump, line, axisBox, neighbourhood, sections, separation, approxBox, zCut, c, tracked))
        return false;
    stump.UpdateBox();
    for (int i = 0; i < m_SliceData.GetNumSlices(); ++i) {
        int lineIndex = -1;
        const CTesk_PointCloud* profile = m_SliceData.GetSlice(i, lineIndex);
        // A slice without a profile still adds an empty cloud, so that slices and lineIndices grow
        // by one entry each and stay parallel.
        auto* copy = new CTesk_PointCloud(true);
        if (profile)
            for (const CTesk_Point* p : profile->GetPoints())
                copy->AddPoint(p->x, p->y, p->z);
        // Only the copy is moved; the profiles in m_SliceData stay in the axis frame.
        MoveBack(*copy, c);
        slices.push_back(copy);
        lineIndices.push_back(lineIndex);
    }
    std::copy(c, c + 3, centre);
    axis[0] = 0, axis[1] = 0, axis[2] = 1;
    return true;
}

void CTesk_PrepLineFinder::FindAxis(CTesk_PointCloud& cloud, float bandHalfWidth, float thinningBox, float zCut,
                                    float* centre, float* axis)
{
    const float* box = cloud.GetBox();
    // Example: a z extent of 0 to 12 and a zCut of 0.25 put the section at height 3. As the plane
    // is horizontal, only the z of its point matters, and a box corner serves for x and y.
    const float level = box[4] + (box[5] - box[4]) * zCut;
    const float point[3] = {box[0], box[2], level}, up[3] = {0, 0, 1};
    CTesk_PointCloud section(true), thinned(false);
    m_SliceData.CutCloudByPlane(cloud, section, point, up, bandHalfWidth);
    // Thinning evens out the point density, so that a densely scanned side of the section does not
    // pull the mean towards itself.
    if (section.GetNumPoints() > 0)
        section.ThinByHashGrid(thinned, thinningBox);
    double sum[3] = {0, 0, 0};
    for (const CTesk_Point* p : thinned.GetPoints())
        sum[0] += p->x, sum[1] += p->y, sum[2] += p->z;
    const int n = thinned.GetNumPoints();
    // With no section points the centre is zero, and the shift that follows leaves the cloud where
    // it is.
    for (int k = 0; k < 3; ++k)
        centre[k] = n > 0 ? static_cast<float>(sum[k] / n) : 0.0f;
    axis[0] = 0, axis[1] = 0, axis[2] = 1;
    const float top[3] = {centre[0], centre[1], centre[2] + 10};
    const float bottom[3] = {centre[0] - 10 * axis[0], centre[1] - 10 * axis[1], centre[2] - 10 * axis[2]};
    QnlViewMarkers().AddMarkerLine(top, bottom, 3, 2);
}

void CTesk_PrepLineFinder::MoveToAxis(CTesk_PointCloud& cloud, const float* centre)
{
    Shift(cloud, -centre[0], -centre[1]);
    if (cloud.GetNumPoints() > 0)
        cloud.UpdateBox();
}

void CTesk_PrepLineFinder::MoveBack(CTesk_PointCloud& cloud, const float* centre)
{
    Shift(cloud, centre[0], centre[1]);
    if (cloud.GetNumPoints() > 0)
        cloud.UpdateBox();
}

bool CTesk_PrepLineFinder::RunPipeline(CTesk_PointCloud& cloud, CTesk_PointCloud& line, float bandHalfWidth,
                                       int sections, float separation, float approximation, int& trackedCount)
{
    Status("Slicing cloud....");
    // SliceCloud returns -1 if any slice has fewer than three raw points, so one thin slice ends
    // the whole run.
    if (m_SliceData.SliceCloud(cloud, sections, bandHalfWidth) == -1 || m_SliceData.GetNumSlices() == 0) {
        Status("Ready");
        return false;
    }
    Status("Sorting slices....");
    // From here on the steps pass their results to each other only through m_SliceData, so their
    // order matters.
    m_SliceData.SortSlices(separation, approximation);
    Status("Orientating slices....");
    m_SliceData.OrientSlices();
    Status("Analyse Slices....");
    m_SliceData.AnalyseSlices(separation);
    Status("Track Prepline....");
    bool byTracker3 = false;
    // A result of -1 means no line, and only then are the candidates for the next tracker
    // prepared. Tracker3 is the last resort: its value is handed to the caller, and success is
    // judged below by the number of line points.
    if (m_SliceData.Tracker1(line) == -1) {
        Status("Analyse Slices....");
        m_SliceData.PrepareCandidates2();
        Status("Track Prepline....");
        if (m_SliceData.Tracker2(line) == -1) {
            Status("Analyse Slices....");
            m_SliceData.PrepareCandidates3();
            Status("Track Prepline....");
            trackedCount = m_SliceData.Tracker3(line);
            byTracker3 = true;
        }
    }
    Status("Writing slices....");
    // Written before the verdict, so the slices can also be looked at when no closed line was
    // found.
    m_SliceData.WriteSlices("slices.pcr");
    Status("Ready");
    if (!byTracker3) {
        trackedCount = sections;
        return true;
    }
    // Compared with the slice count and not with sections, because SliceCloud rounds odd counts
    // up: 59 sections give 60 slices, so a closed line needs 60 points.
    return line.GetNumPoints() == m_SliceData.GetNumSlices();
}
