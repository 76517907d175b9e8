/*
 * Finds line-shaped regions and reduces them to one aligned parallel set. DetectLines takes the
 * points in index order, gathers the unclaimed ones around a free seed and lets Grow extend them
 * along a direction that is updated with each accepted point. The marks in the cloud carry over
 * from seed to seed, so points of a finished line cannot start or join another.
 * DetectParallelLines then picks a group, rebuilds its segments and deletes the other clouds.
 * Lines and clouds run in step, with six floats per cloud.
 */
#include "analysis/detection/CQNLDetectLine.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitLine.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

constexpr int kFree = 0;
constexpr int kClaimed = 1;
// A temporary mark that Grow sets and clears again before it returns.
constexpr int kDropped = -1;
// A larger number of lines makes DetectParallelLines give up and delete them all.
constexpr int kMaxLines = 100;
// Lines within 10 degrees of each other are parallel.
constexpr float kParallel = 0.9848f;

// A zero vector stays as it is, which avoids a division by zero.
void Unit(float* v)
{
    const float l = std::sqrt(QnlDetect::Dot(v, v));
    if (l > 0.0f)
        for (int k = 0; k < 3; ++k)
            v[k] /= l;
}

// Deletes whatever the list holds, including clouds that were in it before the detection, so
// callers should pass empty lists.
void DeleteAll(std::vector<float>& lines, std::vector<CObjPtCloud*>& clouds)
{
    for (CObjPtCloud* c : clouds)
        delete c;
    clouds.clear();
    lines.clear();
}

} // namespace

// Updates the moments but not the direction; UpdateDirection has to follow before distances are
// measured.
void CQNLDetectLine::COneRegion::AddPoint(CQNLPt* p)
{
    m_Scatter.Add(*p);
    m_Points.push_back(p);
}

void CQNLDetectLine::COneRegion::UpdateDirection()
{
    const float* s = m_Scatter.s;
    const float t = m_Scatter.Trace();
    // Trace times identity minus the scatter keeps the eigenvectors but reverses their order, so
    // the smallest vector is the direction of largest spread. A diagonal scatter 9, 1, 0 becomes
    // 1, 9, 10 and yields the x axis.
    float m[9] = {t - s[0], -s[1], -s[2], -s[1], t - s[3], -s[4], -s[2], -s[4], t - s[5]};
    QnlDetect::SmallestVector(m, m_Direction);
}

void CQNLDetectLine::COneRegion::Reset()
{
    m_Points.clear();
    m_Scatter = QnlDetect::CScatter();
    m_Direction[0] = m_Direction[1] = m_Direction[2] = 0.0f;
}

float CQNLDetectLine::COneRegion::Distance2(const CQNLPt& q) const
{
    const float* c = m_Scatter.mean;
    const float d[3] = {q.x - c[0], q.y - c[1], q.z - c[2]};
    const float along = QnlDetect::Dot(d, m_Direction);
    // Pythagoras with a unit direction: d = (3,4,0) along x gives 25 - 9 = 16. Leaving it squared
    // saves a root per candidate, and the limit is squared to match.
    return QnlDetect::Dot(d, d) - along * along;
}

// Needs a region whose direction is already set, since the first candidates are tested against it.
int CQNLDetectLine::Grow(CObjPtCloud* cloud, float searchRadius, float maxDistance, COneRegion& region)
{
    m_Stack.clear();
    m_Rejected.clear();
    for (CQNLPt* p : region.m_Points) {
        p->state = kClaimed;
        m_Stack.push_back(p);
    }
    if (m_Stack.size() < 2)
        return -1;
    const float limit = maxDistance * maxDistance;
    while (!m_Stack.empty()) {
        const CQNLPt* p = m_Stack.back();
        m_Stack.pop_back();
        m_Neighbours.clear();
        cloud->GetGrid()->GetPointsInRadius(p->x, p->y, p->z, m_Neighbours, searchRadius);
        for (CQNLPt* q : m_Neighbours) {
            if (q->state == kClaimed)
                continue;
            // Claimed before the test, so a point is judged once per growth, against the line as
            // it is at that moment.
            q->state = kClaimed;
            if (region.Distance2(*q) < limit) {
                region.AddPoint(q);
                region.UpdateDirection();
                m_Stack.push_back(q);
            } else {
                m_Rejected.push_back(q);
            }
        }
    }
    // Freed only after growing ends; freed earlier, they would be tested again from every
    // neighbouring point. Later lines may now claim them.
    for (CQNLPt* q : m_Rejected)
        q->state = kFree;
    // Points the final line has left behind leave the region (its moments stay).
    std::vector<CQNLPt*> kept;
    // The line has moved since the early points were accepted, so all are measured again. The
    // moments do not change here, hence the order of the points does not matter.
    for (CQNLPt* p : region.m_Points)
        if (region.Distance2(*p) < limit)
            kept.push_back(p);
        else
            p->state = kDropped;
    for (CQNLPt* p : region.m_Points)
        if (p->state == kDropped)
            p->state = kFree;
    // Swapped last, because the dropped points can be found only through the old list.
    region.m_Points.swap(kept);
    return 0;
}

