// The steps and chains of CPlenk_FilterArtefacts.

#include "scanmodules/plenk/CPlenk_FilterArtefacts.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/QnlQuadricTest.h"
#include "scanmodules/plenk/PlenkOptions.h"

namespace {

constexpr float kMinNormalDot = 0.5f;

void Finish(CObjPtCloud* destination)
{
    destination->m_bHasNormals = true;
    destination->CalcBoundingBox();
}

} // namespace

// Replaces the shared result list, so a result lasts only until the next call. The list points at
// the cloud's own points, which is how GrowPart can label them.
void CPlenk_FilterArtefacts::Neighbours(CObjPtCloud* cloud, const CQNLPt& point, float radius)
{
    m_Neighbours.clear();
    // An existing grid is used as it is, so a cloud whose points changed must lose its grid before
    // the next query.
    if (!cloud->GetGrid()) {
        // A single point has no average distance: its grid takes the radius as cube size.
        const float cube = 3.0f * cloud->GetAvgPointDistance();
        cloud->CalcBoundingBox();
        cloud->UpdateGrid(cube > 0.0f ? cube : std::max(radius, 1.0f));
    }
    if (const CQNLCloudGrid* grid = cloud->GetGrid())
        grid->GetPointsInRadiusWithNormal(point.x, point.y, point.z, point.nx, point.ny, point.nz, m_Neighbours,
                                          radius, kMinNormalDot);
}

int CPlenk_FilterArtefacts::AverageNormals(CObjPtCloud* source, CObjPtCloud* destination, float radius,
                                           int minNeighbours)
{
    for (const CQNLPt& p : source->m_Points) {
        Neighbours(source, p, radius);
        if (static_cast<int>(m_Neighbours.size()) < minNeighbours)
            continue;
        double n[3] = {0.0, 0.0, 0.0};
        for (const CQNLPt* q : m_Neighbours) {
            // The state is the weight: normals (1,0,0) with state 1 and (0,1,0) with state 3 sum
            // to (1,3,0) and give about (0.316, 0.949, 0). A neighbour of state 0 adds nothing.
            const double w = static_cast<float>(q->state);
            n[0] += w * q->nx, n[1] += w * q->ny, n[2] += w * q->nz;
        }
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Only the copy gets the new normal. The source keeps its own, so later points average
        // measured normals and not ones already smoothed; source and destination must therefore be
        // different clouds.
        CQNLPt copy = p;
        copy.nx = length > 0.0 ? static_cast<float>(n[0] / length) : 0.0f;
        copy.ny = length > 0.0 ? static_cast<float>(n[1] / length) : 0.0f;
        copy.nz = length > 0.0 ? static_cast<float>(n[2] / length) : 0.0f;
        destination->AddPoint(copy);
    }
    Finish(destination);
    return 0;
}

int CPlenk_FilterArtefacts::KeepMultiplePoints(CObjPtCloud* source, CObjPtCloud* destination)
{
    for (const CQNLPt& p : source->m_Points)
        if (p.state > 1)
            destination->AddPoint(p);
    Finish(destination);
    return 0;
}

// Flood fill with an explicit stack. The caller labels the starting point and puts it on the
// stack, so the returned count includes it.
int CPlenk_FilterArtefacts::GrowPart(CObjPtCloud* source, int part, std::vector<CQNLPt*>& stack, float radius)
{
    int popped = 0;
    while (!stack.empty()) {
        const CQNLPt* p = stack.back();
        stack.pop_back();
        ++popped;
        Neighbours(source, *p, radius);
        for (CQNLPt* q : m_Neighbours)
            if (q->state == -1) {
                // Labelled before it is pushed, so a point reached from several sides is stacked
                // once and the pop count equals the part size.
                q->state = part;
                stack.push_back(q);
            }
    }
    return popped;
}

int CPlenk_FilterArtefacts::SplitParts(CObjPtCloud* source, CObjPtCloud* destination, float radius, int limit)
{
    const int timer = m_pMonitor->StartTimer();
    std::vector<int> values(source->m_Points.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // The states are borrowed as labels, with -1 for not yet reached. The saved values go back
        // by index, so the point order must not change until then.
        values[i] = source->m_Points[i].state;
        source->m_Points[i].state = -1;
    }
    std::vector<int> sizes;
    std::vector<CQNLPt*> stack;
    for (CQNLPt& p : source->m_Points) {
        if (p.state != -1)
            continue;
        // Part numbers count up from 0 and so index the size list directly.
        const int part = static_cast<int>(sizes.size());
        p.state = part;
        stack.assign(1, &p);
        sizes.push_back(GrowPart(source, part, stack, radius));
    }
    int threshold = limit;
    // With sizes 120, 15 and 120 a negative limit sets the threshold to 120 and keeps the first
    // and third part; a limit of 10 keeps all three.
    if (limit < 0)
        threshold = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    m_pMonitor->LogFormat("Result: %d parts\n", static_cast<int>(sizes.size()));
    for (size_t k = 0; k < sizes.size(); ++k)
        if (sizes[k] >= threshold)
            m_pMonitor->LogFormat("Keeping part %d (%d points)\n", static_cast<int>(k), sizes[k]);
    for (size_t i = 0; i < values.size(); ++i) {
        CQNLPt& p = source->m_Points[i];
        // The label must be read before the next line puts the original state back.
        const bool keep = sizes[static_cast<size_t>(p.state)] >= threshold;
        p.state = values[i];
        if (keep)
            destination->AddPoint(p);
    }
    Finish(destination);
    m_pMonitor->LogElapsed(timer, "Splitting");
    return 0;
}

