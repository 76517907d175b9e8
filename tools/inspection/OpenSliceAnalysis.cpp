/*
 * Asks for the slicing parameters in a modal dialog and then opens the modeless analysis window
 * with the answers. The extent of the objects along the normal supplies the dialog's limits and
 * its proposed slice distance.
 */
#include "tools/inspection/OpenSliceAnalysis.h"

#include <algorithm>
#include <iterator>

#include "meshing/CQNLSlicing.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "tools/inspection/CAnaSliceObjDlg.h"
#include "tools/inspection/CAnaSliceObjParamDlg.h"

CAnaSliceObjDlg* OpenSliceAnalysis(const std::vector<CQNLObject*>& objects, const float* point, const float* normal)
{
    const bool anyCloud = std::any_of(objects.begin(), objects.end(),
                                      [](const CQNLObject* o) { return dynamic_cast<const CObjPtCloud*>(o) != nullptr; });
    CAnaSliceObjParamDlg params;
    params.m_nNoCloud = anyCloud ? 0 : 1;
    // The extent must be known before the default distance is derived: limits of -20 and 30 hand a
    // length of 50 to DefaultSliceDistance.
    CQNLSlicing().CalcExtentAlongDirection(objects, point, normal, params.m_fMinimum, params.m_fMaximum);
    params.m_fSliceDistance = CQNLSlicing::DefaultSliceDistance(params.m_fMaximum - params.m_fMinimum);
    params.m_fNeighbourhood = 1.0f;
    if (params.DoModal() != IDOK)
        return nullptr;

    auto* dlg = new CAnaSliceObjDlg;
    dlg->SetObjects(objects);
    // Point and normal are copied, so the caller's arrays need not outlive this call.
    std::copy(point, point + 3, dlg->m_Point);
    std::copy(normal, normal + 3, dlg->m_Normal);
    dlg->m_nNoCloud = params.m_nNoCloud;
    dlg->m_fSliceDistance = params.m_fSliceDistance;
    dlg->m_fNeighbourhood = params.m_fNeighbourhood;
    // Until Create succeeds the window object is still owned here and has to be deleted on
    // failure.
    if (!dlg->Create(CAnaSliceObjDlg::IDD)) {
        delete dlg;
        return nullptr;
    }
    dlg->ShowWindow(SW_SHOW);
    return dlg;
}
