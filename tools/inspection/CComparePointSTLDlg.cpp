/*
 * Measures the points of the measured objects against the nominal ones once, in OnInitDialog, and
 * draws them over the view in the colours of their distances. The controls afterwards change only
 * members such as the colour range, tolerance and point size and ask for a redraw; DrawOverlay
 * recolours from the stored distances. A tolerance of 0 gives a graded scale limited by
 * m_fColorRange, any other value a red, green and blue verdict. SetOptions has to be called before
 * the dialog opens, because OnInitDialog reads its values. m_nActive lets drawing and extents
 * through from the end of OnInitDialog until PostNcDestroy.
 */
#include "tools/inspection/CComparePointSTLDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/model/CQNLObject.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/inspection/InspectionDrawing.h"

namespace {
// The controls ShowAdvanced enables and disables with the fold. A new control in the folded part
// has to be added here, or it stays reachable by keyboard while folded away.
constexpr int kAdvancedIds[] = {1313, 1314, 1315, 1316, 1317, 1318, 1310, 1311, 1312, 1375};
} // namespace

CComparePointSTLDlg::CComparePointSTLDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
}

// Only stores the values. The dialog's controls and the distance calculation take them over in
// OnInitDialog, so a later call would leave the controls showing the old ones.
void CComparePointSTLDlg::SetOptions(int hideNominal, float maxDistance, int resolution, unsigned char drawNominal)
{
    m_nHideNominal = hideNominal;
    m_fMaxDistance = maxDistance;
    m_nResolution = resolution;
    m_bDrawNominal = drawNominal;
}

void CComparePointSTLDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

bool CComparePointSTLDlg::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    QnlStartDisplayTool(*this);
    // The layout is recorded before ShowAdvanced first applies the fold further down.
    m_Fold.Record(*this, IDC_ADVANCED);
    // The range slider counts in percent of m_fDisplayRange, the resolution slider in the value
    // itself.
    SetRange(IDC_RANGE_SLIDER, 0, 100);
    SetRange(IDC_RESOLUTION_SLIDER, 1, 10);

    m_pDistances = std::make_unique<CQNLNominalDistances>(m_fMaxDistance);
    // The scan evaluation measures up to the border of the reference model.
    m_pDistances->m_bIgnoreBorderFeet = false;
    m_pDistances->Calculate(m_Nominal, m_Objects);
    const CQNLDistanceStats& stats = m_pDistances->Stats();
    // The largest distance in either direction: values from -0.8 to 0.5 give 0.8. The colour range
    // starts equal to it, so at first no distance lies outside the scale.
    m_fDisplayRange = std::max(std::fabs(stats.maximum), std::fabs(stats.minimum));
    m_fColorRange = m_fDisplayRange;
    SetDlgItemText(IDC_DISPLAY_RANGE, StrFormat("%.4f", m_fDisplayRange));
    SetDlgItemText(IDC_RANGE, StrFormat("%.4f", m_fColorRange));
    SetRangeSlider();
    m_nHiddenLine = 1;
    CheckDlgButton(IDC_HIDDEN_LINE, 1);
    CheckDlgButton(IDC_HIDE_NOMINAL, m_nHideNominal == 1);
    if (m_nHideNominal == 1)
        for (CQNLObject* o : m_Nominal)
            o->SetVisible(0);
    // Shading only applies to meshes, so it starts off when just points were measured. The number
    // of meshes is known only after Calculate.
    m_nShading = m_pDistances->MeasuredMeshes() > 0 ? 1 : 0;
    CheckDlgButton(IDC_SHADING, m_nShading);
    SetDlgItemInt(IDC_RESOLUTION, m_nResolution);
    SetPos(IDC_RESOLUTION_SLIDER, m_nResolution);
    // DrawOverlay draws these objects itself; left visible, they would be drawn a second time in
    // their own colours.
    for (CQNLObject* o : m_Objects)
        o->SetVisible(0);
    m_fTolerance = 0.0f;
    SetDlgItemText(IDC_TOLERANCE, "0.0000");
    // Needs the finished distances, since it asks them whether shading can be offered.
    ShowAdvanced(false);
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    // Set last, so DrawOverlay starts only once distances, ranges and switches are in place.
    m_nActive = 1;
    UpdateViews();
    return true;
}

// Converts the colour range into a slider position, cut off to a whole percent: 0.75 of a display
// range of 2.0 is 37.5 and gives 37. A display range of 0 puts the slider at 100 and avoids the
// division.
void CComparePointSTLDlg::SetRangeSlider()
{
    const float pos = m_fDisplayRange > 0.0f ? m_fColorRange * 100.0f / m_fDisplayRange : 100.0f;
    SetPos(IDC_RANGE_SLIDER, std::clamp(static_cast<int>(pos), 0, 100));
}