int CQNLDetectLine::DetectLines(CObjPtCloud* cloud, float searchRadius, float initialRadius, int minPoints,
                                float maxDistance, std::vector<float>& lines, std::vector<CObjPtCloud*>& clouds)
{
    CCalcFitLine fit;
    COneRegion region;
    m_pMonitor->LogFormat("Initial radius = %4.3f\n", static_cast<double>(initialRadius));
    m_pMonitor->LogFormat("Search radius = %4.3f\n", static_cast<double>(searchRadius));
    m_pMonitor->LogFormat("Num min points = %d\n", minPoints);
    m_pMonitor->LogFormat("Max allowed distance = %4.3f\n", static_cast<double>(maxDistance));
    if (!QnlDetect::PrepareCloud(cloud))
        return -1;
    const int n = cloud->GetNumPoints();
    // Gives the points of a discarded region back, so that a later seed can still use them.
    auto release = [](const COneRegion& r) {
        for (CQNLPt* p : r.m_Points)
            p->state = kFree;
    };
    for (int i = 0; i < n; ++i) {
        const CQNLPt& seed = cloud->m_Points[static_cast<std::size_t>(i)];
        if (seed.state != kFree)
            continue;
        region.Reset();
        m_Neighbours.clear();
        cloud->GetGrid()->GetPointsInRadius(seed.x, seed.y, seed.z, m_Neighbours, initialRadius);
        if (m_Neighbours.size() < 3)
            continue;
        // Points of earlier lines are left out, hence the second count: five neighbours with three
        // claimed leave two, and the seed is skipped.
        for (CQNLPt* q : m_Neighbours)
            if (q->state != kClaimed)
                region.AddPoint(q);
        if (region.PointCount() < 3)
            continue;
        region.UpdateDirection();
        // The result can be ignored, because at least three points are present and Grow fails only
        // below two.
        Grow(cloud, searchRadius, maxDistance, region);
        // Counted after Grow has removed the points too far from the final line.
        if (region.PointCount() < minPoints) {
            release(region);
            continue;
        }
        // Belongs to this function until it enters the list; a failed segment fit deletes it.
        auto* points = new CObjPtCloud;
        QnlDetect::CopyToCloud(region.m_Points, points);
        float start[3], end[3];
        if (fit.FitLineSegment(points, start, end) != 0) {
            release(region);
            delete points;
            continue;
        }
        m_pMonitor->LogFormat("Start %d: in final region: %d\n", i, points->GetNumPoints());
        points->CalcBoundingBox();
        clouds.push_back(points);
        lines.insert(lines.end(), {start[0], start[1], start[2], end[0], end[1], end[2]});
    }
    return 0;
}

