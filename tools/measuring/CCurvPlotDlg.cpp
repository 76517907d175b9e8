/*
 * Colours the points of a cloud by curvature in two steps, driven by m_nState: 0 draws nothing, 1
 * splits the points at the threshold, 2 colours the band between minimum and maximum. OnCalculate
 * leads to state 1 and OnPlot to state 2; a changed threshold falls back from 2 to 1. Sliders and
 * edits end in the same three stored percentiles, and a changed value asks the views to redraw.
 * DrawOverlay then works out the colours afresh through PointColor.
 */
#include "tools/measuring/CCurvPlotDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "app/document/CQNLDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/view/ToolDialogPlacement.h"
#include "objects/CObjPointCloud.h"
#include "platform/StrFormat.h"

namespace {

const std::initializer_list<int> kPreSegmentation = {CCurvPlotDlg::IDC_THRESHOLD_SLIDER, CCurvPlotDlg::IDC_THRESHOLD,
                                                     CCurvPlotDlg::IDC_THRESHOLD_LABEL, CCurvPlotDlg::IDC_PRE_GROUP};
const std::initializer_list<int> kFineSegmentation = {
    CCurvPlotDlg::IDC_MINIMUM_SLIDER, CCurvPlotDlg::IDC_MAXIMUM_SLIDER, CCurvPlotDlg::IDC_MINIMUM,
    CCurvPlotDlg::IDC_MAXIMUM,        CCurvPlotDlg::IDC_MINIMUM_LABEL,  CCurvPlotDlg::IDC_MAXIMUM_LABEL,
    CCurvPlotDlg::IDC_FINE_GROUP};

// The int in the edit, or false when its text does not start with one.
bool ReadInt(const std::string& text, int& value)
{
    return std::sscanf(text.c_str(), "%d", &value) == 1;
}

} // namespace

CCurvPlotDlg::CCurvPlotDlg(CObjPointCloud* cloud) : CInteractionDlg(IDD)
{
    // Without a cloud the id stays -1 and the average distance 0.
    if (cloud) {
        m_nCloudId = cloud->GetId();
        m_fAvgDistance = m_Plot.LoadCloud(cloud);
    }
    OnClicked(IDC_CALCULATE, [this] { OnCalculate(); });
    OnClicked(IDC_PLOT, [this] { OnPlot(); });
    OnSlider(IDC_THRESHOLD_SLIDER, [this](int pos) { SetThreshold(pos); });
    OnSlider(IDC_MINIMUM_SLIDER, [this](int pos) {
        if (pos == m_nMinimum)
            return;
        // The minimum never passes the maximum slider.
        const int value = std::min(pos, GetPos(IDC_MAXIMUM_SLIDER));
        // Puts a slider dragged too far back at the limit: with the maximum at 60, a drag of the
        // minimum to 75 ends at 60 in slider, edit and member.
        SetPos(IDC_MINIMUM_SLIDER, value);
        SetDlgItemInt(IDC_MINIMUM, value);
        m_nMinimum = value;
        ShowBarLabels();
        UpdateViews();
    });
    OnSlider(IDC_MAXIMUM_SLIDER, [this](int pos) {
        if (pos == m_nMaximum)
            return;
        const int value = std::max(pos, GetPos(IDC_MINIMUM_SLIDER));
        SetPos(IDC_MAXIMUM_SLIDER, value);
        SetDlgItemInt(IDC_MAXIMUM, value);
        m_nMaximum = value;
        ShowBarLabels();
        UpdateViews();
    });
}

void CCurvPlotDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCurvPlotDlg::EnableFine(bool enable)
{
    for (int id : kFineSegmentation)
        EnableDlgItem(id, enable);
}

