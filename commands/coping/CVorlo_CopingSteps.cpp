#include "commands/coping/CVorlo_CopingSteps.h"

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "coping/CVorlo_OffsetTable.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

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

int OffsetByTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping, std::vector<float>& table, CObjTriMesh* result)
{
    coping->CalcAvgEdgeLength();
    for (float& v : table)
        v = -v;
    CVorlo_Tools tools;
    return tools.OffsetAndClip(coping, result, table, offsetCoping);
}

} // namespace vorlo_steps
