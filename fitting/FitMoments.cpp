/*
 * Gives the moment fits their decomposition, passing its status straight through, and a
 * single-pass float mean.
 */
#include "fitting/FitMoments.h"

#include "core/math/QnlSvd3.h"

namespace QnlFit {

int SingularVectors(float* a, float* u)
{
    // The singular values are dropped here; only the column order of u reflects them.
    float s[3];
    return QnlSvd3::LeftSingularVectors(a, s, u);
}

void ReferenceMean(const CObjPointCloud* cloud, float* centre)
{
    float sum[3] = {0, 0, 0};
    for (const CQNLPoint* q : cloud->m_Points) {
        sum[0] += q->x;
        sum[1] += q->y;
        sum[2] += q->z;
    }
    const float n = static_cast<float>(cloud->GetNumPoints());
    for (int k = 0; k < 3; ++k)
        centre[k] = sum[k] / n;
}

} // namespace QnlFit
