// The spline and surface routines of the fit commands: B-spline curves (least squares and
// smoothing), the B-spline surface, the Bezier patch and the interpolation. Their fits read
// point-reference clouds; a result is added only once its fit has succeeded, and takes the
// selected object's bounding box.
#include <functional>
#include <string>

#include "app/document/CQNLDoc.h"
#include "commands/fitting/CQNLFitElements.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "fitting/CCalcBSplineCurve.h"
#include "fitting/CCalcBSplineSurface.h"
#include "fitting/CQNLSplineFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjBSplineCurve.h"
#include "objects/primitives/CObjBSplineSurface.h"
#include "objects/primitives/CObjSplineCurve.h"
#include "platform/StrFormat.h"
#include "tools/fitting/CFitValueDlgs.h"

namespace {

// For every point-reference cloud of the selection a new result; fit(cloud, result) == 0 adds
// it under the group with the cloud's bounding box. Other objects add nothing; a failed fit adds
// nothing and shows why(cloud, code) when given (no message without it).
template <class Result>
void ForEachCloud(CQNLToolboxCommand& command, const std::vector<CQNLObject*>& selection, const char* group,
                  const std::function<int(CObjPointCloud*, Result*)>& fit,
                  const std::function<std::string(const CObjPointCloud*, int)>& why = {})
{
    for (CQNLObject* object : selection) {
        auto* cloud = dynamic_cast<CObjPointCloud*>(object);
        if (!cloud)
            continue;
        // Made before the fit because the fit writes into it. From here on each path has to hand
        // the object on: to Fail when the code is non-zero, to AddResult when it is 0.
        auto* result = new Result(0);
        if (const int code = fit(cloud, result); code != 0) {
            // why has to be tested before it is called, since calling an empty std::function
            // throws std::bad_function_call. Without it the message is an empty string.
            CQNLToolboxCommand::Fail(result, why ? why(cloud, code) : "");
            continue;
        }
        command.AddResult(object, result, 1, group, false);
        float box[6];
        // The box is read from the source cloud and not computed from the fitted geometry, so it
        // describes the extent of the points even where the curve or surface leaves it.
        object->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        result->SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    }
}

} // namespace

void CQNLFitElements::FitBSplineCurveCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CFitBSplineDlg dlg;
    // Set before DoModal so that they are the values the dialog starts from; the fit below reads
    // the same members again after OK.
    dlg.m_nDegree = 3;
    dlg.m_nControlPoints = 10;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit B-Spline curve");
    // Both lambdas capture by reference and read dlg while the loop runs. That holds because
    // ForEachCloud calls them before it returns, while dlg is still alive; storing them for later
    // would leave dangling references.
    ForEachCloud<CObjBSplineCurve>(command, selection, "Fitted B-Spline curve",
                                   [&](CObjPointCloud* cloud, CObjBSplineCurve* curve) {
                                       return CCalcBSplineCurve(curve).FitLeastSquares(cloud, 3, dlg.m_nDegree,
                                                                                       dlg.m_nControlPoints);
                                   },
                                   [&](const CObjPointCloud* cloud, int code) {
                                       // The reason is found in two steps. The point count and the
                                       // dialog values are checked first, and a text from that
                                       // check wins. Only when it is empty does the sign of the
                                       // fit's code decide: 1 gives the message about points at
                                       // one place, -1 the one about the equations. Code 0 never
                                       // gets here, because ForEachCloud asks for a reason only
                                       // after a failure.
                                       std::string why = CCalcBSplineCurve::LeastSquaresRefusal(
                                           cloud->GetNumPoints(), dlg.m_nDegree, dlg.m_nControlPoints);
                                       if (why.empty())
                                           why = code > 0 ? "its points all lie at one place"
                                                          : "the fit's equations have no solution for these points";
                                       return StrFormat("Cannot fit a B-spline curve to %s: %s.",
                                                        cloud->GetName().c_str(), why.c_str());
                                   });
}

