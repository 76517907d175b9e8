// The commands of the iterative fits (circle, ellipse, sphere, cylinder) and of the tolerance
// spline, with the radius prompt that asks through the fixed-radius dialog.
#include "fitting/CQNLFitBase.h"

#include "app/document/CQNLDoc.h"
#include "fitting/FitPointOrder.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/math/CMathFloatVector.h"
#include "fitting/CFitParameterPrompt.h"
#include "fitting/CQNLSplineFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjSplineCurve.h"
#include "platform/StrFormat.h"
#include "tools/fitting/CFitCylinderDlg.h"
#include "tools/fitting/CFitValueDlgs.h"

namespace {

// Asks the fixed radius with dialog 336.
class CFitCylinderDlgPrompt : public CFitParameterPrompt {
public:
    int AskRadius(const std::string& title, float preset, float& radius, bool& fixed) override
    {
        CFitCylinderDlg dlg;
        dlg.m_WindowTitle = title;
        dlg.m_fRadius = preset;
        // On cancel radius and fixed stay untouched, and the -1 tells the caller that there is no
        // answer.
        if (dlg.DoModal() != IDOK)
            return -1;
        fixed = dlg.m_nFixedRadius == 1;
        radius = dlg.m_fRadius;
        return 0;
    }
};

} // namespace

void CQNLFitBase::FitObjectCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // All parameters start at 0 and free; AskParameters may then preset or fix some of them. The
    // user is asked once, before the loop, and not for each cloud.
    CMathFloatVector params(ParameterCount());
    for (int k = 0; k < ParameterCount(); ++k)
        params[k] = 0.0f;
    Mask fixed(static_cast<size_t>(ParameterCount()), false);
    CFitCylinderDlgPrompt prompt;
    CFitParameterPrompt* before = m_pPrompt;
    // A prompt that is already installed takes precedence, so a caller can answer without the
    // dialog. The local one is lent just for the question: the old pointer is put back before any
    // return, since it would otherwise point to an object that dies with this function.
    if (m_pPrompt == nullptr)
        m_pPrompt = &prompt;
    const int asked = AskParameters(params, fixed);
    m_pPrompt = before;
    if (asked != 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit Object");
    for (CQNLObject* object : selection) {
        auto* cloud = dynamic_cast<CObjPtCloud*>(object);
        // The start values follow the point order: the fit takes the points in an order fixed
        // by their positions.
        CObjPtCloud ordered;
        if (cloud)
            QnlPositionOrderedCopy(*cloud, ordered);
        // The null test comes first, so an object that is no point cloud is reported as an error
        // without a fit being tried on the empty copy.
        if (cloud == nullptr || FitCloud(&ordered, params, fixed) != 0) {
            CQNLToolboxCommand::Fail(nullptr, StrFormat("Error in Fit Object %s", object->GetName().c_str()));
            continue;
        }
        // The step is opened by hand because the result is made by CreateResultObject, without the
        // AddResult call that the spline command uses.
        command.BeginStep();
        CreateResultObject(object, params);
    }
}

void CQNLSplineFunc::FitSplineCurveCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // One tolerance and one choice for the ends hold for the whole selection. Cancelling returns
    // before the command object exists.
    CFitSSplineDlg dlg;
    dlg.m_fTolerance = 0.5f;
    dlg.m_nFixedEnds = 0;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit spline curve");
    for (CQNLObject* object : selection) {
        auto* cloud = dynamic_cast<CObjPtCloud*>(object);
        // Other kinds of object are passed over without a message, unlike in FitObjectCommand.
        if (!cloud)
            continue;
        auto* curve = new CObjSplineCurve;
        if (FitSmoothingSpline(cloud, curve, dlg.m_fTolerance, dlg.m_nFixedEnds == 1) != 0) {
            // A failed fit says why, so that the command never ends in silence.
            const std::string why =
                cloud->GetNumPoints() < 2
                    ? std::string("it has fewer than two points")
                    : StrFormat("no smooth curve follows its points in their order within %.3f mm",
                                static_cast<double>(dlg.m_fTolerance));
            CQNLToolboxCommand::Fail(curve, StrFormat("Error fitting spline curve to %s: %s",
                                                      object->GetName().c_str(), why.c_str()));
            continue;
        }
        // The 1 stands where other commands pass the user's keep-old-data choice: the cloud stays
        // beside its curve.
        command.AddResult(object, curve, 1, "Fitted spline curve", false);
    }
}
