// Connected parts of point clouds: region growing, splitting, labelling and outlier removal.

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

// Flood fill with an explicit stack, so large regions cannot exhaust the call stack. State 1 marks
// a point still to be taken. The caller pushes the seeds with their state already cleared and must
// have the cloud's grid built.
void CQNLPtCloudFunc::GrowRegionImpl(CObjPtCloud* cloud, CObjPtCloud* part, const std::vector<int>* saved,
                                     std::vector<CQNLPt*>& stack, float radius)
{
    const CQNLCloudGrid* grid = cloud->GetGrid();
    const CQNLPt* base = cloud->m_Points.data();
    while (!stack.empty()) {
        CQNLPt* p = stack.back();
        stack.pop_back();
        part->AddPoint(*p);
        // The copy was made after the mark was cleared, so its original state is fetched by index.
        // The pointer difference is valid because all stacked pointers point into cloud->m_Points.
        if (saved)
            part->m_Points.back().state = (*saved)[p - base];
        // This scratch list is a member shared by all growths of the object, so two of them must
        // not run on it at once.
        m_Neighbours.clear();
        grid->GetPointsInRadius(p->x, p->y, p->z, m_Neighbours, radius);
        for (CQNLPt* q : m_Neighbours)
            if (q->state == 1) {
                // The mark is cleared on pushing, not on popping; otherwise a point near several
                // region points would be stacked and added more than once.
                q->state = 0;
                stack.push_back(q);
            }
    }
    part->CalcBoundingBox();
}

void CQNLPtCloudFunc::GrowRegion(CObjPtCloud* cloud, CObjPtCloud* part, std::vector<CQNLPt*>& stack, float radius)
{
    GrowRegionImpl(cloud, part, nullptr, stack, radius);
}

void CQNLPtCloudFunc::GrowRegionRestoringStates(CObjPtCloud* cloud, CObjPtCloud* part, const std::vector<int>& saved,
                                                std::vector<CQNLPt*>& stack, float radius)
{
    GrowRegionImpl(cloud, part, &saved, stack, radius);
}

// Each point in state 1 that no earlier part has swallowed starts a new part, so the parts come in
// order of their lowest marked index. They are allocated here, and the caller has to delete them.
void CQNLPtCloudFunc::GrowPartsFromSeeds(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& parts,
                                         const std::vector<int>* saved, float radius)
{
    std::vector<CQNLPt*> stack;
    for (CQNLPt& p : cloud->m_Points) {
        if (p.state != 1)
            continue;
        p.state = 0;
        stack.push_back(&p);
        auto* part = new CObjPtCloud;
        parts.push_back(part);
        GrowRegionImpl(cloud, part, saved, stack, radius);
    }
}

// The states serve as marks during the split. Afterwards both the cloud and the copies in the
// parts carry their original values again.
void CQNLPtCloudFunc::SplitCloudIntoParts(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& parts, float radius)
{
    const int n = cloud->GetNumPoints();
    if (n == 0)
        return;
    std::vector<int> saved(n);
    for (int i = 0; i < n; ++i) {
        saved[i] = cloud->m_Points[i].state;
        cloud->m_Points[i].state = 1;
    }
    PrepareGrid(cloud);
    GrowPartsFromSeeds(cloud, parts, &saved, radius);
    for (int i = 0; i < n; ++i)
        cloud->m_Points[i].state = saved[i];
}

// Unlike SplitCloudIntoParts, this does not keep the states: they end as 0 in the cloud and in the
// clusters.
void CQNLPtCloudFunc::SplitIntoClusters(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& clusters, float radius)
{
    if (cloud->GetNumPoints() == 0)
        return;
    PrepareGrid(cloud);
    for (CQNLPt& p : cloud->m_Points)
        p.state = 1;
    GrowPartsFromSeeds(cloud, clusters, nullptr, radius);
}

// Works like the region growth but writes the label into the cloud instead of copying points.
// State -1 means unlabelled, so the label must not be -1 itself, or points would be stacked again
// without end.
void CQNLPtCloudFunc::GrowLabel(CObjPtCloud* cloud, int label, std::vector<CQNLPt*>& stack, float radius)
{
    const CQNLCloudGrid* grid = cloud->GetGrid();
    while (!stack.empty()) {
        CQNLPt* p = stack.back();
        stack.pop_back();
        p->state = label;
        m_Neighbours.clear();
        grid->GetPointsInRadius(p->x, p->y, p->z, m_Neighbours, radius);
        for (CQNLPt* q : m_Neighbours)
            if (q->state == -1) {
                q->state = label;
                stack.push_back(q);
            }
    }
}

