// The mesh filters of the scan processing: limited Laplace smoothing, spike removal and the
// removal of small parts, each step reading the previous step's output.

#include <omp.h>

#include "core/services/CQNLProgress.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CQNLScanProcessing.h"

// The lower bound of 1 keeps the thread count valid for the parallel loops.
CQNLScanProcessing::CQNLScanProcessing() : m_nThreads(std::max(1, omp_get_num_procs())) {}

int CQNLScanProcessing::ApplyMeshFilters(CObjTriMesh* source, int iterations, float maxDeviation, float spikeAngle,
                                         int minPart, CObjTriMesh* result)
{
    // The steps alternate between two meshes: smoothing fills result, spike removal reads it and
    // fills work, and part removal reads work and fills result again.
    CObjTriMesh work;
    if (iterations > 0) {
        result->Clear();
        const int smoothed = CQNLSmoother().SmoothMeshLimited(source, result, iterations, maxDeviation, 0);
        // The bar is reset before the code is tested, so a failed step does not leave it standing.
        QnlProgress().SetProgress(0);
        if (smoothed != 0)
            return -1;
    } else {
        *result = *source;
    }
    if (spikeAngle > 0.0f) {
        const int cut = CQNLRepairMesh().RemoveSpikes(result, &work, spikeAngle, 0);
        QnlProgress().SetProgress(0);
        if (cut != 0)
            return -1;
    } else {
        // With the spike step off the mesh is still copied, because the last step reads work in
        // either case.
        work = *result;
    }
    if (minPart >= -1) {
        result->Clear();
        CQNLMeshFunc().RemoveSmallParts(&work, result, minPart);
        QnlProgress().SetProgress(0);
    } else {
        *result = work;
    }
    result->CalcBoundingBox();
    return 0;
}
