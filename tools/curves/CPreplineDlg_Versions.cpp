// The curve-definition dialog's line versions ("<--", "-->"), the offset slider and edit that
// move the line across the surface by up to the offset limit, and the distance view that
// colours the surface inside the line by its distance to the "Antagonist".
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/CQNLViewHost.h"
#include "platform/StrFormat.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

// Marks a distance-mesh corner whose normal ray meets no antagonist. Measured distances share the
// same integer field as thousandths, so this value would read as 9999.999.
constexpr int kNoAntagonist = 9999999;

std::string OffsetText(float offset)
{
    return StrFormat("%.3f", static_cast<double>(offset));
}

} // namespace

// Maps an offset to the slider's 0 to 50 scale, which runs backwards: +limit gives 0, zero gives
// 25, -limit gives 50. With limit 2 and offset 1, 3 * 50 / 4 is 37.5, cut to 37, so the position
// is 13. The limit is the divisor and must be greater than zero.
int CPreplineDlg::SliderPosition(float offset, float limit)
{
    const int position = 50 - static_cast<int>((limit + offset) * 50.0f / (2.0f * limit));
    return std::clamp(position, 0, 50);
}

// ---- Versions ------------------------------------------------------------------------------------

void CPreplineDlg::NewLineVersion()
{
    // Versions after the shown one are dropped before the new one is stored. With five versions
    // and m_nVersion at 2, entries 3 and 4 are deleted and the line goes in at index 3. An
    // m_nVersion of -1 wraps to 0 here, so the whole list is cleared.
    for (size_t k = static_cast<size_t>(m_nVersion) + 1; k < m_Versions.size(); ++k)
        delete m_Versions[k];
    // The minimum keeps resize from growing the vector, which would add null entries.
    m_Versions.resize(std::min(m_Versions.size(), static_cast<size_t>(m_nVersion) + 1));
    m_pLine->CalcBoundingBox();
    // The list takes over the line object itself and the dialog goes on with a copy, so later
    // edits through m_pLine do not reach the stored version.
    m_Versions.push_back(m_pLine);
    m_nVersion = static_cast<int>(m_Versions.size()) - 1;
    auto* copy = new CObjPtCloud;
    copy->m_Points = m_pLine->m_Points;
    copy->SetDisplayMode(CQNLObject::kPolyline);
    copy->CalcBoundingBox();
    m_pLine = copy;
    // The helpers have to follow to the copy; with the old pointer they would go on working on the
    // line now kept in m_Versions.
    m_Correction.m_pCurve = m_pLine;
    m_ControlPoints.SetCurve(m_pLine, true);
    ShowLineHint();
    m_nDrawState = 1;
    m_bCorrecting = false;
    EnableDlgItem(IDC_PL_FREEHAND, true);
    if (m_bColorToolAvailable)
        EnableDlgItem(IDC_PL_COLORED, true);
    const bool points = !m_pLine->m_Points.empty();
    for (int id : {IDC_PL_CORRECT, int{IDOK}, IDC_PL_OFFSET, IDC_PL_SLIDER})
        EnableDlgItem(id, points);
    EnableDlgItem(IDC_PL_BACK, true);
    EnableDlgItem(IDC_PL_FORWARD, false);
    ResetOffset();
    NotifyChanged(m_pLine);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CPreplineDlg::ResetOffset()
{
    m_fOffset = 0;
    SetDlgItemText(IDC_PL_OFFSET, OffsetText(0));
    // 25 is what SliderPosition returns for offset zero.
    SetPos(IDC_PL_SLIDER, 25);
    // The line in its present shape becomes the slider's start curve. ApplyOffset makes the same
    // test for two points before it calls MoveCurve.
    if (m_pLine && m_pLine->m_Points.size() > 1)
        m_Slider.SetCurve(m_pLine, !m_bLineEndsOpen);
}

void CPreplineDlg::OnBack()
{
    if (m_nVersion > 0)
        ShowVersion(m_nVersion - 1);
}

void CPreplineDlg::OnForward()
{
    if (m_nVersion + 1 < static_cast<int>(m_Versions.size()))
        ShowVersion(m_nVersion + 1);
}

// Copies the stored points into the working line, so the line object stays the same and the stored
// version is untouched. Changes made since the last NewLineVersion, such as a slider offset, are
// overwritten. The index must be valid, which OnBack and OnForward check.
void CPreplineDlg::ShowVersion(int version)
{
    m_nVersion = version;
    m_pLine->m_Points = m_Versions[static_cast<size_t>(m_nVersion)]->m_Points;
    m_pLine->CalcBoundingBox();
    m_Correction.m_pCurve = m_pLine;
    m_ControlPoints.SetCurve(m_pLine, true);
    ResetOffset();
    EnableDlgItem(IDC_PL_BACK, m_nVersion > 0);
    EnableDlgItem(IDC_PL_FORWARD, m_nVersion + 1 < static_cast<int>(m_Versions.size()));
    const bool points = !m_pLine->m_Points.empty();
    for (int id : {int{IDOK}, IDC_PL_CORRECT, IDC_PL_OFFSET, IDC_PL_SLIDER})
        EnableDlgItem(id, points);
    NotifyChanged(m_pLine);
    // The coloured mesh was cut along the previous line and has to be cut again.
    if (m_bDistanceView)
        ComputeDistances();
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Offset --------------------------------------------------------------------------------------

void CPreplineDlg::OnSlider(int position)
{
    const float offset =
        std::clamp(CSliderPLFunc::SliderOffset(position, m_fOffsetLimit), -m_fOffsetLimit, m_fOffsetLimit);
    // An unchanged offset ends here, which spares moving the curve and, in the distance view,
    // splitting the mesh again.
    if (offset == m_fOffset)
        return;
    SetDlgItemText(IDC_PL_OFFSET, OffsetText(offset));
    ApplyOffset(offset);
}

void CPreplineDlg::OnEditFocusLost(int id)
{
    if (id != IDC_PL_OFFSET)
        return;
    // A text that is no number reads as out of range, so the user gets the range message.
    double value = 0;
    // The finite test matters for NaN, whose comparison with the limit below would be false and
    // let it through. The replacement value is beyond the limit, for example 5 for a limit of 2.
    if (!GetDlgItemDouble(IDC_PL_OFFSET, value) || !std::isfinite(value))
        value = 2.0 * m_fOffsetLimit + 1.0;
    const float offset = static_cast<float>(value);
    if (std::fabs(offset) > m_fOffsetLimit) {
        RefuseTypedEdit(IDC_PL_OFFSET,
                        StrFormat(QnlLoadString(300).c_str(), static_cast<double>(-m_fOffsetLimit),
                                  static_cast<double>(m_fOffsetLimit)),
                        OffsetText(m_fOffset));
        return;
    }
    if (offset == m_fOffset)
        return;
    SetPos(IDC_PL_SLIDER, SliderPosition(offset, m_fOffsetLimit));
    ApplyOffset(offset);
}

// Takes the total offset, not the change since the last call, and alters the working line without
// adding a version. The slider and edit handlers each update the other control before calling it.
void CPreplineDlg::ApplyOffset(float offset)
{
    m_fOffset = offset;
    if (m_pLine && m_pLine->m_Points.size() > 1) {
        m_Slider.MoveCurve(offset);
        m_pLine->CalcBoundingBox();
    }
    m_ControlPoints.SetCurve(m_pLine, true);
    if (m_bDistanceView)
        ComputeDistances();
    NotifyChanged(m_pLine);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Antagonist distances ------------------------------------------------------------------------

void CPreplineDlg::ComputeDistances()
{
    // Old results go first, so that an early return leaves an empty mesh, for which
    // DistanceUnderCursor reports -1. The grid goes too, since it belongs to the old triangles.
    m_LabelText.clear();
    m_DistanceMesh.m_Points.clear();
    m_DistanceMesh.m_Triangles.clear();
    m_DistanceMesh.DeleteMeshGrid();
    if (!m_pSurface || !m_pAntagonist || !m_pLine || m_pLine->m_Points.size() < 3)
        return;
    CQNLPtCloudFunc cloud;
    CObjPtCloud line;
    cloud.ResampleBySpacing(m_pLine, &line, 0.1f, 0);
    // The split gets an outline with one turning sense in XY, whichever way the line was drawn.
    // Only the resampled copy is reversed, not the working line.
    if (!cloud.HasPositiveAreaXY(&line))
        std::reverse(line.m_Points.begin(), line.m_Points.end());
    line.CalcBoundingBox();
    CObjTriMesh outer;
    CObjPtCloud projected;
    CQNLClipMesh clip;
    if (clip.SplitMesh(m_pSurface, &line, true, &m_DistanceMesh, &outer, &projected, 0, 0,
                       5.0f * m_pSurface->GetAverageEdgeLength()) != 0) {
        // A failed split counts as no mesh, even if it left points behind.
        m_DistanceMesh.m_Points.clear();
        m_DistanceMesh.m_Triangles.clear();
    }
    if (m_DistanceMesh.m_Points.empty())
        return;
    const CQNLMeshGrid* grid = m_pAntagonist->GetMeshGrid();
    if (!grid)
        return;
    float box[6];
    m_pAntagonist->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float z0 = box[4];
    std::vector<CQNLPt>& points = m_DistanceMesh.m_Points;
    const int count = static_cast<int>(points.size());
    // Three unit directions: straight down, and two that lean one part sideways for two parts
    // down.
    static const float kDown[3][3] = {{0, 0, -1}, {0, 0.4472f, -0.8944f}, {0.4472f, 0, -0.8944f}};
    grid->PrepareRaysFor(3 * static_cast<int64_t>(count));
#pragma omp parallel for schedule(static) if (count >= 1000)
    // Each pass writes only its own point, so the passes can be shared among threads.
    for (int i = 0; i < count; ++i) {
        CQNLPt& p = points[static_cast<size_t>(i)];
        p.state = 0;
        float hit[3];
        int triangle = -1;
        // A point counts as covered only if it is not below z0 and all three downward rays hit the
        // antagonist. The first miss ends the test and leads to the distance measurement.
        bool covered = p.z >= z0;
        for (int k = 0; covered && k < 3; ++k) {
            grid->FirstHitOnRay(&p.x, kDown[k], triangle, hit);
            covered = triangle >= 0;
        }
        if (covered) {
            p.state = -1;
        } else {
            const float n[3] = {p.nx, p.ny, p.nz};
            const float d = grid->FirstHitOnRay(&p.x, n, triangle, hit);
            // Stored as truncated thousandths: 0.1239 becomes 123.
            p.state = triangle < 0 ? kNoAntagonist : static_cast<int>(d * 1000.0f);
        }
        // The shift along the normal comes after the rays, so the distances belong to the
        // unshifted surface, while the grid built later for the cursor sees the shifted points.
        p.x += 0.05f * p.nx;
        p.y += 0.05f * p.ny;
        p.z += 0.05f * p.nz;
    }
}

// Returns -1 where there is no value, 0 if a corner of the hit triangle is covered, otherwise the
// mean distance. Corners with 1200, 1800 and 9999999 give 3000 / 2 / 1000 = 1.5.
float CPreplineDlg::DistanceUnderCursor(int x, int y, float* point)
{
    if (m_DistanceMesh.m_Triangles.empty())
        return -1;
    if (!m_DistanceMesh.GetMeshGrid()) {
        m_DistanceMesh.CalcBoundingBox();
        m_DistanceMesh.CalcAvgEdgeLength();
        m_DistanceMesh.BuildMeshGrid(m_DistanceMesh.GetAverageEdgeLength());
    }
    float C[3], D[3];
    if (!CursorRay(x, y, C, D))
        return -1;
    int triangle = -1;
    m_DistanceMesh.GetMeshGrid()->FirstHitOnRay(C, D, triangle, point);
    if (triangle < 0)
        return -1;
    // Only corners with a found antagonist are averaged: a corner without one (9999999) would
    // turn the label into thousands of millimetres.
    const CQNLMeshTri& t = m_DistanceMesh.m_Triangles[static_cast<size_t>(triangle)];
    double sum = 0;
    int found = 0;
    for (int k = 0; k < 3; ++k) {
        const int state = m_DistanceMesh.m_Points[static_cast<size_t>(t.v[k])].state;
        if (state < 0)
            return 0;
        if (state != kNoAntagonist) {
            sum += state;
            ++found;
        }
    }
    if (found == 0)
        return -1;
    return static_cast<float>(sum / found / 1000.0);
}

void CPreplineDlg::ToggleAntagonist()
{
    if (!m_pAntagonist)
        return;
    if (m_bDistanceView) {
        m_bDistanceView = false;
        if (m_pApp)
            m_pApp->m_nOcclusionPlot = 2;
        // Puts the saved look back, so that what CycleAntagonistDisplay changed does not outlast
        // the distance view.
        m_pAntagonist->SetVisible(m_nSavedVisibility);
        m_pAntagonist->m_fTransparency = m_fSavedTransparency;
        m_pAntagonist->SetDisplayMode(m_nSavedDisplayMode);
        if (m_pApp)
            m_pApp->SetStatusText(QnlLoadString(202), 1);
        m_HelpTexts.clear();
        m_LabelText.clear();
    } else {
        m_bDistanceView = true;
        if (m_pApp)
            m_pApp->m_nOcclusionPlot = 3;
        ComputeDistances();
        // Step 0 is the hidden antagonist, in line with SetVisible(0) below, so the next
        // CycleAntagonistDisplay call goes to step 1.
        m_nDisplayCycle = 0;
        m_pAntagonist->SetVisible(0);
        if (m_pApp)
            m_pApp->SetStatusText(QnlLoadString(252), 1);
        m_HelpTexts.clear();
        m_HelpTexts.push_back(QnlLoadString(244));
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CPreplineDlg::CycleAntagonistDisplay()
{
    if (!m_pAntagonist || !m_bDistanceView)
        return;
    ++m_nDisplayCycle;
    // Steps 2 and 3 leave the visibility alone because step 1 has already switched it on. Step 4
    // is the shaded display, and step 5 wraps round to hidden.
    switch (m_nDisplayCycle % 5) {
    case 0: m_pAntagonist->SetVisible(0); break;
    case 1:
        m_pAntagonist->SetVisible(1);
        m_pAntagonist->m_fTransparency = 0.75f;
        m_pAntagonist->SetDisplayMode(CQNLObject::kTransparent);
        break;
    case 2:
        m_pAntagonist->m_fTransparency = 0.5f;
        m_pAntagonist->SetDisplayMode(CQNLObject::kTransparent);
        break;
    case 3:
        m_pAntagonist->m_fTransparency = 0.25f;
        m_pAntagonist->SetDisplayMode(CQNLObject::kTransparent);
        break;
    default:
        m_pAntagonist->SetVisible(1);
        m_pAntagonist->SetDisplayMode(CQNLObject::kGouraud);
        break;
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CPreplineDlg::DrawInScene()
{
    if (m_nDrawState <= 0)
        return;
    if (!m_LabelText.empty() && m_pView)
        m_pView->DrawLabelAt(m_LabelPoint, m_LabelText);
    // Other views may draw the scene too; the help text appears in the dialog's own view only.
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
}