int CQNLDetectLine::DetectParallelLines(CObjPtCloud* cloud, float searchRadius, float initialRadius, int minPoints,
                                        float maxDistance, std::vector<float>& lines, std::vector<CObjPtCloud*>& clouds)
{
    const int code = DetectLines(cloud, searchRadius, initialRadius, minPoints, maxDistance, lines, clouds);
    const int count = static_cast<int>(clouds.size());
    if (code != 0 || count == 0 || count > kMaxLines) {
        DeleteAll(lines, clouds);
        return -1;
    }
    // Directions from start to end, turned so that their component of largest magnitude is
    // positive (x before y before z on ties).
    std::vector<float> dirs(3 * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        float* d = &dirs[3 * static_cast<std::size_t>(i)];
        const float* s = &lines[6 * static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k)
            d[k] = s[3 + k] - s[k];
        Unit(d);
        int largest = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(d[k]) > std::fabs(d[largest]))
                largest = k;
        if (d[largest] < 0.0f)
            for (int k = 0; k < 3; ++k)
                d[k] = -d[k];
    }
    std::vector<int> best;
    for (int i = 0; i < count; ++i) {
        std::vector<int> group = {i};
        // Candidates are compared with line i alone, so two members can differ by more than 10
        // degrees. On equal sizes the earlier group stays: directions at 0, 8 and 16 degrees give
        // {0,1} and then {1,2}, and {0,1} is kept.
        for (int j = i + 1; j < count; ++j)
            if (std::fabs(QnlDetect::Dot(&dirs[3 * static_cast<std::size_t>(j)], &dirs[3 * static_cast<std::size_t>(i)])) >= kParallel)
                group.push_back(j);
        if (group.size() >= 2 && group.size() > best.size())
            best.swap(group);
    }
    if (best.empty()) {
        DeleteAll(lines, clouds);
        return -1;
    }
    float g[3] = {0, 0, 0}, R[3];
    // Every direction is a unit vector, so long and short lines weigh the same in the common
    // direction.
    for (int m : best)
        for (int k = 0; k < 3; ++k)
            g[k] += dirs[3 * static_cast<std::size_t>(m) + static_cast<std::size_t>(k)];
    Unit(g);
    const float* first = &lines[6 * static_cast<std::size_t>(best.front())];
    for (int k = 0; k < 3; ++k)
        R[k] = 0.5f * (first[k] + first[3 + k]);
    // Each member's foot F nearest to R, and the common extent of all their points along g.
    std::vector<float> feet;
    float low = 0.0f, high = 0.0f;
    bool any = false;
    for (int m : best) {
        const float* s = &lines[6 * static_cast<std::size_t>(m)];
        float M[3], F[3];
        for (int k = 0; k < 3; ++k)
            M[k] = 0.5f * (s[k] + s[3 + k]);
        const float d[3] = {R[0] - M[0], R[1] - M[1], R[2] - M[2]};
        // Moves the midpoint along g to the point level with R. With g along x, R = (5,0,0) and M
        // = (8,2,0), t is -3 and F is (5,2,0). All feet then lie in one plane across g, which
        // makes the extents of different lines comparable.
        const float t = QnlDetect::Dot(d, g);
        for (int k = 0; k < 3; ++k)
            F[k] = M[k] + t * g[k];
        feet.insert(feet.end(), F, F + 3);
        for (const CQNLPt& p : clouds[static_cast<std::size_t>(m)]->m_Points) {
            const float e[3] = {p.x - F[0], p.y - F[1], p.z - F[2]};
            const float along = QnlDetect::Dot(e, g);
            // The first point sets both limits; starting from 0 would force the extent to include
            // the foot.
            if (!any || along < low)
                low = along;
            if (!any || along > high)
                high = along;
            any = true;
        }
    }
    std::vector<float> keptLines;
    std::vector<CObjPtCloud*> keptClouds;
    for (std::size_t j = 0; j < best.size(); ++j) {
        const float* F = &feet[3 * j];
        // Low comes before high, so all segments run along g and have the same length. Limits -4
        // and 6 turn the foot (5,2,0) into (1,2,0) to (11,2,0).
        for (const float t : {low, high})
            for (int k = 0; k < 3; ++k)
                keptLines.push_back(F[k] + t * g[k]);
        keptClouds.push_back(clouds[static_cast<std::size_t>(best[j])]);
    }
    // Has to run before the swap, because the indices in best refer to the old cloud list.
    for (int i = 0; i < count; ++i)
        if (std::find(best.begin(), best.end(), i) == best.end()) {
            m_pMonitor->LogFormat("Deleted line cloud %d\n", i);
            delete clouds[static_cast<std::size_t>(i)];
        }
    lines.swap(keptLines);
    clouds.swap(keptClouds);
    return 0;
}
