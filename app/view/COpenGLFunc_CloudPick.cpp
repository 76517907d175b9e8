// Snapping to the cloud point nearest to a ray along the view direction.
#include "app/view/COpenGLFunc.h"

#include <cmath>

#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjPointCloud.h"

bool COpenGLFunc::NearestCloudPointToRay(CQNLObject* object, const float* rayPoint, float* point, int& index,
                                         float& distance) const
{
    const auto* cloud = dynamic_cast<const CObjPointCloud*>(object);
    if (!cloud || object->GetType() != CQNLObject::kPointCloud || cloud->m_Points.empty())
        return false;
    // Distance of Q from the ray: |(Q - P) - ((Q - P) . v) v|; the first of equal ones wins.
    const double v[3] = {m_View[0], m_View[1], m_View[2]};
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < cloud->m_Points.size(); ++i) {
        const CQNLPoint* q = cloud->m_Points[i];
        const double d[3] = {q->x - rayPoint[0], q->y - rayPoint[1], q->z - rayPoint[2]};
        const double along = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
        const double e[3] = {d[0] - along * v[0], d[1] - along * v[1], d[2] - along * v[2]};
        const double dist = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        if (best < 0 || dist < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = dist;
        }
    }
    const CQNLPoint* q = cloud->m_Points[best];
    point[0] = q->x;
    point[1] = q->y;
    point[2] = q->z;
    index = best;
    distance = static_cast<float>(bestDistance);
    return true;
}

void COpenGLFunc::PickNearestCloudPoint(CQNLDoc* doc, CQNLObject*& object, int& index, float* point, float rayX,
                                        float rayY, float rayZ) const
{
    object = nullptr;
    if (!doc)
        return;
    const float ray[3] = {rayX, rayY, rayZ};
    float bestDistance = 0;
    for (CQNLObject* o = doc->m_Objects.GetFirst(); o; o = o->GetNext()) {
        if (!o->IsVisible())
            continue;
        float p[3], d = 0;
        int i = 0;
        if (!NearestCloudPointToRay(o, ray, p, i, d))
            continue;
        if (object && !(d < bestDistance))
            continue;
        object = o;
        bestDistance = d;
        index = i;
        point[0] = p[0], point[1] = p[1], point[2] = p[2];
    }
}
