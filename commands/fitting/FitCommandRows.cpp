// The dispatcher rows of the fit commands: the iterative least-squares fits, the other element,
// spline and surface fits and the min/max fits, each on the stage-1 selection with the views
// updated afterwards.

#include <string>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/fitting/CQNLFitElements.h"
#include "fitting/CCalcFitCircle.h"
#include "fitting/CCalcFitCylinder.h"
#include "fitting/CCalcFitEllipse.h"
#include "fitting/CCalcFitSphere.h"
#include "fitting/CQNLSplineFunc.h"
#include "fitting/minmax/CCalcMinMaxCircle.h"
#include "fitting/minmax/CCalcMinMaxCone.h"
#include "fitting/minmax/CCalcMinMaxCylinder.h"
#include "fitting/minmax/CCalcMinMaxLine.h"
#include "fitting/minmax/CCalcMinMaxLine3D.h"
#include "fitting/minmax/CCalcMinMaxPlane.h"
#include "fitting/minmax/CCalcMinMaxSphere.h"

namespace {

// A row whose operation is a member of a fit base class run on a fit object of class Fit made
// for the run; the row is named by the member and the fit object ("...::FitCommand{CCalcFitCircle}").
template <class Fit, class Base>
CQNLCommandRowData FitObjectRow(std::vector<int> types, std::string name,
                                void (Base::*member)(const std::vector<CQNLObject*>&), const char* fitObject)
{
    // Builds the row in two layers: QnlDirectRow binds the name, the stage-1 argument and the
    // operation, and QnlOfferedOn adds the object types the row is offered for. The operation
    // outlives this call, so it captures member by value; a reference to the parameter would
    // dangle.
    return QnlOfferedOn(std::move(types),
                        QnlDirectRow({name + "{" + fitObject + "}", {EQnlRowArg::kStage1},
                                      [member](CQNLDoc& doc, const CQNLRowArgs& args) {
                                          // A new fit object for each run, so no settings or
                                          // results of an earlier run can leak into the next one.
                                          Fit fit;
                                          // Has to be set before the member is called:
                                          // CQNLMinMaxFitBase::FitCommand, for one, returns at
                                          // once without a document.
                                          fit.m_pDoc = &doc;
                                          (fit.*member)(args.Objects(0));
                                      }}));
}

void RegisterFitCommandRows(CQNLCommandRows& rows)
{
    using O = CQNLObject;
    using E = CQNLFitElements;
    // Four rows share this text; the class name appended in braces keeps their names distinct. The
    // compiler does not compare it with the member pointer passed beside it, so the two have to be
    // changed together.
    const char* const kFitObject = "CQNLFitBase::FitObjectCommand";
    // The template argument decides which fit runs, while the last string only labels the row. A
    // new row needs both, and a wrong string would still compile.
    rows.Register(32837, FitObjectRow<CCalcFitCylinder>({O::kPtCloud}, kFitObject,
                                                        &CQNLFitBase::FitObjectCommand, "CCalcFitCylinder"));
    rows.Register(32857, FitObjectRow<CCalcFitSphere>({O::kPtCloud}, kFitObject,
                                                      &CQNLFitBase::FitObjectCommand, "CCalcFitSphere"));
    rows.Register(32866, FitObjectRow<CCalcFitCircle>({O::kPtCloud}, kFitObject,
                                                      &CQNLFitBase::FitObjectCommand, "CCalcFitCircle"));
    rows.Register(32867, FitObjectRow<CCalcFitEllipse>({O::kPtCloud}, kFitObject,
                                                       &CQNLFitBase::FitObjectCommand, "CCalcFitEllipse"));

    // The three type lists follow the casts inside the routines. A routine that reads only
    // point-reference clouds, such as the circles and the box, gets clouds; offering it on point
    // lists would just produce failures.
    const std::vector<int> lists = {O::kPtCloud};
    const std::vector<int> clouds = {O::kPointCloud};
    const std::vector<int> both = {O::kPtCloud, O::kPointCloud};
    // The plane is the one fit in this table that is also offered on triangle meshes, so it spells
    // out its own type list.
    rows.Register(32838, QnlSelectionRow({O::kPtCloud, O::kTriMesh, O::kPointCloud}, "CQNLFitElements::FitPlaneCommand",
                                         &E::FitPlaneCommand));
    rows.Register(32839, QnlSelectionRow(both, "CQNLFitElements::FitLineCommand", &E::FitLineCommand));
    rows.Register(32859, QnlSelectionRow(clouds, "CQNLFitElements::FitBSplineCurveCommand", &E::FitBSplineCurveCommand));
    // The smoothing variant has an id of its own beside the least-squares curve, because the two
    // open different dialogs and call different fits.
    rows.Register(32861, QnlSelectionRow(clouds, "CQNLFitElements::FitBSplineCurve2Command",
                                         &E::FitBSplineCurve2Command));
    rows.Register(32872, QnlSelectionRow(clouds, "CQNLFitElements::FitPolylineCommand", &E::FitPolylineCommand));
    // The operation belongs to CQNLSplineFunc and not to CQNLFitElements, and it takes point
    // lists, whereas the two B-spline curve rows above take point-reference clouds.
    rows.Register(32878, QnlSelectionRow(lists, "CQNLSplineFunc::FitSplineCurveCommand",
                                         &CQNLSplineFunc::FitSplineCurveCommand));
    rows.Register(32895, QnlSelectionRow(clouds, "CQNLFitElements::FitBSplineSurfaceCommand",
                                         &E::FitBSplineSurfaceCommand));
    rows.Register(32897, QnlSelectionRow(clouds, "CQNLFitElements::FitBezierPatchCommand", &E::FitBezierPatchCommand));
    // Offered on both kinds because the routine has a branch for each, with its own solver and
    // curve class.
    rows.Register(32899, QnlSelectionRow(both, "CQNLFitElements::InterpolateBSplineCurveCommand",
                                         &E::InterpolateBSplineCurveCommand));
    rows.Register(32924, QnlSelectionRow(both, "CQNLFitElements::FitConeCommand", &E::FitConeCommand));
    rows.Register(32960, QnlSelectionRow(clouds, "CQNLFitElements::FitInnerCircleCommand", &E::FitInnerCircleCommand));
    rows.Register(32961, QnlSelectionRow(clouds, "CQNLFitElements::FitOuterCircleCommand", &E::FitOuterCircleCommand));
    rows.Register(32969, QnlSelectionRow(clouds, "CQNLFitElements::FitBoxCommand", &E::FitBoxCommand));
    rows.Register(32973, QnlSelectionRow(both, "CQNLFitElements::FitQuadricCommand", &E::FitQuadricCommand));

    // The seven rows below share one member of CQNLMinMaxFitBase and differ in id, fit class and
    // label. They are offered on point lists alone, because FitCommand casts to CObjPtCloud and
    // reports evInsufficientPts for other objects without running a fit.
    const char* const kMinMax = "CQNLMinMaxFitBase::FitCommand";
    rows.Register(32968, FitObjectRow<CCalcMinMaxCircle>(lists, kMinMax,
                                                         &CQNLMinMaxFitBase::FitCommand, "CCalcMinMaxCircle"));
    rows.Register(33242, FitObjectRow<CCalcMinMaxCylinder>(lists, kMinMax,
                                                           &CQNLMinMaxFitBase::FitCommand, "CCalcMinMaxCylinder"));
    rows.Register(33264, FitObjectRow<CCalcMinMaxLine>(lists, kMinMax,
                                                       &CQNLMinMaxFitBase::FitCommand, "CCalcMinMaxLine"));
    rows.Register(33265, FitObjectRow<CCalcMinMaxPlane>(lists, kMinMax,
                                                        &CQNLMinMaxFitBase::FitCommand, "CCalcMinMaxPlane"));
    rows.Register(33266, FitObjectRow<CCalcMinMaxSphere>(lists, kMinMax,
                                                         &CQNLMinMaxFitBase::FitCommand, "CCalcMinMaxSphere"));
    rows.Register(33267, FitObjectRow<CCalcMinMaxCone>(lists, kMinMax,
                                                       &CQNLMinMaxFitBase::FitCommand, "CCalcMinMaxCone"));
    // A separate class and id from the CCalcMinMaxLine row, so changing one of the two line fits
    // leaves the other row as it is.
    rows.Register(33270, FitObjectRow<CCalcMinMaxLine3D>(lists, kMinMax,
                                                         &CQNLMinMaxFitBase::FitCommand, "CCalcMinMaxLine3D"));
}

// Constructed during static initialisation, which hands the register function over without a call
// from elsewhere. Both names are local to this file, so nothing outside can refer to them; if the
// file is put in a static library, the linker may drop it, and the rows with it, unless something
// else pulls it in.
const CQNLCommandSource kFitCommandRows(RegisterFitCommandRows);

} // namespace
