#pragma once
// What the region-growing detectors (plane, cylinder, sphere, line) share: the centred scatter
// of the accepted points kept up to date point by point, the preparation of a cloud (average
// point distance, neighbour grid, cleared marks), the initial region around a seed and the
// normals of reached points.
//
// Point marks of a cloud live in the state of every point: 0 untouched, bit 2 reached (tested
// once and never again), bit 1 a normal was estimated and written into the point's normal.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace QnlDetect {

constexpr int kReached = 2;
constexpr int kHasNormal = 1;

// Sums of products of the accepted points' offsets from their mean (Sxx, Sxy, Sxz, Syy, Syz,
// Szz) and the mean, exact at constant cost per point.
struct CScatter {
    float s[6] = {0, 0, 0, 0, 0, 0};
    float mean[3] = {0, 0, 0};
    int count = 0;

    void Add(const CQNLPt& p);
    // The symmetric 3 x 3 matrix, column by column.
    void Matrix(float* m) const;
    float Trace() const { return s[0] + s[3] + s[5]; }
};

// The unit vector of the smallest singular value of the symmetric matrix m (column by column,
// destroyed); when singular is given it receives the three singular values, decreasing, and
// u all three vectors column by column. Returns the decomposition's INFO.
int SmallestVector(float* m, float* out, float* singular = nullptr, float* u = nullptr);

// Average point distance when missing, neighbour grid of 3 times it, every mark cleared.
// False when the cloud has fewer than two points.
bool PrepareCloud(CObjPtCloud* cloud);

// The points within the initial radius of the seed whose normal can be estimated with the
// grow radius, in the order the grid returns them; their normals are written into them.
void InitialRegion(CObjPtCloud* cloud, int seed, float initialRadius, float growRadius, std::vector<CQNLPt*>& out);

// PrepareCloud and InitialRegion: false (nothing else done) when the cloud cannot be prepared
// or fewer than 3 initial points have a normal.
bool StartRegion(CObjPtCloud* cloud, int seed, float initialRadius, float growRadius, std::vector<CQNLPt*>& out);

// The accepted points of a detector's region, which points into the cloud and owns nothing.
class CRegionPoints : public CQNLBase {
public:
    CRegionPoints() { m_Points.reserve(1000); }
    ~CRegionPoints() override = default;
    int PointCount() const { return static_cast<int>(m_Points.size()); }

    std::vector<CQNLPt*> m_Points;
};

// The normal of a reached point: the stored one when it was estimated, else estimated with the
// grow radius and stored (the point is then marked 3). False when it cannot be estimated.
bool TakeNormal(CObjPtCloud* cloud, CQNLPt* q, float growRadius, float* normal);

// Appends copies of the points, in order, and computes the cloud's box.
void CopyToCloud(const std::vector<CQNLPt*>& points, CObjPtCloud* out);

// Depth-first growing from the region points: every point within the grow radius of a popped
// point that is not yet reached is marked reached and handed to accept (which takes it into
// the region or not); accepted points are pushed. Returns -1 when fewer than 3 seeds are
// given, else 0.
template <class Accept>
int GrowRegion(CObjPtCloud* cloud, const std::vector<CQNLPt*>& seeds, float growRadius, Accept accept)
{
    std::vector<CQNLPt*> stack;
    stack.reserve(static_cast<std::size_t>(cloud->GetNumPoints()));
    for (CQNLPt* p : seeds) {
        p->state = kReached | kHasNormal;
        stack.push_back(p);
    }
    if (stack.size() < 3)
        return -1;
    std::vector<CQNLPt*> near;
    while (!stack.empty()) {
        const CQNLPt* p = stack.back();
        stack.pop_back();
        near.clear();
        cloud->GetGrid()->GetPointsInRadius(p->x, p->y, p->z, near, growRadius);
        for (CQNLPt* q : near) {
            if (q->state > kHasNormal)
                continue;
            q->state = kReached | (q->state & kHasNormal);
            if (accept(q))
                stack.push_back(q);
        }
    }
    return 0;
}

inline float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace QnlDetect
