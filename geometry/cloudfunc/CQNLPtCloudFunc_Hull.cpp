// Two-dimensional convex hull of a cloud, in the x-y plane or in the plane through the cloud's
// centre perpendicular to a viewing direction: a Graham scan around the lowest point.

#include <algorithm>
#include <vector>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"

namespace {

// z of (b - a) x (c - a) from x and y.
float Cross(const CQNLPt* a, const CQNLPt* b, const CQNLPt* c)
{
    return (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
}

// Pops one point off the stack for every pair (s(k-1), s(k)), k = top .. 2, that p sees on its
// right; the pair (s0, s1) is never examined.
void PopRightTurns(std::vector<const CQNLPt*>& stack, const CQNLPt* p)
{
    int pops = 0;
    for (size_t k = stack.size() - 1; k >= 2; --k)
        if (Cross(stack[k - 1], stack[k], p) < 0.0f)
            ++pops;
    stack.resize(stack.size() - static_cast<size_t>(pops));
}

// Whether the cloud has three points of different x-y positions.
bool HasThreeDistinctXY(const CObjPtCloud& cloud)
{
    const CQNLPt* first = nullptr;
    const CQNLPt* second = nullptr;
    auto same = [](const CQNLPt* a, const CQNLPt& b) { return a->x == b.x && a->y == b.y; };
    for (const CQNLPt& p : cloud.m_Points) {
        if (!first) {
            first = &p;
        } else if (same(first, p)) {
            continue;
        } else if (!second) {
            second = &p;
        } else if (!same(second, p)) {
            return true;
        }
    }
    return false;
}

} // namespace

int CQNLPtCloudFunc::ConvexHull2D(CObjPtCloud* K, CObjPtCloud* O)
{
    // One point leaves the scan nothing to turn around: the hull fails.
    if (K->m_Points.size() < 2)
        return -1;
    CQNLPt* pivot = &K->m_Points[0];
    for (CQNLPt& p : K->m_Points) {
        p.state = 0;
        if (p.y < pivot->y || (p.y == pivot->y && p.x < pivot->x))
            pivot = &p;
    }
    pivot->state = -1;
    const float xAxis[3] = {1.0f, 0.0f, 0.0f};
    std::vector<CQNLPt*> work;
    work.reserve(K->m_Points.size() - 1);
    for (CQNLPt& p : K->m_Points) {
        if (&p == pivot)
            continue;
        float d[3] = {p.x - pivot->x, p.y - pivot->y, p.z - pivot->z};
        // A point on the pivot has no direction; its key is a right angle.
        const bool zero = m_pMath->Normalize(d[0], d[1], d[2]) != 0 || (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f);
        p.nx = zero ? 1.5707964f : m_pMath->AngleBetween(xAxis, d);
        p.ny = p.nz = 0.0f;
        work.push_back(&p);
    }
    std::sort(work.begin(), work.end(), [](const CQNLPt* a, const CQNLPt* b) { return a->nx < b->nx; });
    std::vector<const CQNLPt*> stack = {pivot, work[0]};
    for (size_t i = 1; i < work.size(); ++i) {
        PopRightTurns(stack, work[i]);
        stack.push_back(work[i]);
    }
    PopRightTurns(stack, pivot);
    for (const CQNLPt* p : stack)
        O->AddPoint(*p);
    O->CalcBoundingBox();
    return 0;
}

int CQNLPtCloudFunc::ConvexHull2DInViewPlane(CObjPtCloud* cloud, const float* direction, CObjPtCloud* out)
{
    float centre[3];
    cloud->GetCenter(centre);
    const float origin[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 0.0f, 1.0f};
    float dir[3] = {direction[0], direction[1], direction[2]};
    if (m_pMath->Normalize(dir[0], dir[1], dir[2]) != 0)
        return -1;
    float R[9], t[3];
    m_pMath->TransformFromDirections(centre, origin, dir, up, R, t, false);
    CObjPtCloud flat;
    TransformCloud(cloud, &flat, R, t);
    for (CQNLPt& p : flat.m_Points)
        p.z = 0.0f;
    // Fewer than three distinct outline points make no closed hull.
    if (!HasThreeDistinctXY(flat) || ConvexHull2D(&flat, out) != 0)
        return -1;
    InverseTransformCloud(out, out, R, t);
    return 0;
}
