/*
 * Chains three steps, each of which can end the test with -1 and leave distance unwritten: the
 * neighbours' mean supplies the frame, a quadric is fitted in it, and the point is projected onto
 * that surface along its own normal.
 */
#include "scanmodules/QnlQuadricTest.h"

#include <cmath>

#include "fitting/CCalcFitQuadric.h"
#include "objects/primitives/CObjQuadric.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"

int QnlQuadricDistance(const std::vector<CQNLPt*>& neighbours, const CQNLPt& point, float& distance)
{
    CQNLPt mean;
    if (CPlenk_MainOOC::WeightedMeanPoint(neighbours, mean) != 0)
        return -1;
    const float origin[3] = {mean.x, mean.y, mean.z}, axis[3] = {mean.nx, mean.ny, mean.nz};
    float extents[2] = {0, 0}, coefficients[5] = {0, 0, 0, 0, 0};
    CCalcFitQuadric fit;
    if (fit.FitPtrVector(&neighbours, origin, axis, extents, coefficients) != 0)
        return -1;
    CObjQuadric quadric(0);
    quadric.SetCenterPoint(origin);
    quadric.SetNormal(axis);
    quadric.SetCoefficients(coefficients);
    quadric.SetExtents(extents[0], extents[1]);
    const float p[3] = {point.x, point.y, point.z}, dir[3] = {point.nx, point.ny, point.nz};
    float foot[3];
    // The result is a squared distance, negative for a miss, so its sign has to be tested before
    // the root is taken.
    const float d2 = quadric.ProjectPoint(p, dir, foot);
    if (d2 < 0.0f)
        return -1;
    distance = std::sqrt(d2);
    return 0;
}
