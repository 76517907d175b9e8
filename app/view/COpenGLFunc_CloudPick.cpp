// Snapping to the cloud point nearest to a ray along the view direction.
#include "app/view/COpenGLFunc.h"

#include <cmath>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"

namespace {

// The point of the list nearest to the ray through P along the unit direction v (the first of
// equal distances); -1 for an empty list.
template <class Point>
int NearestToRay(const std::vector<Point*>& points, const float* P, const float* view, double& bestDistance)
{
    // Distance of Q from the ray: |(Q - P) - ((Q - P) . v) v|.
    const double v[3] = {view[0], view[1], view[2]};
    // The index doubles as the "nothing found yet" mark, so the first point is taken whatever
    // bestDistance holds on entry.
    int best = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point* q = points[i];
        const double d[3] = {q->x - P[0], q->y - P[1], q->z - P[2]};
        // The signed length of d along v, correct only for a unit v. It may be negative, so points
        // behind P count too and the ray acts as a full line. With P at the origin, v = (0, 0, 1)
        // and Q = (3, 4, 9), along is 9, e is (3, 4, 0) and the distance 5.
        const double along = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
        const double e[3] = {d[0] - along * v[0], d[1] - along * v[1], d[2] - along * v[2]};
        const double dist = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        if (best < 0 || dist < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = dist;
        }
    }
    return best;
}

// Writes the outputs only when a point was found; for an empty list they keep the caller's values.
// The search runs in double and the distance is narrowed to float at the end.
template <class Point>
bool TakeNearest(const std::vector<Point*>& points, const float* P, const float* view, float* point, int& index,
                 float& distance)
{
    double bestDistance = 0;
    const int best = NearestToRay(points, P, view, bestDistance);
    if (best < 0)
        return false;
    const Point* q = points[best];
    point[0] = q->x;
    point[1] = q->y;
    point[2] = q->z;
    index = best;
    distance = static_cast<float>(bestDistance);
    return true;
}

} // namespace

bool COpenGLFunc::NearestCloudPointToRay(CQNLObject* object, const float* rayPoint, float* point, int& index,
                                         float& distance) const
{
    // The type number selects the branch and the cast confirms the class; if the cast fails,
    // control falls through to the final false.
    if (object && object->GetType() == CQNLObject::kPointCloud)
        if (const auto* cloud = dynamic_cast<const CObjPointCloud*>(object))
            return TakeNearest(cloud->m_Points, rayPoint, m_View, point, index, distance);
    if (object && object->GetType() == CQNLObject::kTriangCloud)
        if (auto* cloud = dynamic_cast<CObjTriangCloud*>(object))
            return TakeNearest(cloud->GetPoints(), rayPoint, m_View, point, index, distance);
    return false;
}

void COpenGLFunc::PickNearestCloudPoint(CQNLDoc* doc, CQNLObject*& object, int& index, float* point, float rayX,
                                        float rayY, float rayZ) const
{
    // A null object is the sole sign of "none found"; index and point are then left unwritten.
    object = nullptr;
    if (!doc)
        return;
    const float ray[3] = {rayX, rayY, rayZ};
    float bestDistance = 0;
    for (CQNLObject* o = doc->m_Objects.GetFirst(); o; o = o->GetNext()) {
        if (!o->IsVisible())
            continue;
        // Each candidate goes into locals first, so a farther object cannot overwrite the best
        // result so far.
        float p[3], d = 0;
        int i = 0;
        if (!NearestCloudPointToRay(o, ray, p, i, d))
            continue;
        // While object is null the comparison is skipped, so the starting value 0 of bestDistance
        // never rejects anything. Distances 2, 2 and 1.5 select the first object, pass over the
        // second and end with the third.
        if (object && !(d < bestDistance))
            continue;
        object = o;
        bestDistance = d;
        index = i;
        point[0] = p[0], point[1] = p[1], point[2] = p[2];
    }
}