bool CCurvPlotDlg::OnInitDialog()
{
    // The plain initialisation: the view's interaction state and the status bar stay.
    CQNLDialog::OnInitDialog();
    QnlPlaceAtMainWindowRightEdge(*this);
    SetDlgItemText(IDC_PLANE_RADIUS, "3.5");
    for (int id : {IDC_THRESHOLD_SLIDER, IDC_MINIMUM_SLIDER, IDC_MAXIMUM_SLIDER}) {
        SetRange(id, 0, 100);
        SetPos(id, 0);
    }
    // The controls open up in order: OnCalculate enables the threshold group and the plot button,
    // OnPlot the fine controls.
    for (int id : kPreSegmentation)
        EnableDlgItem(id, false);
    EnableFine(false);
    EnableDlgItem(IDC_PLOT, false);
    return true;
}

void CCurvPlotDlg::PostNcDestroy()
{
    // Cleared before the redraw below so that DrawOverlay draws nothing for a tool about to be
    // deleted.
    m_nState = 0;
    if (CMainFrame* frame = QnlMainFrame())
        frame->SetViewsExcludedLabel(-1);
    UpdateViews();
    // Not the base's, which sets the status bar: that is left as it is.
    delete this;
}

void CCurvPlotDlg::OnCalculate()
{
    // A radius that does not read as a number stays at the opening value.
    float factor = 3.5f;
    std::sscanf(GetDlgItemText(IDC_PLANE_RADIUS).c_str(), "%f", &factor);
    // The typed factor is a multiple of the average point distance: 3.5 at a distance of 0.2 gives
    // a radius of 0.7.
    m_Plot.Calculate(factor * m_fAvgDistance);
    m_nThreshold = 0;
    SetDlgItemInt(IDC_THRESHOLD, 0);
    SetPos(IDC_THRESHOLD_SLIDER, 0);
    for (int id : kPreSegmentation)
        EnableDlgItem(id, true);
    EnableDlgItem(IDC_PLOT, true);
    // A new calculation also ends an earlier fine segmentation; OnPlot has to run again.
    EnableFine(false);
    if (CMainFrame* frame = QnlMainFrame())
        frame->SetViewsExcludedLabel(m_nCloudId);
    m_nState = 1;
    UpdateViews();
}

void CCurvPlotDlg::OnPlot()
{
    m_Plot.FilterHistogram(m_nThreshold);
    // The limits are reset before ShowBarLabels, which computes its five values from them.
    m_nMinimum = 0;
    m_nMaximum = 100;
    SetDlgItemInt(IDC_MINIMUM, 0);
    SetDlgItemInt(IDC_MAXIMUM, 100);
    SetPos(IDC_MINIMUM_SLIDER, 0);
    SetPos(IDC_MAXIMUM_SLIDER, 100);
    EnableFine(true);
    m_nState = 2;
    ShowBarLabels();
    UpdateViews();
}

void CCurvPlotDlg::SetThreshold(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_nThreshold)
        return;
    m_nThreshold = value;
    SetDlgItemInt(IDC_THRESHOLD, value);
    SetPos(IDC_THRESHOLD_SLIDER, value);
    // The fine segmentation belongs to the old threshold: it must be plotted again.
    if (m_nState == 2) {
        m_nState = 1;
        EnableFine(false);
    }
    UpdateViews();
}

void CCurvPlotDlg::SetMinimum(int value)
{
    int maximum = 100;
    ReadInt(GetDlgItemText(IDC_MAXIMUM), maximum);
    // The inner max keeps the upper bound from falling below 0, as std::clamp needs its bounds in
    // order. With 40 in the maximum edit, 55 becomes 40; an edit without a number counts as 100.
    value = std::clamp(value, 0, std::max(0, maximum));
    if (value == m_nMinimum)
        return;
    m_nMinimum = value;
    SetPos(IDC_MINIMUM_SLIDER, value);
    ShowBarLabels();
    UpdateViews();
}

void CCurvPlotDlg::SetMaximum(int value)
{
    int minimum = 0;
    ReadInt(GetDlgItemText(IDC_MINIMUM), minimum);
    // The mirror case: a minimum edit above 100 is cut to 100 so that the bounds stay in order.
    value = std::clamp(value, std::min(100, minimum), 100);
    if (value == m_nMaximum)
        return;
    m_nMaximum = value;
    SetPos(IDC_MAXIMUM_SLIDER, value);
    ShowBarLabels();
    UpdateViews();
}

