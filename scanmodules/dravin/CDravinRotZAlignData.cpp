/*
 * Estimates one scalar, the displacement along m_Direction, from overlapping turntable scans.
 * PrepareClouds fills the records and sizes the pair matrix, and the later steps rely on both.
 * FindProjections then runs ProjectPair over the scan pairs: it samples the source, moves each
 * sample into the destination frame and looks for the surface along the moved direction, so that a
 * hit yields one point pair and one value. The part functions work on the stored pairs, and
 * SetDeltaH writes a value into the records. The sample and work clouds are scratch memory shared
 * by the calls, so one object handles one pair at a time.
 */
#include "scanmodules/dravin/CDravinRotZAlignData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "scanmodules/dravin/CDravinRotScanning.h"
#include "scanmodules/dravin/DravinSampling.h"

namespace {
// About 0.342. A surface more than 70 degrees off the displacement line is skipped, since sliding
// along it hardly changes the measured distance.
const float kCos70 = std::cos(70.0f * 3.1415927f / 180.0f);
const float kCos15 = std::cos(15.0f * 3.1415927f / 180.0f);

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Angles 1 to 45 degrees apart either way round the turntable are paired.
bool ArePaired(int delta)
{
    // Expects an absolute difference of scan ids. Ids 350 and 10 differ by 340, which is 20
    // degrees the other way round, and are paired; 0 and 360 are the same angle and are not.
    return delta != 0 && delta != 360 && !(delta >= 46 && delta <= 314);
}
} // namespace

void CDravinRotZAlignData::PrepareClouds(const std::vector<CObjPtCloud*>& scans, int pairsPerPair, float radiusFactor,
                                         const float* direction)
{
    const int timer = m_pMonitor->StartTimer();
    m_nPairsPerPair = pairsPerPair;
    m_fRadiusFactor = radiusFactor;
    std::copy(direction, direction + 3, m_Direction);
    const int n = static_cast<int>(scans.size());
    // Resets every record, so part numbers and displacements of an earlier run are gone.
    m_Records.assign(static_cast<size_t>(n), OneMatchRecord{});
    m_Projections.Resize(n, n);
    // The max keeps a negative count from turning into a huge unsigned size. With 50 pairs wanted,
    // room for 10000 points is reserved.
    m_SampleCloud.m_Points.reserve(200 * static_cast<size_t>(std::max(pairsPerPair, 0)));
    for (int j = 0; j < n; ++j) {
        CObjPtCloud* scan = scans[static_cast<size_t>(j)];
        const float distance = scan->GetAvgPointDistance();
        m_Records[static_cast<size_t>(j)].avgPointDistance = distance;
        if (m_bVerbose)
            m_pMonitor->LogFormat("\n* Cloud % d, %d points\n- AvgPtDist: %f\n", j + 1, scan->GetNumPoints(), distance);
        m_Records[static_cast<size_t>(j)].cloud = scan;
        scan->CalcBoundingBox();
        // PickAlongDirection uses this grid without testing for it, so the scans must pass through
        // here first.
        scan->UpdateGrid(10.0f * distance);
    }
    m_pMonitor->LogElapsed(timer, "\n*** Preparing clouds");
}

void CDravinRotZAlignData::GetPairTransform(int source, int destination, float* R, float* t, float* moved) const
{
    CDravinRotScanning scanning;
    // Source minus destination gives the turn into the destination frame; the reverse order would
    // give the opposite turn.
    const int ids = m_Records[static_cast<size_t>(source)].cloud->m_nScanId -
                    m_Records[static_cast<size_t>(destination)].cloud->m_nScanId;
    scanning.GetScanTransform(CDravinRotScanning::AngleOf(ids), R, t);
    const float* d = m_Direction;
    // This is R d - d, the shift that one unit of displacement causes between the two scans. For a
    // unit direction square to the axis and a turn of 30 degrees its length is 2 sin 15, about
    // 0.518.
    for (int r = 0; r < 3; ++r)
        moved[r] = R[3 * r] * d[0] + R[3 * r + 1] * d[1] + R[3 * r + 2] * d[2] - d[r];
}