int CPlenk_FilterArtefacts::ProjectOntoQuadric(const std::vector<CQNLPt*>& neighbours, CQNLPt& point, float limit)
{
    float distance = 0.0f;
    if (QnlQuadricDistance(neighbours, point, distance) != 0)
        return -1;
    if (limit < 0.0f) {
        // The state now carries the distance in hundredths: 0.237 becomes 23.
        point.state = static_cast<int>(distance * 100.0f);
        return 0;
    }
    return distance > limit ? -1 : 0;
}

int CPlenk_FilterArtefacts::QuadricFilter(CObjPtCloud* source, CObjPtCloud* destination, float radius,
                                          int minNeighbours, float limit)
{
    for (const CQNLPt& p : source->m_Points) {
        CQNLPt copy = p;
        // Confirmed points skip the neighbour search and the fit. With a negative limit they get
        // state 0, which reads as distance zero beside the measured points.
        if (p.state >= 2) {
            if (limit < 0.0f)
                copy.state = 0;
            destination->AddPoint(copy);
            continue;
        }
        Neighbours(source, p, radius);
        // The count is tested first, so no quadric is fitted to fewer than minNeighbours points.
        if (static_cast<int>(m_Neighbours.size()) >= minNeighbours && ProjectOntoQuadric(m_Neighbours, copy, limit) == 0)
            destination->AddPoint(copy);
    }
    Finish(destination);
    return 0;
}

int CPlenk_FilterArtefacts::FilterSimple(CObjPtCloud* source, CObjPtCloud* destination)
{
    CObjPtCloud averaged, multiple;
    if (AverageNormals(source, &averaged, 3.0f * source->GetAvgPointDistance(), 1) < 0)
        return -1;
    if (KeepMultiplePoints(&averaged, &multiple) < 0)
        return -1;
    m_pMonitor->LogFormat("Factor outlier removal: %3.1f\n", 3.0);
    // The radius comes from the thinned cloud, whose spacing can differ from that of the source.
    return SplitParts(&multiple, destination, 3.0f * multiple.GetAvgPointDistance(), QnlPlenkOptions().SplitLimit) < 0
               ? -1
               : 0;
}

int CPlenk_FilterArtefacts::FilterCloud(CObjPtCloud* source, CObjPtCloud* destination)
{
    const PlenkOptions& options = QnlPlenkOptions();
    if (!options.UseQuadrics)
        return FilterSimple(source, destination);
    CObjPtCloud a, b;
    auto d = [](CObjPtCloud& cloud) { return cloud.GetAvgPointDistance(); };
    if (AverageNormals(source, &a, 3.0f * source->GetAvgPointDistance(), 1) < 0)
        return -1;
    if (QuadricFilter(&a, &b, 6.0f * d(a), 6, 3.0f * d(a)) < 0)
        return -1;
    // Steps append to their destination, so a buffer is emptied before it is written again.
    a.Clear();
    if (SplitParts(&b, &a, 3.0f * d(b), options.SplitLimit) < 0)
        return -1;
    // Three quadric passes with shrinking radius and tolerance, A and B taking turns.
    const float passes[3][2] = {{4.0f, 2.0f}, {3.0f, 1.0f}, {2.0f, 0.5f}};
    CObjPtCloud* from = &a;
    CObjPtCloud* to = &b;
    for (const auto& pass : passes) {
        to->Clear();
        // Spacing is measured afresh for each pass. If it stayed at 0.1, the radii would be 0.4,
        // 0.3 and 0.2 and the tolerances 0.2, 0.1 and 0.05.
        const float spacing = d(*from);
        if (QuadricFilter(from, to, pass[0] * spacing, 6, pass[1] * spacing) < 0)
            return -1;
        // After the swap, from is the cloud just written, so it holds the final result when the
        // loop ends.
        std::swap(from, to);
    }
    return AverageNormals(from, destination, 3.0f * d(*from), 1) < 0 ? -1 : 0;
}
