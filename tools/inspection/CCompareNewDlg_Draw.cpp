// The comparison's drawing: the measured objects in the colours of their distances, the picked
// point, the legend of the segmented scale and the pick text.
#include <GL/gl.h>

#include <algorithm>

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "objects/CObjTriMesh.h"
#include "tools/inspection/CCompareNewDlg.h"
#include "tools/inspection/InspectionDrawing.h"

void CCompareNewDlg::BuildColorScale()
{
    // The switch is read from its control here while the ranges and segment count come from the
    // members, so the window must exist when this runs.
    m_Scale.Build(m_fDisplayRange, m_fTolerance, m_nSegments, IsDlgButtonChecked(IDC_SHOW_OUT_OF_RANGE) != 0);
}

QnlRgb CCompareNewDlg::ColorOf(float v) const
{
    // Undefined distances are sorted out first because they belong to no segment. Needs
    // m_pDistances, which DrawOverlay has checked.
    if (m_pDistances->IsUndefined(v))
        return CQNLSegmentScale::kUndefinedGrey;
    return m_Scale.Colours()[m_Scale.SegmentOf(v)];
}

void CCompareNewDlg::DrawOverlay()
{
    if (m_nState == 0 || !m_pDistances)
        return;
    const float pointSize = static_cast<float>(m_pApp ? m_pApp->m_nDefaultPtSize : 1);
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    if (IsDlgButtonChecked(IDC_HIDDEN_LINE))
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // Rebuilt on each draw, so a changed control only needs a view update to show.
    BuildColorScale();
    const bool shaded = IsDlgButtonChecked(IDC_SHADING) != 0;
    for (size_t m = 0; m < m_Objects.size(); ++m) {
        // Lists() runs parallel to m_Objects: list m belongs to object m, and entry i to its point
        // i.
        const std::vector<float>& list = m_pDistances->Lists()[m];
        auto color = [&](int i) { return ColorOf(list[i]); };
        CQNLObject* object = m_Objects[m];
        if (object->GetType() == CQNLObject::kTriMesh)
            QnlDrawColoredMesh(static_cast<CObjTriMesh*>(object), shaded, color);
        else
            QnlDrawColoredPoints(object, pointSize + static_cast<float>(m_nResolution),
                                 static_cast<int>(list.size()), color);
    }
    if (m_nState == 1) {
        if (m_bPicked)
            QnlDrawPickMarker(m_Picked, pointSize + static_cast<float>(std::max(4, m_nResolution)));
        DrawColorLegend();
    }
    glPopAttrib();
    if (m_nState == 1)
        DrawHintBanner(m_PickText);
}

void CCompareNewDlg::DrawColorLegend()
{
    const CQNLLegendFrame legend(*this);
    const int S = m_Scale.Segments();
    // The bar runs from 9.5 down to 0.5, largest distances on top. With 11 segments a is about
    // 0.818, so segment 0 spans 9.475 to 8.707, the 0.025 on each side leaving a gap.
    const float a = 9.0f / static_cast<float>(S);
    const bool outOfRange = IsDlgButtonChecked(IDC_SHOW_OUT_OF_RANGE) != 0;
    for (int i = 0; i < S; ++i) {
        // The end segments stay blank without moving the others.
        if (!outOfRange && (i == 0 || i == S - 1))
            continue;
        const QnlRgb& c = m_Scale.Colours()[i];
        legend.Box(9.5f - static_cast<float>(i) * a - 0.025f, c, 9.5f - static_cast<float>(i + 1) * a + 0.025f, c);
    }
    // S segments have S - 1 boundaries; number i lies between segments i and i + 1.
    for (int i = 0; i + 1 < S; ++i)
        legend.Label(m_Scale.Boundaries()[i], 9.5f - static_cast<float>(i + 1) * a - 0.05f);
}
