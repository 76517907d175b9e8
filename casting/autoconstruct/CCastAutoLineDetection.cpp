#include "casting/autoconstruct/CCastAutoLineDetection.h"

#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

struct CSmoothingLevel {
    int halfWindow;
    int iterations;
};

const CSmoothingLevel kLevels[7] = {{5, 3}, {6, 5}, {8, 7}, {10, 8}, {10, 12}, {12, 15}, {12, 20}};

} // namespace

void CCastAutoLineDetection::SmoothCurveOnModel(CObjPtCloud* curve, CObjTriMesh* model, int level)
{
    if (!curve || !model || level < 1 || level > 7)
        return;
    // The grid is prepared once; callers on several threads prepare it before they start.
    if (!model->GetMeshGrid()) {
        model->CalcBoundingBox();
        model->UpdateMeshGrid(3 * model->GetAverageEdgeLength());
    }
    const CSmoothingLevel& l = kLevels[level - 1];
    CQNLSmoother smoother;
    smoother.SmoothPolylineOnMesh(curve, model, 1, l.halfWindow, 0, curve, l.iterations, 1.0f);
}