namespace {

// Lock-free union-find over point indices: a root is always the lowest index of its set,
// because a union links the higher root below the lower one.
int FindRoot(std::vector<std::atomic<int>>& parent, int i)
{
    for (;;) {
        int p = parent[i].load(std::memory_order_relaxed);
        if (p == i)
            return i;
        const int gp = parent[p].load(std::memory_order_relaxed);
        // Shortens the path by pointing i at its grandparent. In the chain 7 to 5 to 2, looking up
        // 7 links it straight to 2. A failed exchange does no harm, since the link is only a
        // shortcut and the walk goes on from gp either way.
        if (gp != p)
            parent[i].compare_exchange_weak(p, gp, std::memory_order_relaxed);
        i = gp;
    }
}

void Unite(std::vector<std::atomic<int>>& parent, int a, int b)
{
    for (;;) {
        a = FindRoot(parent, a);
        b = FindRoot(parent, b);
        if (a == b)
            return;
        if (a > b)
            std::swap(a, b);
        int expected = b;
        // The link succeeds only while b is still a root. If another thread has linked b in the
        // meantime, the loop looks up both roots again. With roots 3 and 8, parent[8] becomes 3.
        if (parent[b].compare_exchange_strong(expected, a, std::memory_order_relaxed))
            return;
    }
}

} // namespace

// Writes a label from 0 upwards into the state of every point and the point count of each label
// into sizes. The previous states are lost, so a caller that needs them has to save them first.
void CQNLPtCloudFunc::LabelParts(CObjPtCloud* cloud, float radius, std::vector<int>& sizes)
{
    sizes.clear();
    const int n = cloud->GetNumPoints();
    if (n == 0)
        return;
    PrepareGrid(cloud);
    // The neighbourhood queries run on all threads and join the sets of neighbouring points;
    // the sets do not depend on the order of the unions, and the labels are then given in the
    // order of each part's lowest point index, as a growth from the seeds in index order gives.
    std::vector<std::atomic<int>> parent(n);
    for (int i = 0; i < n; ++i)
        parent[i].store(i, std::memory_order_relaxed);
    const CQNLCloudGrid* grid = cloud->GetGrid();
    CQNLPt* base = cloud->m_Points.data();
#pragma omp parallel
    {
        std::vector<CQNLPt*> nb;
#pragma omp for schedule(dynamic, 1024)
        for (int i = 0; i < n; ++i) {
            nb.clear();
            const CQNLPt& p = base[i];
            grid->GetPointsInRadius(p.x, p.y, p.z, nb, radius);
            for (const CQNLPt* q : nb) {
                const int j = static_cast<int>(q - base);
                // Being within the radius is mutual, so each pair is joined once, from its lower
                // index; this also drops the point itself.
                if (j > i)
                    Unite(parent, i, j);
            }
        }
    }
    std::vector<int> label(n);
    // Ascending order matters: a root is the lowest index of its set, so its label exists before
    // any other member asks for it. If 0 and 2 form one part and 1 and 3 another, the labels are
    // 0, 1, 0, 1 and the sizes 2, 2.
    for (int i = 0; i < n; ++i) {
        const int root = FindRoot(parent, i);
        if (root == i) {
            label[i] = static_cast<int>(sizes.size());
            sizes.push_back(0);
        } else {
            label[i] = label[root];
        }
        base[i].state = label[i];
        ++sizes[label[i]];
    }
}

// Appends to out the points of all parts with at least minSize points. A negative minSize keeps
// the largest part, and every part that ties with it: sizes 120, 8 and 120 give a threshold of 120
// and two kept parts.
void CQNLPtCloudFunc::RemoveOutliers(CObjPtCloud* cloud, CObjPtCloud* out, float radius, int minSize)
{
    const int n = cloud->GetNumPoints();
    std::vector<int> saved(n);
    for (int i = 0; i < n; ++i)
        saved[i] = cloud->m_Points[i].state;
    std::vector<int> sizes;
    LabelParts(cloud, radius, sizes);
    int threshold = minSize;
    if (minSize < 0)
        threshold = sizes.empty() ? minSize : *std::max_element(sizes.begin(), sizes.end());
    const int kept = static_cast<int>(std::count_if(sizes.begin(), sizes.end(), [&](int s) { return s >= threshold; }));
    m_pMonitor->Log(StrFormat("%d/%d parts >= %d points\n", kept, static_cast<int>(sizes.size()), threshold));
    out->m_Points.reserve(out->m_Points.size() + n);
    for (int i = 0; i < n; ++i) {
        CQNLPt& p = cloud->m_Points[i];
        // The label has to be read before the state is restored, and the restoring comes before
        // AddPoint so that the copy carries the original state.
        const int label = p.state;
        p.state = saved[i];
        if (sizes[label] >= threshold)
            out->AddPoint(p);
    }
    out->CalcBoundingBox();
    out->m_bHasNormals = cloud->m_bHasNormals;
}