void CDravinRotZAlignData::SampleCloud(const CObjPtCloud* source, CObjPtCloud* sample)
{
    m_WorkCloud.Clear();
    m_WorkCloud.m_Points = source->m_Points;
    // Up to 200 candidates are drawn per wanted pair, because ProjectPair drops candidates without
    // a normal, with a steep angle or without a hit.
    QnlDravinSample(&m_WorkCloud, sample, 200 * m_nPairsPerPair);
}

bool CDravinRotZAlignData::PickAlongDirection(CObjPtCloud* destination, const float* point, const float* normal,
                                              const float* direction, float lineRadius2, float normalRadius,
                                              float minCos, float* hit)
{
    CQNLCloudGrid* grid = destination->GetGrid();
    // The sign of the displacement is unknown, so the line is searched both ways.
    const float backwards[3] = {-direction[0], -direction[1], -direction[2]};
    float hits[2][3];
    bool found[2] = {false, false};
    const float* dirs[2] = {direction, backwards};
    for (int k = 0; k < 2; ++k) {
        CQNLPt* picked = grid->PickSurfacePointOnLine(point, normal, dirs[k], lineRadius2, normalRadius, minCos, hits[k]);
        if (!picked)
            continue;
        float n[3] = {picked->nx, picked->ny, picked->nz};
        // Normals are turned to a non-negative z, as ProjectPair does for the source, so that
        // opposite orientations of one surface do not count as disagreement.
        if (n[2] < 0.0f)
            n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
        found[k] = Dot(n, normal) >= 0.0f;
    }
    if (!found[0] && !found[1])
        return false;
    // With a single hit this already is its index; the distances matter only when both exist.
    int best = found[1] ? 1 : 0;
    if (found[0] && found[1]) {
        const float d0 = m_pMath->SquaredDistance(point, hits[0]), d1 = m_pMath->SquaredDistance(point, hits[1]);
        best = d0 < d1 ? 0 : 1; // equal distances: the hit along -direction
    }
    std::copy(hits[best], hits[best] + 3, hit);
    return true;
}

