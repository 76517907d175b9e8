#include "fitting/CCalcFitCone.h"

#include "objects/CObjPointCloud.h"
#include "objects/primitives/PrimitiveSupport.h"

void CCalcFitCone::MakeDisplayPoints(int count, const float* base, const float* top, float baseRadius,
                                     float topRadius, CObjPointCloud* cloud) const
{
    const float axis[3] = {top[0] - base[0], top[1] - base[1], top[2] - base[2]};
    float u[3], v[3];
    QnlPrimitive::FrameOfDirection(axis, u, v);
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) * 2.0f * QnlPrimitive::kPi / static_cast<float>(count);
        float p[3];
        QnlPrimitive::CirclePoint(base, u, v, baseRadius, t, p);
        cloud->AddPoint(p[0], p[1], p[2]);
        QnlPrimitive::CirclePoint(top, u, v, topRadius, t, p);
        cloud->AddPoint(p[0], p[1], p[2]);
    }
}
