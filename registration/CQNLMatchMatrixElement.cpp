#include "registration/CQNLMatchMatrixElement.h"

namespace {
void Centre(const std::vector<float>& points, const float* centre, CMathFloatVector& out)
{
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i)
        out[i] = points[i] - centre[i % 3];
}
} // namespace

void QnlCentredMatchVectors(const std::vector<float>& samples, const std::vector<float>& targets,
                            const float* centre, CMathFloatVector& sampleVector, CMathFloatVector& targetVector)
{
    Centre(samples, centre, sampleVector);
    Centre(targets, centre, targetVector);
}