bool CDravinRotZAlignData::ProjectPair(int source, int destination, std::vector<float>& sourcePoints,
                                       std::vector<float>& hits, std::vector<float>& values)
{
    CObjPtCloud* s = m_Records[static_cast<size_t>(source)].cloud;
    CObjPtCloud* t = m_Records[static_cast<size_t>(destination)].cloud;
    if (!ArePaired(std::abs(t->m_nScanId - s->m_nScanId)))
        return false;
    m_SampleCloud.Clear();
    SampleCloud(s, &m_SampleCloud);
    if (m_bVerbose)
        m_pMonitor->LogFormat("%s (%d->%d Pts) onto %s (%d Pts): ", s->GetName().c_str(), s->GetNumPoints(),
                              m_SampleCloud.GetNumPoints(), t->GetName().c_str(), t->GetNumPoints());
    const float tDistance = m_Records[static_cast<size_t>(destination)].avgPointDistance;
    // The destination's spacing sets the normal radius for both scans.
    const float radius = tDistance * m_fRadiusFactor;
    // Squared because the pick compares squared distances to the line: a spacing of 0.1 gives
    // 0.04.
    const float lineRadius2 = (2.0f * tDistance) * (2.0f * tDistance);
    float R[9], tau[3], m[3];
    GetPairTransform(source, destination, R, tau, m);
    // The test below is written as a negated comparison so that a NaN length ends there too,
    // before the division.
    const float M = std::sqrt(Dot(m, m));
    // The turn moves the displacement direction nowhere (no calibration, or a pair at the
    // same angle): the displacement cannot be read from this pair.
    if (!(M > 0.0f)) {
        if (m_bVerbose)
            m_pMonitor->Log("moved direction of zero length, no pairs\n");
        return false;
    }
    const float u[3] = {m[0] / M, m[1] / M, m[2] / M};
    std::vector<float> local;
    int accepted = 0;
    for (const CQNLPt& p : m_SampleCloud.m_Points) {
        if (accepted >= m_nPairsPerPair)
            break;
        const float x[3] = {p.x, p.y, p.z};
        float n[3];
        if (s->CalcNormalAtPosition(x, radius, n) != 0)
            continue;
        if (n[2] < 0.0f)
            n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
        float xm[3], nm[3];
        // A normal is a direction, so it is rotated without the translation.
        const float zero[3] = {0, 0, 0};
        m_pMath->TransformPoint(x, xm, R, tau);
        m_pMath->TransformPoint(n, nm, R, zero);
        if (std::fabs(Dot(nm, u)) < kCos70)
            continue;
        float hit[3];
        if (!PickAlongDirection(t, xm, nm, u, lineRadius2, radius, kCos15, hit))
            continue;
        hits.insert(hits.end(), hit, hit + 3);
        sourcePoints.insert(sourcePoints.end(), xm, xm + 3);
        const float delta[3] = {hit[0] - xm[0], hit[1] - xm[1], hit[2] - xm[2]};
        // A displacement h shifts the surface by h times M along u, so dividing by M recovers h. A
        // hit 0.3 further along u with M = 0.6 gives 0.5.
        const float v = Dot(delta, u) / M;
        values.push_back(v);
        if (m_bVerbose)
            local.push_back(v);
        ++accepted;
    }
    if (m_bVerbose) {
        std::sort(local.begin(), local.end());
        const int count = static_cast<int>(local.size());
        double sum = 0.0, filtered = 0.0;
        for (float v : local)
            sum += v;
        // The filtered average takes the middle third of the sorted values: of 10 values those at
        // index 3 to 5. A single value leaves the range empty, and 0 is logged.
        const int from = static_cast<int>(count * 0.33), to = static_cast<int>(count * 0.67);
        for (int k = from; k < to; ++k)
            filtered += local[static_cast<size_t>(k)];
        const int used = to - from;
        m_pMonitor->LogFormat("src = %d (%d\xC2\xB0), dest = %d (%d\xC2\xB0),\n avg = %f, filtered avg = %f\n", source,
                              s->m_nScanId, destination, t->m_nScanId, sum / std::max(count, 1),
                              filtered / (used < 1 ? 1 : used));
        for (float v : local)
            m_pMonitor->LogFormat("%5.4f  ", v);
        m_pMonitor->Log("\n\n");
    }
    // Tells whether the list holds anything at all, so callers pass empty lists for the answer to
    // concern this pair.
    return !hits.empty();
}

void CDravinRotZAlignData::FindProjections(std::vector<float>& values)
{
    // Frees the elements of an earlier run before their cells are filled again.
    m_Projections.DeleteElements();
    const int n = static_cast<int>(m_Records.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            auto* element = new ProjMatrixElement;
            // The matrix takes over an element with pairs; the others are deleted and their cells
            // stay empty.
            if (ProjectPair(j, i, element->samplePoints, element->targetPoints, values))
                m_Projections.Set(i, j, element);
            else
                delete element;
        }
}

void CDravinRotZAlignData::LogProjections()
{
    QnlLogProjections(*m_pMonitor, m_Projections, static_cast<int>(m_Records.size()));
}

void CDravinRotZAlignData::LabelPart(int start, int& counter)
{
    QnlLabelPart(m_Records, m_Projections, start, counter);
}

int CDravinRotZAlignData::BuildParts()
{
    // The match matrices hold the pairs as found (no centre taken off).
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    return QnlBuildParts(m_Records, m_Parts, m_Projections, origin);
}

void CDravinRotZAlignData::LogParts()
{
    QnlLogParts(*m_pMonitor, m_Parts);
}

void CDravinRotZAlignData::SetDeltaH(float h)
{
    // All records get the same value, which is why GetDeltaH can read the first.
    for (OneMatchRecord& record : m_Records)
        record.deltaH = h;
}
