// The fit commands of the Dravin module: Circle (33126) and Fit Zylinder (33081). Each asks the
// radius with dialog 336 (preset to the XY calibration radius, the fixed box cleared) and adds
// one primitive beside every selected cloud.
#include <functional>
#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjCylinder.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/dravin/CDravinFitCircle.h"
#include "scanmodules/dravin/CDravinFitCylinder.h"
#include "scanmodules/dravin/DravinOptions.h"
#include "tools/fitting/CFitCylinderDlg.h"

namespace {

// Dialog 336 with the caption; the radius (-1 for a free one), or false after Cancel.
bool AskRadius(const std::string& caption, float& radius)
{
    CFitCylinderDlg dlg;
    dlg.m_WindowTitle = caption;
    dlg.m_fRadius = QnlDravinOptions().XYCalibRadius;
    dlg.m_nFixedRadius = 0;
    if (dlg.DoModal() != IDOK)
        return false;
    radius = dlg.m_nFixedRadius == 1 ? dlg.m_fRadius : -1.0f;
    return true;
}

// One result per selected cloud: fit returns 0 and fills the primitive, which is then added
// beside the cloud in the group; a failure shows "Fitting failed" and goes on.
template <class Primitive>
void FitEachCloud(CQNLDoc& doc, const std::vector<CQNLObject*>& selection, const std::string& step,
                  const std::string& group, const std::function<Primitive*()>& make,
                  const std::function<int(CObjPtCloud*, Primitive*)>& fit)
{
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(doc, step);
    for (CQNLObject* object : objects) {
        if (object->GetType() != CQNLObject::kPtCloud)
            continue;
        Primitive* primitive = make();
        if (fit(static_cast<CObjPtCloud*>(object), primitive) != 0) {
            delete primitive;
            AfxMessageBox("Fitting failed");
            continue;
        }
        command.AddResult(object, primitive, 1, group, false);
    }
}

} // namespace

void CDravinFitCircle::FitCircle(const std::vector<CQNLObject*>& selection)
{
    float radius = -1.0f;
    if (!m_pDoc || !AskRadius("Fit Circle", radius))
        return;
    FitEachCloud<CObjCircle>(*m_pDoc, selection, "Fit Circle", "Fitted circle", [] { return new CObjCircle; },
                             [&](CObjPtCloud* cloud, CObjCircle* circle) { return FitCircleToCloud(cloud, radius, circle); });
}

void CDravinFitCylinder::FitCylinder(const std::vector<CQNLObject*>& selection)
{
    float radius = -1.0f;
    if (!m_pDoc || !AskRadius("", radius))
        return;
    FitEachCloud<CObjCylinder>(*m_pDoc, selection, "Fit Cylinder", "Fitted cylinder", [] { return new CObjCylinder(0); },
                               [&](CObjPtCloud* cloud, CObjCylinder* cylinder) { return FitCloud(cloud, radius, cylinder); });
}