void CCurvPlotDlg::OnEditFocusLost(int id)
{
    int* stored = id == IDC_THRESHOLD ? &m_nThreshold
        : id == IDC_MINIMUM          ? &m_nMinimum
        : id == IDC_MAXIMUM          ? &m_nMaximum
                                     : nullptr;
    if (!stored)
        return;
    // The minimum never passes the maximum nor the maximum the minimum; outside its range the
    // nearest end is taken (the field and the status bar show it); text that is no number is
    // refused and the stored value stays.
    const int lo = id == IDC_MAXIMUM ? std::min(100, m_nMinimum) : 0;
    const int hi = id == IDC_MINIMUM ? std::max(0, m_nMaximum) : 100;
    double taken = *stored;
    if (!TakeFieldInRange(id, lo, hi, true, "%d", *stored, true, taken))
        return;
    const int value = static_cast<int>(taken);
    if (id == IDC_THRESHOLD)
        SetThreshold(value);
    else if (id == IDC_MINIMUM)
        SetMinimum(value);
    else
        SetMaximum(value);
    // SetMinimum and SetMaximum move the slider but do not write the edit, so the stored value is
    // written here, after any clamping.
    SetDlgItemInt(id, *stored);
}

void CCurvPlotDlg::Band(float& b, float& c) const
{
    b = m_Plot.SmoothedHistogramValue(m_nMinimum);
    c = m_Plot.SmoothedHistogramValue(m_nMaximum);
}

void CCurvPlotDlg::ShowBarLabels()
{
    float b, c;
    Band(b, c);
    // Evenly spaced from b to c: 0.2 and 0.6 give 0.200, 0.300, 0.400, 0.500 and 0.600.
    const float values[5] = {b, b + 0.25f * (c - b), b + 0.5f * (c - b), b + 0.75f * (c - b), c};
    for (int k = 0; k < 5; ++k)
        SetDlgItemText(kBarLabels[k], StrFormat("%.3f", static_cast<double>(values[k])));
}

bool CCurvPlotDlg::PointColor(float k, float rgb[3]) const
{
    if (m_nState == 1) {
        // A curvature equal to the threshold counts as above, and so does a NaN, for which the
        // comparison is false.
        const bool above = !(k < m_Plot.HistogramValue(m_nThreshold));
        rgb[0] = above ? 1.0f : 0.5f;
        rgb[1] = rgb[2] = above ? 0.0f : 0.5f;
        return true;
    }
    if (m_nState != 2)
        return false;
    float b, c;
    Band(b, c);
    if (k < b || k > c)
        return false;
    const float h = (c - b) / 2.0f;
    rgb[2] = 0.0f;
    // Tested first because both branches below divide by h.
    if (h <= 0.0f) {
        // A band of one curvature: its points in the middle colour.
        rgb[0] = rgb[1] = 1.0f;
    } else if (k < b + h) {
        // Red rises up to the middle, then green falls. With b = 0.2 and c = 0.6, h is 0.2: k =
        // 0.3 gives red 0.5 and green 1, k = 0.5 gives red 1 and green 0.5.
        rgb[0] = (k - b) / h;
        rgb[1] = 1.0f;
    } else {
        rgb[0] = 1.0f;
        rgb[1] = 1.0f - (k - (b + h)) / h;
    }
    return true;
}

void CCurvPlotDlg::DrawOverlay()
{
    if (m_nState == 0)
        return;
    glBegin(GL_POINTS);
    for (int i = 0; i < m_Plot.PointCount(); ++i) {
        float x, y, z, k, rgb[3];
        m_Plot.GetPointInfo(i, x, y, z, k);
        // A rejected point sends neither colour nor vertex; in state 2 those are the points
        // outside the band.
        if (!PointColor(k, rgb))
            continue;
        glColor3fv(rgb);
        glVertex3f(x, y, z);
    }
    glEnd();
}
