/*
 * Prepares a cloud for region growing and keeps the running statistics a detector fits its shape
 * to. StartRegion clears the marks and builds the grid before InitialRegion searches it, and the
 * points found there can seed GrowRegion. Normals are stored in the cloud points themselves, so
 * TakeNormal estimates one only when the mark shows that none is there.
 */
#include "analysis/detection/DetectRegion.h"

#include "core/math/QnlSvd3.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace QnlDetect {

void CScatter::Add(const CQNLPt& p)
{
    // The weight n / (n + 1) makes the sums exact for the moved mean. The first point adds
    // nothing; x = 0 then x = 2 adds 0.5 * 2 * 2 = 2, the same as 1 + 1 around the mean 1.
    const float n = static_cast<float>(count), f = n / (n + 1.0f);
    const float w[3] = {p.x - mean[0], p.y - mean[1], p.z - mean[2]};
    s[0] += f * w[0] * w[0];
    s[1] += f * w[0] * w[1];
    s[2] += f * w[0] * w[2];
    s[3] += f * w[1] * w[1];
    s[4] += f * w[1] * w[2];
    s[5] += f * w[2] * w[2];
    const float xyz[3] = {p.x, p.y, p.z};
    // The mean moves only after the sums, which need offsets from the old mean.
    for (int k = 0; k < 3; ++k)
        mean[k] = (n * mean[k] + xyz[k]) / (n + 1.0f);
    ++count;
}

void CScatter::Matrix(float* m) const
{
    const float a[9] = {s[0], s[1], s[2], s[1], s[3], s[4], s[2], s[4], s[5]};
    for (int k = 0; k < 9; ++k)
        m[k] = a[k];
}

int SmallestVector(float* m, float* out, float* singular, float* u)
{
    float s[3], vectors[9];
    const int info = QnlSvd3::LeftSingularVectors(m, s, vectors);
    // Singular values come in decreasing order, so the third column belongs to the smallest.
    for (int k = 0; k < 3; ++k)
        out[k] = vectors[6 + k];
    for (int k = 0; singular && k < 3; ++k)
        singular[k] = s[k];
    for (int k = 0; u && k < 9; ++k)
        u[k] = vectors[k];
    return info;
}

bool PrepareCloud(CObjPtCloud* cloud)
{
    if (cloud->GetNumPoints() < 2)
        return false;
    const float spacing = cloud->GetAvgPointDistance();
    // Written as a negation so that NaN is refused as well as zero.
    if (!(spacing > 0.0f))
        return false;
    cloud->CalcBoundingBox();
    cloud->UpdateGrid(3.0f * spacing);
    // Marks left by an earlier run would make GrowRegion skip those points.
    for (CQNLPt& p : cloud->m_Points)
        p.state = 0;
    return true;
}

void InitialRegion(CObjPtCloud* cloud, int seed, float initialRadius, float growRadius, std::vector<CQNLPt*>& out)
{
    out.clear();
    if (seed < 0 || seed >= cloud->GetNumPoints())
        return;
    const CQNLPt& s = cloud->m_Points[static_cast<std::size_t>(seed)];
    std::vector<CQNLPt*> near;
    cloud->GetGrid()->GetPointsInRadius(s.x, s.y, s.z, near, initialRadius);
    for (CQNLPt* q : near) {
        float n[3];
        // A point without a normal keeps mark 0, so growing can still reach it.
        if (cloud->CalcNormalAtPosition(&q->x, growRadius, n) != 0)
            continue;
        q->nx = n[0], q->ny = n[1], q->nz = n[2];
        q->state = kHasNormal;
        out.push_back(q);
    }
}

bool StartRegion(CObjPtCloud* cloud, int seed, float initialRadius, float growRadius, std::vector<CQNLPt*>& out)
{
    if (!PrepareCloud(cloud))
        return false;
    InitialRegion(cloud, seed, initialRadius, growRadius, out);
    return out.size() >= 3;
}

bool TakeNormal(CObjPtCloud* cloud, CQNLPt* q, float growRadius, float* normal)
{
    if ((q->state & kHasNormal) == 0) {
        // On failure the mark stays as it was and no normal is stored.
        if (cloud->CalcNormalAtPosition(&q->x, growRadius, normal) != 0)
            return false;
        q->nx = normal[0], q->ny = normal[1], q->nz = normal[2];
        q->state = kReached | kHasNormal;
        return true;
    }
    normal[0] = q->nx, normal[1] = q->ny, normal[2] = q->nz;
    return true;
}

void CopyToCloud(const std::vector<CQNLPt*>& points, CObjPtCloud* out)
{
    out->m_Points.reserve(out->m_Points.size() + points.size());
    for (const CQNLPt* p : points)
        out->AddPoint(*p);
    out->CalcBoundingBox();
}

} // namespace QnlDetect
