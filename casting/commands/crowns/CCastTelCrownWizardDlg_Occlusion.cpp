// The wizard's occlusion display: the meshes of the page coloured by their distance to the
// antagonist (per-vertex values in mm, display flag 32), the distance under the cursor as a
// label, and Enter stepping the antagonist's display.
#include <limits>

#include "app/view/CQNLView.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "casting/construction/CCastOcclusion.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "tools/curves/CurveToolView.h"

namespace {

constexpr unsigned char kValueColours = 32;

} // namespace

void CCastTelCrownWizardDlg::CalcAntagonistDistances(CObjTriMesh* mesh)
{
    if (m_pAntagonist && mesh)
        CCastOcclusion::ComputeDistanceValues(*mesh, *m_pAntagonist);
}

void CCastTelCrownWizardDlg::ShowPlotOnMeshes()
{
    for (CObjTriMesh* mesh : m_PlotMeshes) {
        mesh->m_DisplayFlags = kValueColours;
        CalcAntagonistDistances(mesh);
        mesh->InvalidateDisplayList();
    }
    m_strLabel.clear();
}

void CCastTelCrownWizardDlg::ClearPlotFlags()
{
    for (CObjTriMesh* mesh : m_PlotMeshes) {
        mesh->m_DisplayFlags = 0;
        mesh->InvalidateDisplayList();
    }
}

float CCastTelCrownWizardDlg::PickPlotValue(int x, int y)
{
    float origin[3], dir[3];
    if (m_PlotMeshes.empty() || !QnlCursorRay(m_pView, x, y, origin, dir))
        return -1;
    const CObjTriMesh* nearest = nullptr;
    int nearestTriangle = -1;
    float best = std::numeric_limits<float>::max();
    for (CObjTriMesh* mesh : m_PlotMeshes) {
        if (!mesh->IsVisible() || mesh->m_Triangles.empty())
            continue;
        if (!mesh->GetMeshGrid()) {
            mesh->CalcBoundingBox();
            mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
        }
        int triangle = -1;
        float hit[3];
        const float d = mesh->GetMeshGrid()->FirstHitOnRay(origin, dir, triangle, hit);
        // A later mesh must be strictly nearer to win.
        if (triangle >= 0 && d < best) {
            best = d;
            nearest = mesh;
            nearestTriangle = triangle;
            QnlCopy3(m_LabelPos, hit);
        }
    }
    return nearest ? CCastOcclusion::TriangleValue(*nearest, nearestTriangle) : -1.0f;
}

void CCastTelCrownWizardDlg::CycleAntagonist()
{
    if (!m_pAntagonist || !m_bOcclusionDisplay)
        return;
    ++m_nAntagonistCycle;
    CCastOcclusion::ShowAntagonistStep(*m_pAntagonist, m_nAntagonistCycle);
    UpdateViews();
}
