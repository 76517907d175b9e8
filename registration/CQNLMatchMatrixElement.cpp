/*
 * Shifts flat point lists to a common centre in parallel, each index written by one thread.
 */
#include "registration/CQNLMatchMatrixElement.h"

#include "core/services/QnlThreads.h"

namespace {
// The output is written through a raw pointer and not resized here, so it must already hold 3 * n
// floats.
void Centre(const std::vector<float>& points, const float* centre, CMathFloatVector& out)
{
    const int n = static_cast<int>(points.size() / 3);
    const float* in = points.data();
    float* o = out.GetData();
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(n)))
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            o[3 * i + k] = in[3 * i + k] - centre[k];
}
} // namespace

void QnlCentredMatchVectors(const std::vector<float>& samples, const std::vector<float>& targets,
                            const float* centre, CMathFloatVector& sampleVector, CMathFloatVector& targetVector)
{
    Centre(samples, centre, sampleVector);
    Centre(targets, centre, targetVector);
}
