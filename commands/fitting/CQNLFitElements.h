#pragma once
// The fit commands that are not the iterative fits' own: lines, polylines, planes, cones,
// quadrics, the bounding elements, the B-spline curves and surfaces and the interpolation.
// Each routine takes the selection in order, shows its dialog first when it has one (Cancel
// changes nothing), then fits every selected object and adds one result object per success
// with the object as its kept source; an object that fails gets the routine's message and the
// next one is fitted. All results of a run form one undo step named after the routine, which
// opens with the first result, so a run that adds nothing keeps the previous step. An object
// of a kind the routine's fit does not read counts as failed.

#include <vector>

#include "core/math/CRegMathCore.h"
#include "core/model/CQNLBase.h"

class CQNLObject;

class CQNLFitElements : public CQNLBase {
public:
    CQNLFitElements() = default;
    ~CQNLFitElements() override = default;

    void FitLineCommand(const std::vector<CQNLObject*>& selection);
    void FitPolylineCommand(const std::vector<CQNLObject*>& selection);
    void FitInnerCircleCommand(const std::vector<CQNLObject*>& selection);
    void FitOuterCircleCommand(const std::vector<CQNLObject*>& selection);
    void FitPlaneCommand(const std::vector<CQNLObject*>& selection);
    void FitConeCommand(const std::vector<CQNLObject*>& selection);
    void FitBoxCommand(const std::vector<CQNLObject*>& selection);
    void FitQuadricCommand(const std::vector<CQNLObject*>& selection);
    void FitBSplineCurveCommand(const std::vector<CQNLObject*>& selection);
    void FitBSplineCurve2Command(const std::vector<CQNLObject*>& selection);
    void FitBSplineSurfaceCommand(const std::vector<CQNLObject*>& selection);
    void FitBezierPatchCommand(const std::vector<CQNLObject*>& selection);
    void InterpolateBSplineCurveCommand(const std::vector<CQNLObject*>& selection);

    // The start axis of the cone fit of a point list, a unit vector.
    static void ConeStartAxis(float* axis);

private:
    CRegMathCore m_RegMath;
};
