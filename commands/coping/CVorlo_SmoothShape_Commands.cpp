// The command Smooth (33398 with an offset coping as reference, 33429 without).
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/SameSurface.h"
#include "core/services/CQNLProgress.h"
#include "coping/CVorlo_SmoothShape.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

void CVorlo_SmoothShape::SmoothShapes(const std::vector<CQNLObject*>& shapes, const std::vector<CQNLObject*>* references)
{
    if (!m_pDoc || shapes.size() != 1 || (references && references->size() != 1))
        return;
    auto* shape = dynamic_cast<CObjTriMesh*>(shapes[0]);
    CObjTriMesh* reference = references ? dynamic_cast<CObjTriMesh*>((*references)[0]) : nullptr;
    if (!shape || (references && !reference))
        return;
    CVeltSmoothingDlg dlg;
    // The radius is shown, but the smoothing takes its neighbours from the mesh.
    dlg.SetShapeValues();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Smooth Shapes", "Smoothing shapes...");
    auto* smoothed = new CObjTriMesh;
    const int result = SmoothShapeMesh(shape, reference, dlg.m_fLimit, dlg.m_nIterations, smoothed);
    // ESC: nothing is added and nothing said.
    if (result == kQnlStopped) {
        delete smoothed;
        return;
    }
    if (result != 0) {
        CQNLToolboxCommand::Fail(smoothed, "Smoothing failed!");
        return;
    }
    // Every point held (on the border, or on or behind the offset coping): the smoothed shape
    // would be the shape again, which is told instead of an undo step holding a copy.
    if (QnlSameSurface(*shape, *smoothed)) {
        CQNLToolboxCommand::Fail(smoothed, reference ? StrFormat("Nothing to smooth in %s: outside the offset coping %s "
                                                                 "smoothing leaves every point where it is",
                                                                 shape->GetName().c_str(), reference->GetName().c_str())
                                                     : StrFormat("Nothing to smooth in %s: smoothing leaves every point "
                                                                 "where it is",
                                                                 shape->GetName().c_str()));
        return;
    }
    command.AddResult(shape, smoothed, dlg.m_nKeepOldData, "Smoothed", true);
}
