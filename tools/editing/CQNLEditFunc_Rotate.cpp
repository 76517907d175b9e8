// Rotate: scans of a turntable, named "ducks<k>-3d" by their position k, turned back about the
// turntable's vertical axis by (k - 1) angle steps.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <cstdio>

#include "app/document/CQNLDoc.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/CEditRotate.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"
#include "tools/editing/CEditRotateUzrDlg.h"

// Asks for an angle step and the x and z of an upright axis, then replaces each numbered scan by a
// copy rotated about that axis. The angle comes from the number in the object's name, so the order
// of the selection does not matter. Objects of another kind are skipped in silence, scans without
// a number are logged, and failed rotations go to Fail.
void CQNLEditFunc::RotateClouds(const std::vector<CQNLObject*>& selection)
{
    if (selection.empty())
        return;
    CEditRotateUzrDlg dlg;
    // The preset spreads a full turn over the selection: 12 objects give 30 degrees. Objects
    // skipped later are counted too. The empty check above keeps the divisor from being zero.
    dlg.m_fDeltaAngle = static_cast<float>(360.0 / static_cast<double>(selection.size()));
    dlg.m_fX = 160.0f;
    dlg.m_fZ = 736.0f;
    if (dlg.DoModal() != IDOK)
        return;
    // The two points differ by 1 in y alone, so the line through them is parallel to the y axis.
    const float A[3] = {dlg.m_fX, 0.0f, dlg.m_fZ}, B[3] = {dlg.m_fX, 1.0f, dlg.m_fZ};
    if (CQNLView* view = QnlActiveView())
        view->AddMarkerPoint(A, 3.0f, 0);

    CQNLToolboxCommand command(*m_pDoc, "Rotate Clouds");
    CEditRotate rotate;
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        auto* cloud = dynamic_cast<CObjPtCloud*>(o);
        if (!cloud || o->GetType() != CQNLObject::kPtCloud)
            continue;
        const std::string name = cloud->GetName();
        int k = 0;
        // A cloud without its position in the name cannot be placed: it stays as it is.
        if (std::sscanf(name.c_str(), "ducks%d-3d", &k) != 1) {
            m_pMonitor->LogFormat("%s: no scan index in the name, not rotated\n", name.c_str());
            continue;
        }
        // Scan 1 is the reference and gets angle 0; with a step of 30, scan 4 is turned by 90
        // degrees.
        const float angle = dlg.m_fDeltaAngle * static_cast<float>(k - 1);
        auto* rotated = new CObjPtCloud;
        const int failed = rotate.RotatePolyline(cloud, rotated, A, B, angle);
        m_pMonitor->LogFormat("%s: Extracted index: %d\n", name.c_str(), k);
        m_pMonitor->LogFormat("Dir: %.3f  %.3f  %.3f, angle: %.3f, fix: %.3f  0  %.3f\n", 0.0, 1.0, 0.0,
                              static_cast<double>(angle), static_cast<double>(dlg.m_fX),
                              static_cast<double>(dlg.m_fZ));
        // Nonzero from RotatePolyline means failure. On success the 0 stands for not keeping old
        // data: this command offers no choice, and the rotated copy takes the source's place.
        if (failed)
            CQNLToolboxCommand::Fail(rotated, StrFormat("Error in %s Object %s", "Rotate Clouds", name.c_str()));
        else
            command.AddResult(cloud, rotated, 0, "Rotated", true);
    }
    CQNLToolboxCommand::ShowStatus("Ready");
}
