/*
 * Previews a signed displacement on the selected mesh and, at closing, either turns it into a new
 * object or takes it back. OnInitDialog keeps a copy of points and triangles; slider and text
 * field both lead through SetPressure to ApplyPressure, which works from that copy. OnOK only sets
 * a flag and destroys the window, so the decision falls in PostNcDestroy for every way of closing.
 * The copy must stay unchanged while the tool is open, since preview and restoring both depend on
 * it.
 */
#include "tools/editing/CGingivaPressureDlg.h"

#include <algorithm>
#include <cmath>

#include "app/document/CQNLDoc.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "resources/IntraoralIds.h"

namespace {

int SliderPosition(float pressure)
{
    // Inverse of the slider formula: 0.25 gives 0.25 * 200 + 100 = 150, and -0.5 gives 0.
    return std::clamp(static_cast<int>(std::lround(pressure * 200.0f + 100.0f)), 0, 200);
}

} // namespace

CGingivaPressureDlg::CGingivaPressureDlg() : CInteractionDlg(IDD_GINGIVA_PRESSURE)
{
    m_nInteractionKind = -1;
}

bool CGingivaPressureDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    SetRange(IDC_GP_SLIDER, 0, 200);
    SetPos(IDC_GP_SLIDER, 100);
    m_fPressure = 0.0f;
    SetDlgItemText(IDC_GP_PRESSURE, "0.000");
    m_pMesh = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
    if (!m_pMesh)
        return true;
    m_pMesh->UpdateEdges();
    m_StartPoints = m_pMesh->m_Points;
    m_StartTriangles = m_pMesh->m_Triangles;
    return true;
}

void CGingivaPressureDlg::ApplyPressure(float pressure)
{
    // Start points and mesh points are paired by index, so a mesh whose point count has changed is
    // left alone.
    if (!m_pMesh || m_pMesh->m_Points.size() != m_StartPoints.size())
        return;
    for (size_t i = 0; i < m_StartPoints.size(); ++i) {
        const CQNLPt& q = m_StartPoints[i];
        // At pressure 0.5, vertex 29 has weight index 9 and moves 0.5, while vertex 3 moves 259 *
        // 0.5 / 1000 = 0.1295. Position and normal come from the start copy, so repeated changes
        // do not add up.
        const float f = static_cast<float>(kWeights[i % 20]) * pressure / 1000.0f;
        CQNLPt& p = m_pMesh->m_Points[i];
        p.x = q.x + q.nx * f;
        p.y = q.y + q.ny * f;
        p.z = q.z + q.nz * f;
    }
    m_pMesh->DropDerivedData();
    m_pMesh->CalcBoundingBox();
    m_pMesh->CalcNormals();
}

void CGingivaPressureDlg::SetPressure(float pressure)
{
    m_fPressure = pressure;
    ApplyPressure(pressure);
    m_bModified = true;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CGingivaPressureDlg::OnSliderMoved(int id, int pos)
{
    if (id != IDC_GP_SLIDER)
        return;
    const float pressure = std::clamp((pos - 100) * 0.005f, -kMaxPressure, kMaxPressure);
    // Without a change of value the mesh is not recomputed and m_bModified stays as it is.
    if (pressure == m_fPressure)
        return;
    SetDlgItemText(IDC_GP_PRESSURE, StrFormat("%.3f", pressure));
    SetPressure(pressure);
}

void CGingivaPressureDlg::OnEditFocusLost(int id)
{
    if (id != IDC_GP_PRESSURE)
        return;
    float typed = 0.0f;
    if (!GetDlgItemFloat(IDC_GP_PRESSURE, typed)) {
        // Text without a number: the field shows the pressure again.
        SetDlgItemText(IDC_GP_PRESSURE, StrFormat("%.3f", m_fPressure));
        return;
    }
    if (std::fabs(typed) > kMaxPressure) {
        RefuseTypedEdit(IDC_GP_PRESSURE, StrFormat("Please enter a number between %.3f and %.3f", -kMaxPressure, kMaxPressure),
                        StrFormat("%.3f", m_fPressure));
        return;
    }
    if (typed == m_fPressure)
        return;
    // The slider moves in steps of 0.005, but the typed value itself is applied: 0.123 puts the
    // slider at 125 and the mesh still gets 0.123.
    SetPos(IDC_GP_SLIDER, SliderPosition(typed));
    SetPressure(typed);
}

void CGingivaPressureDlg::OnOK()
{
    m_bAccepted = true;
    DestroyWindow();
}

void CGingivaPressureDlg::RestoreMesh()
{
    // The points carry their normals, so this assignment brings back both and no CalcNormals is
    // needed.
    m_pMesh->m_Points = m_StartPoints;
    m_pMesh->m_Triangles = m_StartTriangles;
    m_pMesh->DropDerivedData();
    m_pMesh->CalcBoundingBox();
}

void CGingivaPressureDlg::PostNcDestroy()
{
    if (m_pMesh && m_pMesh->m_Points.size() == m_StartPoints.size()) {
        if (m_bAccepted && m_bModified && m_pDoc) {
            // The copy has to be taken while the mesh still shows the pressure; RestoreMesh then
            // resets the source before it is handed to the undo step.
            auto* adjusted = new CObjTriMesh;
            *adjusted = *m_pMesh;
            adjusted->CalcBoundingBox();
            RestoreMesh();
            m_pDoc->m_Undo.Begin("Adjust Gingiva Pressure");
            m_pDoc->AddObject(m_pMesh, adjusted, 0);
            adjusted->SetGroupName("Adjusted");
            adjusted->SetDisplayMode(m_pMesh->GetDisplayMode());
        } else {
            RestoreMesh();
        }
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
    }
    CInteractionDlg::PostNcDestroy();
}