void CComparePointSTLDlg::ShowAdvanced(bool expanded)
{
    m_Fold.Apply(*this, IDC_MORE, expanded);
    for (int id : kAdvancedIds)
        EnableDlgItem(id, expanded);
    // Comes after the loop so that this stricter condition decides: without a measured mesh
    // shading stays disabled even when unfolded.
    EnableDlgItem(IDC_SHADING, expanded && m_pDistances && m_pDistances->MeasuredMeshes() > 0);
}

// Cases that change the drawing break and reach the redraw at the end; the report and the fold
// return without one.
void CComparePointSTLDlg::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_REPORT: OnReport(); return;
    case IDC_MORE: ShowAdvanced(!m_Fold.IsExpanded()); return;
    case IDC_HIDDEN_LINE: m_nHiddenLine = IsDlgButtonChecked(id); break;
    case IDC_SHADING: m_nShading = IsDlgButtonChecked(id); break;
    case IDC_HIDE_NOMINAL:
        m_nHideNominal = IsDlgButtonChecked(id);
        for (CQNLObject* o : m_Nominal)
            o->SetVisible(m_nHideNominal ? 0 : 1);
        break;
    default: CInteractionDlg::OnButtonClicked(id); return;
    }
    UpdateViews();
}

void CComparePointSTLDlg::OnSliderMoved(int id, int pos)
{
    if (id == IDC_RESOLUTION_SLIDER && pos != m_nResolution) {
        m_nResolution = pos;
        SetDlgItemInt(IDC_RESOLUTION, pos);
        UpdateViews();
    } else if (id == IDC_RANGE_SLIDER) {
        // The reverse of SetRangeSlider: position 25 of a display range of 2.0 gives 0.5. The
        // clamp keeps rounding from pushing the result past the display range, which is the limit
        // for the edit field.
        const float range = std::clamp(m_fDisplayRange * static_cast<float>(pos) / 100.0f, 0.0f, m_fDisplayRange);
        if (range != m_fColorRange) {
            m_fColorRange = range;
            SetDlgItemText(IDC_RANGE, StrFormat("%.4f", range));
            UpdateViews();
        }
    }
    CInteractionDlg::OnSliderMoved(id, pos);
}

// The upper limits move with m_fMaxDistance and m_fDisplayRange, so field and message are made up
// afresh on each call. They have to agree with the limits OnEditFocusLost checks.
const CQNLNumberField* CComparePointSTLDlg::NumberField(int id) const
{
    const CQNLNumberField* declared = CInteractionDlg::NumberField(id);
    if (id == IDC_DISPLAY_RANGE)
        return m_DisplayRangeField.Now(declared, 0.0, m_fMaxDistance,
                                       StrFormat("Please enter a number between 0 and %.4f", m_fMaxDistance));
    if (id == IDC_RANGE)
        return m_ColorRangeField.Now(declared, 0.0, m_fDisplayRange,
                                     StrFormat("Please enter a number between 0 and %.4f", m_fDisplayRange));
    return declared;
}

// Takes over a typed value once its field is left. A refused entry hands RefuseTypedEdit the last
// accepted value as text; an unchanged one causes no redraw.
void CComparePointSTLDlg::OnEditFocusLost(int id)
{
    float v = 0.0f;
    switch (id) {
    case IDC_RESOLUTION: {
        bool ok = false;
        const int r = GetDlgItemInt(IDC_RESOLUTION, &ok);
        if (!ok || r < 1 || r > 10) {
            RefuseTypedEdit(IDC_RESOLUTION, "Please enter a number between 1 and 10", std::to_string(m_nResolution));
        } else if (r != m_nResolution) {
            m_nResolution = r;
            SetPos(IDC_RESOLUTION_SLIDER, r);
            UpdateViews();
        }
        return;
    }
    case IDC_RANGE:
        if (!GetDlgItemFloat(IDC_RANGE, v) || v < 0.0f || v > m_fDisplayRange) {
            RefuseTypedEdit(IDC_RANGE, StrFormat("Please enter a number between 0 and %.4f", m_fDisplayRange),
                            StrFormat("%.4f", m_fColorRange));
        } else if (v != m_fColorRange) {
            m_fColorRange = v;
            SetRangeSlider();
            UpdateViews();
        }
        return;
    case IDC_DISPLAY_RANGE:
        if (!GetDlgItemFloat(IDC_DISPLAY_RANGE, v) || v < 0.0f || v > m_fMaxDistance) {
            RefuseTypedEdit(IDC_DISPLAY_RANGE, StrFormat("Please enter a number between 0 and %.4f", m_fMaxDistance),
                            StrFormat("%.4f", m_fDisplayRange));
        } else if (v != m_fDisplayRange) {
            m_fDisplayRange = v;
            // The colour range may not exceed the display range. With a colour range of 0.6,
            // lowering the display range to 0.5 pulls it down to 0.5; raising it to 1.0 leaves 0.6
            // and only moves the slider.
            m_fColorRange = std::min(m_fColorRange, v);
            SetDlgItemText(IDC_RANGE, StrFormat("%.4f", m_fColorRange));
            SetRangeSlider();
            UpdateViews();
        }
        return;
    case IDC_TOLERANCE:
        // There is no upper limit. Entering 0 returns to the graded scale.
        if (!GetDlgItemFloat(IDC_TOLERANCE, v) || v < 0.0f) {
            RefuseTypedEdit(IDC_TOLERANCE, "Please enter a number >= 0", StrFormat("%.4f", m_fTolerance));
        } else if (v != m_fTolerance) {
            m_fTolerance = v;
            UpdateViews();
        }
        return;
    default:
        return;
    }
}

void CComparePointSTLDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    if (m_pDistances && QnlDistancePickText(*m_pDistances, m_Objects, object, index, m_PickText))
        m_Picked[0] = hit[0], m_Picked[1] = hit[1], m_Picked[2] = hit[2];
    m_bPicked = true;
}

// The measured objects are hidden in the document while the dialog is open, so their extents are
// supplied from here. When inactive it returns false and leaves the six values untouched.
bool CComparePointSTLDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    return m_nActive && QnlObjectsExtents(m_Objects, xmin, xmax, ymin, ymax, zmin, zmax);
}

// The share is taken of all points, undefined ones included: 150 of 200 give 75. A distance
// exactly at the tolerance does not count as within, and a tolerance of 0 gives 0 without
// counting.
float CComparePointSTLDlg::PercentWithinTolerance() const
{
    if (m_fTolerance == 0.0f || !m_pDistances)
        return 0.0f;
    int within = 0, all = 0;
    for (const std::vector<float>& list : m_pDistances->Lists())
        for (float v : list) {
            ++all;
            within += std::fabs(v) < m_fTolerance ? 1 : 0;
        }
    return all > 0 ? static_cast<float>(within) * 100.0f / static_cast<float>(all) : 0.0f;
}

void CComparePointSTLDlg::OnReport()
{
    if (!m_pMonitor->GetOutputWindow())
        m_pMonitor->ShowOutputWindow();
    const CQNLDistanceStats stats = m_pDistances ? m_pDistances->Stats() : CQNLDistanceStats();
    m_pMonitor->Log("********** INSPECTION REPORT ***********\n");
    m_pMonitor->LogFormat("Maximum positive distance: %.5f\n", stats.maximum);
    m_pMonitor->LogFormat("Maximum negative distance: %.5f\n", stats.minimum);
    m_pMonitor->LogFormat("Average distance (%d values): %.5f\n", stats.count, stats.Average());
    m_pMonitor->LogFormat("RMS error (%d values): %.5f\n", stats.count, stats.Rms());
    m_pMonitor->LogFormat("%.2f percent of points within %.5f mm\n", PercentWithinTolerance(), m_fTolerance);
    m_pMonitor->Log("********** END REPORT ***********\n");
}

QnlRgb CComparePointSTLDlg::PlotColor(float v) const
{
    if (m_pDistances && m_pDistances->IsUndefined(v))
        return CQNLSegmentScale::kUndefinedGrey;
    if (m_fTolerance != 0.0f) {
        if (v > m_fTolerance)
            return {1, 0, 0};
        if (v < -m_fTolerance)
            return {0, 0, 1};
        return {0, 1, 0};
    }
    if (v > m_fColorRange)
        return {0.45f, 0, 0};
    if (v < -m_fColorRange)
        return {0, 0, 0.45f};
    return QnlSignedScaleColor(v, m_fNegativeEnd, m_fPositiveEnd);
}

