// The three trackers: parts tracked from every start point, joined and closed into one line,
// the line smoothed and written into the slices, and the diagnostic marks of the run.
#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "meshing/tesk/CTesk_SliceData.h"
#include "objects/CObjPtCloud.h"

namespace {

void DeleteParts(std::vector<PrepLinePart*>& parts)
{
    for (PrepLinePart* part : parts)
        delete part;
    parts.clear();
}

// The middle value without sorting: for 1, 9, 2 it is the larger of 1 and 2, so 2.
float Median3(float a, float b, float c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

void PointCoords(const CTesk_Point* p, float* out)
{
    out[0] = p->x, out[1] = p->y, out[2] = p->z;
}

} // namespace

int CTesk_SliceData::Tracker1(CTesk_PointCloud& line)
{
    return RunTracker(1, line);
}

int CTesk_SliceData::Tracker2(CTesk_PointCloud& line)
{
    return RunTracker(2, line);
}

int CTesk_SliceData::Tracker3(CTesk_PointCloud& line)
{
    return RunTracker(3, line);
}

// Returns 0 with a closed line and -1 when tracker 1 or 2 finds none. Tracker 3 never returns -1:
// it gives the original length of the part it fell back on, or 0 with an empty line. The points
// found are appended to line.
int CTesk_SliceData::RunTracker(int tracker, CTesk_PointCloud& line)
{
    const int n = GetNumSlices();
    const CTesk_TrackerSettings settings = CTesk_TrackerSettings::For(tracker, n);
    // Marks left by an earlier run would hide the points from this one, as both the start search
    // and the tracking take only points with state 0.
    for (const auto& slice : m_Slices)
        if (slice->m_pProfile)
            for (CTesk_Point* p : slice->m_pProfile->GetPoints())
                p->state = 0;

    std::vector<PrepLinePart*> parts;
    int slice = 0, index = 0, previous = 0, next = 0;
    // Ends because every tracked part marks at least its start point as taken, so the same start
    // is never found twice.
    while (FindStartPoint(slice, index, previous, next, settings.startFactor)) {
        auto* part = new PrepLinePart;
        part->startSlice = part->firstStartSlice = slice;
        part->startNeighbours[0] = previous;
        part->startNeighbours[1] = next;
        parts.push_back(part);
        TrackPart(*part, index, settings.toleranceFactor, settings.missLimit);
    }
    m_pMonitor->Log(settings.logHead);
    m_pMonitor->LogFormat("Found %i single prepline parts\n", static_cast<int>(parts.size()));
    m_pMonitor->Log("Parts before connecting:\n");
    for (size_t k = 0; k < parts.size(); ++k)
        m_pMonitor->LogFormat("Prepline part %i consists of %i points\n", static_cast<int>(k), parts[k]->Size());

    PrepLinePart* selected =
        ConnectAndSelect(parts, settings.trimFactor, settings.gapLimit, settings.joinFactor, settings.reach);
    std::unique_ptr<PrepLinePart> lineCopy;
    int result = 0;
    if (selected) {
        lineCopy = std::make_unique<PrepLinePart>();
        // Smoothing works on a copy so that ReportParts can still draw the parts as they were
        // joined.
        CopyPart(*selected, *lineCopy);
        SmoothPart(*lineCopy);
    } else if (tracker < 3) {
        // Leaves before the frames are converted, so the slices stay in their own frame and
        // another tracker can run on them. line is not touched.
        DeleteParts(parts);
        return -1;
    } else if (!parts.empty()) {
        // The fallback: the longest part, closed across its missing slices with a height
        // tolerance of a whole turn.
        PrepLinePart* longest = parts.front();
        for (PrepLinePart* part : parts)
            if (part->Size() > longest->Size())
                longest = part;
        const int length = longest->Size();
        // More than half a turn is required: with 100 slices at least 51 points. A shorter part
        // gives no line at all.
        if (length >= n / 2 + 1) {
            // n slice arcs make up the full circumference. The gap limit below covers all missing
            // slices, for example 41 for a part of 60 points out of 100.
            const float factor = static_cast<float>(n);
            if (length > n)
                TrimWrappedPart(*longest, 0, factor, 0);
            else if (length < n)
                CloseShortPart(*longest, n - length + 1, factor, 0);
            lineCopy = std::make_unique<PrepLinePart>();
            CopyPart(*longest, *lineCopy);
            SmoothPart(*lineCopy);
            result = length;
        }
    }

    // Must come after smoothing, which compares heights and radii in the slice frame. The line
    // holds the profiles' own points, so the coordinates written to line below are the converted
    // ones.
    for (const auto& s : m_Slices) {
        if (s->m_pProfile)
            FromSliceFrame(*s->m_pProfile, s->m_Direction);
        FromSliceFrame(*s->m_pRawPoints, s->m_Direction);
    }
    if (lineCopy) {
        // Stops after one turn so that no slice is written twice. The slice number wraps: a line
        // starting at slice 98 of 100 has its fourth point in slice 1. Slices the line does not
        // reach keep their earlier m_nLineIndex.
        const int L = lineCopy->Size();
        for (int i = 0; i < std::min(L, n); ++i)
            Slice((lineCopy->startSlice + i) % n).m_nLineIndex = lineCopy->indices[static_cast<size_t>(i)];
        for (const CTesk_Point* p : lineCopy->points)
            line.AddPoint(p->x, p->y, p->z);
    } else {
        line.Clear();
    }
    ReportParts(line, parts);
    return result;
}

// Copies the pointers, not the points, so both parts see the same coordinates and marks.
// partNumber, firstStartSlice and startNeighbours of the target are left alone.
void CTesk_SliceData::CopyPart(const PrepLinePart& part, PrepLinePart& target) const
{
    target.startSlice = part.startSlice;
    target.points = part.points;
    target.indices = part.indices;
}

// Treats the part as a ring, so the first and last points are neighbours. The medians remove
// single spikes, as heights 1, 1, 5, 1, 1 all become 1, and the means of three medians then even
// out the rest.
void CTesk_SliceData::SmoothPart(PrepLinePart& part)
{
    const int L = part.Size();
    const int n = GetNumSlices();
    if (L < 2)
        return;
    auto at = [L](int j) { return static_cast<size_t>((j % L + L) % L); };
    std::vector<float> mu(static_cast<size_t>(L)), mv(static_cast<size_t>(L));
    for (int j = 0; j < L; ++j) {
        const CTesk_Point *a = part.points[at(j - 1)], *b = part.points[at(j)], *c = part.points[at(j + 1)];
        mu[static_cast<size_t>(j)] = Median3(a->x, b->x, c->x);
        mv[static_cast<size_t>(j)] = Median3(a->y, b->y, c->y);
    }
    // The means use the stored medians only, so replacing points along the way does not affect
    // later ones. Each smoothed position is swapped for the nearest real profile point, which
    // keeps the indices valid; a slice without points keeps its old entry.
    for (int j = 0; j < L; ++j) {
        const float u = (mu[at(j - 1)] + mu[at(j)] + mu[at(j + 1)]) / 3;
        const float v = (mv[at(j - 1)] + mv[at(j)] + mv[at(j + 1)]) / 3;
        int index = part.indices[static_cast<size_t>(j)];
        if (CTesk_Point* p = NearestPointInSlice((part.startSlice + j) % n, u, v, index)) {
            part.points[static_cast<size_t>(j)] = p;
            part.indices[static_cast<size_t>(j)] = index;
        }
    }
}

// Draws the line, the parts and the candidates, then deletes the parts, so no pointer into the
// list may be used after the call. It expects the points to be out of the slice frame already.
void CTesk_SliceData::ReportParts(CTesk_PointCloud& line, std::vector<PrepLinePart*>& parts)
{
    CQNLViewMarkers& markers = QnlViewMarkers();
    const int n = GetNumSlices();
    CObjPtCloud debug;
    for (const CTesk_Point* p : line.GetPoints()) {
        CQNLPt q;
        q.x = p->x, q.y = p->y, q.z = p->z;
        debug.AddPoint(q);
    }
    debug.SetColor(0xffff);
    markers.AddDebugCloud(&debug, -1, -1, 1);

    m_pMonitor->Log("Parts after connecting:\n");
    float a[3], b[3];
    for (size_t k = 0; k < parts.size(); ++k) {
        const PrepLinePart& part = *parts[k];
        const int L = part.Size();
        m_pMonitor->LogFormat("Prepline part %i consists of %i points\n", static_cast<int>(k), L);
        if (L == 0)
            continue;
        // Joining and trimming can move startSlice, so the place where tracking began is found
        // again through its slice number. If the part no longer covers that slice, no marker is
        // set.
        for (int j = 0; j < L; ++j)
            if ((part.startSlice + j) % n == part.firstStartSlice) {
                PointCoords(part.points[static_cast<size_t>(j)], a);
                markers.AddMarkerPoint(a, 5, 9);
                break;
            }
        for (int j = 0; j < L - 1; ++j) {
            PointCoords(part.points[static_cast<size_t>(j)], a);
            PointCoords(part.points[static_cast<size_t>((j + 1) % L)], b);
            markers.AddMarkerLine(a, b, 2, 7);
        }
        PointCoords(part.points.front(), a);
        markers.AddMarkerPoint(a, 2.5f, 4);
        PointCoords(part.points.back(), a);
        markers.AddMarkerPoint(a, 2.5f, 0);
    }
    for (const auto& slice : m_Slices) {
        if (!slice->m_pProfile)
            continue;
        const CTesk_PointCloud& profile = *slice->m_pProfile;
        for (const CTesk_Point* p : profile.GetPoints()) {
            PointCoords(p, a);
            markers.AddMarkerPoint(a, 1, 11);
        }
        // Candidates receive a second marker at the same place as the one that every profile point
        // got above.
        for (int c : slice->m_Secondary) {
            PointCoords(profile.GetPoint(c), a);
            markers.AddMarkerPoint(a, 3, 6);
        }
        for (int c : slice->m_Primary) {
            PointCoords(profile.GetPoint(c), a);
            markers.AddMarkerPoint(a, 3.5f, 0);
        }
    }
    DeleteParts(parts);
}
