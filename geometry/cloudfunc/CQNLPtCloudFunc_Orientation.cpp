// The outward test of a cloud's normals.
#include <cmath>

#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/CQNLRandom.h"
#include "objects/CObjPtCloud.h"

namespace {

constexpr int kRays = 50;
constexpr float kPi = 3.14159265358979f;

} // namespace

// Returns true when the normals are left as they are and false when all of them have been flipped.
// An empty cloud, or one that no ray hits, counts as correct.
bool CQNLPtCloudFunc::CheckCloudOrientation(CObjPtCloud* cloud)
{
    if (cloud->m_fAvgPointDistance < 0.0f)
        cloud->CalcAvgPointDistance();
    if (cloud->m_Points.empty())
        return true;
    const float a = cloud->m_fAvgPointDistance;
    float box[6];
    cloud->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float centre[3] = {(box[0] + box[1]) * 0.5f, (box[2] + box[3]) * 0.5f, (box[4] + box[5]) * 0.5f};
    cloud->UpdateGrid(3.0f * a);
    CQNLCloudGrid* grid = cloud->GetGrid();

    // The fixed seed gives the same rays on every call, so the verdict is repeatable.
    QnlSrand(1);
    int valid = 0, outward = 0;
    for (int k = 0; k < kRays; ++k) {
        const float u = static_cast<float>(QnlRand());
        const float v = static_cast<float>(QnlRand());
        const float phi = u * 2.0f * kPi / 32767.0f - kPi;
        const float theta = v * kPi / 32767.0f;
        float d[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        float entry[3];
        if (!m_pMath->IntersectRayBox(centre, d, box[0], box[1], box[2], box[3], box[4], box[5], entry, nullptr))
            continue;
        // The ray left the centre to find a point on the box; reversed, it looks inwards from
        // there and meets the outer surface first.
        d[0] = -d[0];
        d[1] = -d[1];
        d[2] = -d[2];
        const CQNLPt* first = grid->FindNearestPointNearLine(entry, d, 9.0f * a * a);
        if (!first)
            continue;
        ++valid;
        const float normal[3] = {first->nx, first->ny, first->nz};
        // The direction d points inwards, so an outward normal makes more than a right angle with
        // it.
        if (m_pMath->AngleBetween(d, normal) > kPi / 2.0f)
            ++outward;
    }
    // A tie keeps the normals: of 40 valid rays, 20 outward ones suffice, while 19 cause the flip.
    if (valid == 0 || 2 * outward >= valid)
        return true;
    for (CQNLPt& p : cloud->m_Points) {
        p.nx = -p.nx;
        p.ny = -p.ny;
        p.nz = -p.nz;
    }
    return false;
}
