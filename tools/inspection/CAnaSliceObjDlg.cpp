#include "tools/inspection/CAnaSliceObjDlg.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/document/CQNLDoc.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

namespace {
constexpr int kPolylineDisplayMode = 5;
} // namespace

CAnaSliceObjDlg::CAnaSliceObjDlg() : CInteractionDlg(IDD) {}

bool CAnaSliceObjDlg::OnInitDialog()
{
    int planeSlice = 0;
    m_Slicing.CalcCrossSections(m_Objects, m_Point, m_Normal, m_fSliceDistance, m_fNeighbourhood, m_nCount, planeSlice);
    SetRange(IDC_SLICE_SLIDER, 1, std::max(m_nCount, 1));
    EnableDlgItem(IDC_SLICE_SLIDER, m_nCount > 0);
    ShowSlice(m_nCount > 0 ? planeSlice : -1);
    return CInteractionDlg::OnInitDialog();
}

void CAnaSliceObjDlg::OnSliderMoved(int id, int pos)
{
    if (id == IDC_SLICE_SLIDER)
        ShowSlice(pos - 1);
    else
        CInteractionDlg::OnSliderMoved(id, pos);
}

void CAnaSliceObjDlg::ShowSlice(int index)
{
    m_nCurrent = index >= 0 && index < m_nCount ? index : -1;
    if (m_nCurrent >= 0)
        SetPos(IDC_SLICE_SLIDER, m_nCurrent + 1);
    SetDlgItemText(IDC_SLICE_TEXT, m_nCurrent >= 0 ? StrFormat("Slice %d of %d", m_nCurrent + 1, m_nCount) : "No sections");
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CAnaSliceObjDlg::DrawOverlay()
{
    if (m_nCurrent < 0)
        return;
    glColor3f(1.0f, 1.0f, 0.0f);
    for (const auto& section : m_Slicing.GetSlice(m_nCurrent)) {
        glBegin(section->GetDisplayMode() == kPolylineDisplayMode ? GL_LINE_STRIP : GL_POINTS);
        for (const CQNLPt& p : section->m_Points)
            glVertex3f(p.x, p.y, p.z);
        glEnd();
    }
}

bool CAnaSliceObjDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    if (m_nCurrent < 0)
        return false;
    bool any = false;
    for (const auto& section : m_Slicing.GetSlice(m_nCurrent))
        for (const CQNLPt& p : section->m_Points) {
            xmin = any ? std::min(xmin, p.x) : p.x;
            xmax = any ? std::max(xmax, p.x) : p.x;
            ymin = any ? std::min(ymin, p.y) : p.y;
            ymax = any ? std::max(ymax, p.y) : p.y;
            zmin = any ? std::min(zmin, p.z) : p.z;
            zmax = any ? std::max(zmax, p.z) : p.z;
            any = true;
        }
    return any;
}