void CComparePointSTLDlg::DrawOverlay()
{
    if (!m_nActive || !m_pDistances)
        return;
    const float pointSize = static_cast<float>(m_pApp ? m_pApp->m_nDefaultPtSize : 1);
    // The lighting bit is saved as well because the nominal objects change the material below.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
    if (m_bDrawNominal == 1)
        for (CQNLObject* o : m_Nominal)
            if (o->IsVisible()) {
                // The colour is packed with red in the lowest byte: 0xFF8000 gives red 0, green
                // 128 and blue 255. It is set both as current colour and as material, for drawing
                // without and with lighting.
                const int c = o->GetColor();
                const float rgba[4] = {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, 1};
                glColor3fv(rgba);
                glMaterialfv(GL_FRONT, GL_DIFFUSE, rgba);
                o->Draw(CQNLObject::kDrawFull, 0);
            }
    if (m_nHiddenLine)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    const CQNLDistanceStats& stats = m_pDistances->Stats();
    // The scale ends at distances that occur: with a colour range of 0.8 and values from -0.3 to
    // 0.5 it runs from -0.3 to 0.5. PlotColor and DrawLegend both read these ends, so they are set
    // before either runs.
    m_fPositiveEnd = std::min(m_fColorRange, stats.maximum);
    m_fNegativeEnd = std::max(-m_fColorRange, stats.minimum);
    for (size_t m = 0; m < m_Objects.size(); ++m) {
        // List m belongs to object m and entry i to its point i, so m_Objects must keep its order
        // after Calculate.
        const std::vector<float>& list = m_pDistances->Lists()[m];
        auto color = [&](int i) { return PlotColor(list[i]); };
        if (m_Objects[m]->GetType() == CQNLObject::kTriMesh)
            QnlDrawColoredMesh(static_cast<CObjTriMesh*>(m_Objects[m]), m_nShading != 0, color);
        else
            QnlDrawColoredPoints(m_Objects[m], pointSize + static_cast<float>(m_nResolution),
                                 static_cast<int>(list.size()), color);
    }
    if (m_bPicked)
        QnlDrawPickMarker(m_Picked, pointSize + static_cast<float>(std::max(4, m_nResolution)));
    DrawLegend();
    // State is restored before the banner, which is then drawn without the depth setting chosen
    // above.
    glPopAttrib();
    DrawHintBanner(m_PickText);
}

void CComparePointSTLDlg::DrawLegend()
{
    const CQNLLegendFrame legend(*this);
    const QnlRgb red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    const CQNLDistanceStats& stats = m_pDistances->Stats();
    if (m_fTolerance != 0.0f) {
        // The three boxes have fixed heights, whatever the tolerance. Labels sit 0.05 below the
        // edge they name.
        legend.Box(9, red, 7, red);
        legend.Box(7, green, 3, green);
        legend.Box(3, blue, 1, blue);
        legend.Label(0.0f, 4.95f);
        legend.Label(m_fTolerance, 6.95f);
        legend.Label(-m_fTolerance, 2.95f);
        // The outer labels never fall inside the tolerance: a maximum of 0.05 with a tolerance of
        // 0.1 is labelled 0.1.
        legend.Label(std::max(stats.maximum, m_fTolerance), 8.95f);
        legend.Label(std::min(stats.minimum, -m_fTolerance), 0.95f);
        return;
    }
    legend.SignedBar();
    const float P = m_fPositiveEnd, N = m_fNegativeEnd;
    // Both halves are divided into quarters of their own end. N = -0.4 and P = 0.8 give -0.4,
    // -0.3, -0.2, -0.1, 0, 0.2, 0.4, 0.6 and 0.8, so equal steps on the bar can mean different
    // distances above and below 0.
    const float labels[9] = {N, 0.75f * N, 0.5f * N, 0.25f * N, 0.0f, 0.25f * P, 0.5f * P, 0.75f * P, P};
    for (int k = 0; k < 9; ++k)
        legend.Label(labels[k], 0.95f + static_cast<float>(k));
    // The dark boxes use the colours PlotColor gives to distances beyond the range and appear only
    // when there are some; the label shows the actual extreme.
    if (stats.maximum > m_fColorRange) {
        legend.Box(9.5f, {0.45f, 0, 0}, 9.25f, {0.45f, 0, 0});
        legend.Label(stats.maximum, 9.45f);
    }
    if (stats.minimum < -m_fColorRange) {
        legend.Box(0.75f, {0, 0, 0.45f}, 0.5f, {0, 0, 0.45f});
        legend.Label(stats.minimum, 0.45f);
    }
}

void CComparePointSTLDlg::PostNcDestroy()
{
    // Cleared first, so that the redraw below no longer draws the overlay or needs the distances
    // freed before it.
    m_nActive = 0;
    for (CQNLObject* o : m_Objects)
        o->SetVisible(1);
    // The nominal objects are shown again only if the switch still has them hidden.
    if (m_nHideNominal == 1)
        for (CQNLObject* o : m_Nominal)
            o->SetVisible(1);
    m_pDistances.reset();
    UpdateViews();
    CInteractionDlg::PostNcDestroy();
}