void CQNLFitElements::FitBSplineCurve2Command(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CFitSSplineDlg2 dlg;
    dlg.m_nConstrained = 0;
    dlg.m_nDegree = 3;
    dlg.m_dSmoothing = 0.1;
    if (dlg.DoModal() != IDOK)
        return;
    // With the constrained option on, the degree entered in the dialog is ignored: an entry of 5
    // is fitted as 3. With the option off, 5 stays 5.
    const int degree = dlg.m_nConstrained ? 3 : dlg.m_nDegree;
    CQNLToolboxCommand command(*m_pDoc, "Fit B-Spline curve");
    // Step and group carry the same names as in the least-squares command, so the two kinds of
    // curve cannot be told apart by them. No why is passed here, so a refused cloud is skipped
    // with an empty text.
    ForEachCloud<CObjBSplineCurve>(command, selection, "Fitted B-Spline curve",
                                   [&](CObjPointCloud* cloud, CObjBSplineCurve* curve) {
                                       return CCalcBSplineCurve(curve).FitSmoothing(cloud, degree, 3,
                                                                                    dlg.m_dSmoothing);
                                   });
}

void CQNLFitElements::FitBSplineSurfaceCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CFitBSplineSurfDlg dlg;
    dlg.m_nDegreeU = 3;
    dlg.m_nDegreeV = 3;
    dlg.m_nPointsU = 10;
    dlg.m_nPointsV = 10;
    if (dlg.DoModal() != IDOK)
        return;
    // No surface fit exists for these values: the surface stays as constructed (degrees 0, no
    // control nets, no knots) and stands for the cloud's extent.
    CQNLToolboxCommand command(*m_pDoc, "Fit B-Spline surface");
    ForEachCloud<CObjBSplineSurface>(command, selection, "Fitted B-Spline surface",
                                     [](CObjPointCloud*, CObjBSplineSurface*) { return 0; });
}

void CQNLFitElements::FitBezierPatchCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CFitBezierDlg dlg;
    // Only the two degrees are asked for; unlike the B-spline surface dialog there are no point
    // counts to preset.
    dlg.m_nDegreeU = 3;
    dlg.m_nDegreeV = 3;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit Bezier patch");
    // The patch is stored in the B-spline surface class and under the same group name as the
    // results of the surface command; only the undo step tells them apart.
    ForEachCloud<CObjBSplineSurface>(command, selection, "Fitted B-Spline surface",
                                     [&](CObjPointCloud* cloud, CObjBSplineSurface* surface) {
                                         return CCalcBSplineSurface(surface).FitBezierPatch(cloud, 3, dlg.m_nDegreeU,
                                                                                            dlg.m_nDegreeV);
                                     });
}

void CQNLFitElements::InterpolateBSplineCurveCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Interpolate B-Spline curve");
    CQNLSplineFunc splines;
    for (CQNLObject* object : selection) {
        // A pointer to the common base class lets the two branches create different classes and
        // still share the failure and result code below the branches.
        CQNLObject* curve = nullptr;
        int rc = -1;
        // The object's class picks both the solver and the result: a point list gives a
        // CObjSplineCurve through CQNLSplineFunc, a point-reference cloud a CObjBSplineCurve
        // through CCalcBSplineCurve. ForEachCloud does not fit here, since it handles a single
        // source class and a single result class.
        if (auto* list = dynamic_cast<CObjPtCloud*>(object)) {
            auto* spline = new CObjSplineCurve;
            curve = spline;
            rc = splines.InterpolateCurve(list, spline, nullptr, nullptr);
        } else if (auto* cloud = dynamic_cast<CObjPointCloud*>(object)) {
            auto* bspline = new CObjBSplineCurve(0);
            curve = bspline;
            rc = CCalcBSplineCurve(bspline).Interpolate(cloud, 3);
        } else {
            continue; // passed over without a message
        }
        // Only the two branches that created a curve reach this test, so curve is not null here
        // and rc holds the solver's answer instead of the initial -1.
        if (rc != 0) {
            CQNLToolboxCommand::Fail(curve, "");
            continue;
        }
        command.AddResult(object, curve, 1, "Interpolated B-Spline curve", false);
        // Drawn one unit larger than the default point size, so a default of 2 gives 3. The colour
        // index follows the curve's own id, which is read after AddResult.
        curve->SetPointSize(static_cast<float>(QnlDisplaySwitches().defaultPtSize + 1));
        curve->SetColorIndex(curve->GetId());
    }
}
