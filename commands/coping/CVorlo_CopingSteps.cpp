/*
 * Gives the coping commands their shared steps as free functions, whose only state is what callers
 * pass in. An offset run goes through ReplaceByOffset, which creates the result mesh, lets
 * OffsetByTable fill it, and passes it on to PutResult or ReportOffsetFailure. The undo step is
 * begun only once the work is over, so a run stopped with ESC leaves none behind.
 */
#include "commands/coping/CVorlo_CopingSteps.h"

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "coping/CVorlo_OffsetTable.h"
#include "coping/CVorlo_Tools.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/coping/CVorlo_FindRedAreaDlg.h"

namespace vorlo_steps {

ToothAxes ReadToothAxes(const CQNLView* view)
{
    ToothAxes axes;
    if (view) {
        view->m_OpenGLFunc.GetUpAxis(axes.occlusal);
        view->m_OpenGLFunc.GetViewDirection(axes.buccal);
        view->m_OpenGLFunc.GetRightAxis(axes.mesial);
    }
    return axes;
}

std::string AxisText(const float* axis)
{
    return StrFormat("%.8f / %.8f / %.8f", static_cast<double>(axis[0]), static_cast<double>(axis[1]),
                     static_cast<double>(axis[2]));
}

void ApplyCopingOptions(const CQNLApp* app, CVorlo_OffsetTable& tables)
{
    if (!app)
        return;
    tables.m_Smoothing.iterations = app->m_nFullyRedSmoothIterations;
    tables.m_Smoothing.radius = app->m_fFullyRedSmoothNeighborhood;
    tables.m_Smoothing.maxAveraging = app->m_nFullyRedMaxAveraging != 0;
}

int OffsetByTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping, std::vector<float>& table, CObjTriMesh* result,
                  bool redoHeldMoves)
{
    coping->CalcAvgEdgeLength();
    // The caller's own table is negated, not a copy: 0.3 comes back as -0.3. A second call with
    // the same table would offset in the opposite direction unless it is refilled first.
    for (float& v : table)
        v = -v;
    CVorlo_Tools tools;
    return tools.OffsetAndClip(coping, result, table, offsetCoping, redoHeldMoves);
}

bool AskAreaAngles(const ToothAxes& axes, bool front, float& h, float& v)
{
    CVorlo_FindRedAreaDlg dlg;
    dlg.m_fHorizontal = 30.0f;
    dlg.m_fVertical = front ? 110.0f : 70.0f;
    dlg.m_strOcclusal = AxisText(axes.occlusal);
    dlg.m_strBuccal = AxisText(axes.buccal);
    dlg.m_strMesial = AxisText(axes.mesial);
    if (dlg.DoModal() != IDOK)
        return false;
    // The angles are written only after OK, so a cancelled dialog leaves the caller's values as
    // they were.
    h = dlg.m_fHorizontal;
    v = dlg.m_fVertical;
    return true;
}

void PutResult(CQNLToolboxCommand& command, CObjTriMesh* coping, CObjTriMesh* result, const std::string& group)
{
    command.AddResult(coping, result, 0, group, true);
    result->SetColorIndex(result->GetId());
}

void ReportOffsetFailure(CObjTriMesh* result)
{
    CQNLToolboxCommand::Fail(result, "Offsetting failed");
    CQNLToolboxCommand::ShowStatus("Ready");
}

bool ReplaceByOffset(CQNLToolboxCommand& command, const CQNLEscWatch& esc, CObjTriMesh* coping,
                     CObjTriMesh* offsetCoping, std::vector<float>& table, const std::string& group,
                     bool redoHeldMoves)
{
    auto* result = new CObjTriMesh;
    // An ESC that is already pending skips the offsetting altogether and counts as stopped.
    const int offset = esc.Pressed() ? kQnlStopped : OffsetByTable(coping, offsetCoping, table, result, redoHeldMoves);
    // The watch is asked again because ESC may have come during the offsetting, even when that
    // returned a normal code. This test must stay ahead of BeginStep.
    if (offset == kQnlStopped || esc.Pressed()) {
        delete result;
        return false;
    }
    command.BeginStep();
    if (offset != 0) {
        // From here on the result belongs to the failure path and must not be touched again.
        ReportOffsetFailure(result);
        return false;
    }
    PutResult(command, coping, result, group);
    return true;
}

} // namespace vorlo_steps
