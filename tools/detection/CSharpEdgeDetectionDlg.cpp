/*
 * Leads a point cloud through curvature calculation, segmentation, edge tracking and length
 * filtering, with m_nState telling how far it has come: 0 without curvatures, 1 with curvatures, 2
 * with tracked edges. m_Detection holds the points and edges, and the handlers, DrawOverlay and
 * OnOK read their results from it. Changing either segmentation value in state 2 discards the
 * edges and falls back to state 1, so tracking must run again before OK is enabled. Sliders and
 * edit fields meet in the same three setters, which keep control and stored value in step.
 */
#include "tools/detection/CSharpEdgeDetectionDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

#include "app/document/CQNLDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/view/ToolDialogPlacement.h"
#include "core/model/CQNLUndo.h"
#include "objects/CObjPointCloud.h"
#include "platform/StrFormat.h"

namespace {

// Control ids that are enabled together; each group opens when the step before it has delivered
// its data.
const std::initializer_list<int> kSegmentation = {1221, 1219, 1220, 1007, 1217, 1218, 1057};
const std::initializer_list<int> kTracking = {1231, 1230, 1056, 1233, 1229, 1059, 1234, 1051};
const std::initializer_list<int> kFilter = {1232, 1222, 1223, 1008};

} // namespace

CSharpEdgeDetectionDlg::CSharpEdgeDetectionDlg(CObjPointCloud* cloud) : CInteractionDlg(IDD)
{
    if (cloud) {
        // Only the id is kept, not the pointer, so OnOK can look the cloud up again and notice
        // when it is gone.
        m_nCloudId = cloud->GetId();
        m_Detection.LoadCloud(cloud);
        m_fAvgDistance = m_Detection.AveragePointDistance();
    }
    OnClicked(IDC_CALCULATE, [this] { OnCalculateCurvatures(); });
    OnClicked(IDC_TRACK, [this] { OnTrackEdges(); });
    OnSlider(IDC_PRE_SLIDER, [this](int pos) { SetPreSegmentation(pos); });
    OnSlider(IDC_FINE_SLIDER, [this](int pos) { SetFineSegmentation(pos); });
    OnSlider(IDC_MIN_SLIDER, [this](int pos) {
        // The 0.01 keeps rounding from truncating to one point less: position 50 of a largest edge
        // of 200 gives 100.02, hence 100. Any excess at position 100 is clamped by the setter.
        SetMinEdgeLength(static_cast<int>(static_cast<float>(pos + 0.01) / 100.0f * m_nLargestEdge), false);
    });
}

void CSharpEdgeDetectionDlg::EnableGroup(const std::initializer_list<int>& ids, bool enable)
{
    for (int id : ids)
        EnableDlgItem(id, enable);
}

void CSharpEdgeDetectionDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(0);
}

bool CSharpEdgeDetectionDlg::OnInitDialog()
{
    // The plain initialisation: the tool takes no mouse input, so the view keeps its state.
    CQNLDialog::OnInitDialog();
    QnlPlaceAtMainWindowRightEdge(*this);
    SetDlgItemText(IDC_PLANE_RADIUS, "4.5");
    for (int id : {IDC_PRE_SLIDER, IDC_FINE_SLIDER, IDC_MIN_SLIDER}) {
        SetRange(id, 0, 100);
        SetPos(id, 0);
    }
    EnableGroup(kSegmentation, false);
    EnableGroup(kTracking, false);
    EnableGroup(kFilter, false);
    EnableDlgItem(IDOK, false);
    return true;
}

void CSharpEdgeDetectionDlg::OnCalculateCurvatures()
{
    float radius = 4.5f;
    // Text that is no number leaves the preset 4.5; with an average distance of 0.2 the plane
    // radius is then 0.9.
    std::sscanf(GetDlgItemText(IDC_PLANE_RADIUS).c_str(), "%f", &radius);
    m_Detection.CalcCurvature(radius * m_fAvgDistance);
    // Set directly, because SetPreSegmentation returns early when the value is already 85 and
    // would skip filtering the histogram of the new curvatures.
    m_nPreSegmentation = 85;
    SetDlgItemInt(IDC_PRE_EDIT, 85);
    SetPos(IDC_PRE_SLIDER, 85);
    m_nFineSegmentation = 0;
    SetDlgItemInt(IDC_FINE_EDIT, 0);
    SetPos(IDC_FINE_SLIDER, 0);
    m_Detection.FilterHistogram(85);
    EnterCurvatureState();
    if (CMainFrame* frame = QnlMainFrame())
        frame->SetViewsExcludedLabel(m_nCloudId);
    UpdateViews();
}

void CSharpEdgeDetectionDlg::EnterCurvatureState()
{
    // The edges belong to the old threshold, so they go before the state drops to 1. The two
    // tracking radii also return to their presets here.
    m_Detection.ClearEdges();
    EnableGroup(kSegmentation, true);
    EnableGroup(kTracking, true);
    SetDlgItemText(IDC_TRACK_RADIUS, "4.5");
    SetDlgItemText(IDC_CORR_RADIUS, "3.0");
    EnableGroup(kFilter, false);
    SetPos(IDC_MIN_SLIDER, 0);
    EnableDlgItem(IDOK, false);
    m_nState = 1;
}

void CSharpEdgeDetectionDlg::SetPreSegmentation(int value)
{
    value = std::clamp(value, 0, 100);
    // An unchanged value must stop here, or it would reset the fine value and throw away tracked
    // edges for nothing.
    if (value == m_nPreSegmentation)
        return;
    m_nPreSegmentation = value;
    SetDlgItemInt(IDC_PRE_EDIT, value);
    SetPos(IDC_PRE_SLIDER, value);
    // The fine percentage is relative to the range chosen by the pre-segmentation, so it starts
    // again at 0 with a new range.
    m_nFineSegmentation = 0;
    SetDlgItemInt(IDC_FINE_EDIT, 0);
    SetPos(IDC_FINE_SLIDER, 0);
    m_Detection.FilterHistogram(value);
    if (m_nState > 1)
        EnterCurvatureState();
    UpdateViews();
}

void CSharpEdgeDetectionDlg::SetFineSegmentation(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_nFineSegmentation)
        return;
    // No new filtering is needed: DrawOverlay and OnTrackEdges turn this percentage into a
    // curvature threshold through HistogramValue when they run.
    m_nFineSegmentation = value;
    SetDlgItemInt(IDC_FINE_EDIT, value);
    SetPos(IDC_FINE_SLIDER, value);
    if (m_nState > 1)
        EnterCurvatureState();
    UpdateViews();
}

void CSharpEdgeDetectionDlg::SetMinEdgeLength(int value, bool moveSlider)
{
    // Needs m_nLargestEdge to be at least 0; before the first tracking it is 0, which forces the
    // value to 0.
    value = std::clamp(value, 0, m_nLargestEdge);
    if (value == m_nMinEdgeLength)
        return;
    m_nMinEdgeLength = value;
    SetDlgItemInt(IDC_MIN_EDIT, value);
    // The slider is left alone when it is the source of the change. From the edit field, 50 points
    // of a largest edge of 200 put it at 25; the test also prevents a division by zero.
    if (moveSlider && m_nLargestEdge > 0)
        SetPos(IDC_MIN_SLIDER, static_cast<int>(static_cast<float>(value) / m_nLargestEdge * 100.0f));
    UpdateViews();
}

void CSharpEdgeDetectionDlg::OnEditFocusLost(int id)
{
    int* stored = id == IDC_PRE_EDIT ? &m_nPreSegmentation
        : id == IDC_FINE_EDIT        ? &m_nFineSegmentation
        : id == IDC_MIN_EDIT         ? &m_nMinEdgeLength
                                     : nullptr;
    if (!stored)
        return;
    // Outside its slider's range the nearest end is taken (the field and the status bar show
    // it); text that is no number is refused and the stored value stays.
    double taken = *stored;
    if (!TakeFieldInRange(id, 0, id == IDC_MIN_EDIT ? m_nLargestEdge : 100, true, "%d", *stored, true, taken))
        return;
    const int value = static_cast<int>(taken);
    if (id == IDC_PRE_EDIT)
        SetPreSegmentation(value);
    else if (id == IDC_FINE_EDIT)
        SetFineSegmentation(value);
    else
        SetMinEdgeLength(value, true);
}

void CSharpEdgeDetectionDlg::OnTrackEdges()
{
    float track = 4.5f, corr = 3.0f;
    std::sscanf(GetDlgItemText(IDC_TRACK_RADIUS).c_str(), "%f", &track);
    std::sscanf(GetDlgItemText(IDC_CORR_RADIUS).c_str(), "%f", &corr);
    m_Detection.ClearEdges();
    // The result becomes the upper limit of the length filter, in points, since it is compared
    // with GetNumPoints.
    m_nLargestEdge = m_Detection.DetectEdges(m_Detection.HistogramValue(m_nFineSegmentation), track * m_fAvgDistance,
                                             corr * m_fAvgDistance);
    // A minimum of 0 keeps every new edge until the user filters, whatever the previous tracking
    // had set.
    m_nMinEdgeLength = 0;
    SetPos(IDC_MIN_SLIDER, 0);
    SetDlgItemInt(IDC_MIN_EDIT, 0);
    EnableGroup(kFilter, true);
    EnableDlgItem(IDOK, true);
    m_nState = 2;
    UpdateViews();
}

void CSharpEdgeDetectionDlg::OnOK()
{
    CQNLObject* cloud = m_pDoc ? m_pDoc->m_Objects.FindById(m_nCloudId) : nullptr;
    int kept = 0;
    // Each comparison adds 1 or 0, so this counts the edges that pass the filter before the
    // document is touched.
    for (int e = 0; e < m_Detection.EdgeCount(); ++e)
        kept += m_Detection.GetEdge(e)->GetNumPoints() >= m_nMinEdgeLength;
    // The undo step begins only when an edge is added: otherwise the previous one stays.
    if (cloud && kept > 0) {
        m_pDoc->GetUndoStep().Begin("Detect Sharp Edges");
        // Counts kept edges only, so names have no gaps: lengths 40, 5 and 30 with a minimum of 10
        // give "Sharp Edge 1" and "Sharp Edge 2".
        int counter = 1;
        for (int e = 0; e < m_Detection.EdgeCount(); ++e) {
            const CQNLSharpEdgeDetection::Cloud* edge = m_Detection.GetEdge(e);
            if (edge->GetNumPoints() < m_nMinEdgeLength)
                continue;
            auto* line = new CObjPointCloud(0, true);
            m_pDoc->AddObject(cloud, line, 1);
            line->SetGroupName(StrFormat("Sharp Edge %d", counter++));
            line->SetDisplayMode(CQNLObject::kPolyline);
            line->SetColor(0xFFFF);
            for (const CQNLSharpEdgeDetection::CurvPoint* p : edge->m_Points)
                line->AddPoint(p->x, p->y, p->z);
            // The points arrive after the object was added, so its box has to be computed once
            // they are all in.
            line->CalcBoundingBox();
        }
    }
    UpdateViews();
    CInteractionDlg::OnOK();
}

void CSharpEdgeDetectionDlg::PostNcDestroy()
{
    if (CMainFrame* frame = QnlMainFrame())
        frame->SetViewsExcludedLabel(-1);
    // State 0 comes before the redraw, so that DrawOverlay no longer draws the points once the
    // tool has ended.
    m_nState = 0;
    UpdateViews();
    CInteractionDlg::PostNcDestroy();
}

void CSharpEdgeDetectionDlg::DrawOverlay()
{
    if (m_nState == 0)
        return;
    const float threshold = m_Detection.HistogramValue(m_nFineSegmentation);
    const bool tracked = m_nState == 2;
    glBegin(GL_POINTS);
    for (int i = 0; i < m_Detection.PointCount(); ++i) {
        float x, y, z, curvature;
        m_Detection.GetPointInfo(i, x, y, z, curvature);
        // The threshold itself counts as edge material. Both colours are darker once edges are
        // tracked, which lets the blue lines stand out.
        if (curvature >= threshold)
            tracked ? glColor3f(0.4f, 0.0f, 0.0f) : glColor3f(1.0f, 0.0f, 0.0f);
        else
            tracked ? glColor3f(0.3f, 0.3f, 0.3f) : glColor3f(0.4f, 0.4f, 0.4f);
        glVertex3f(x, y, z);
    }
    glEnd();
    if (!tracked)
        return;
    glColor3f(0.0f, 0.6f, 1.0f);
    for (int e = 0; e < m_Detection.EdgeCount(); ++e) {
        const CQNLSharpEdgeDetection::Cloud* edge = m_Detection.GetEdge(e);
        // The same test as in OnOK, so the lines on screen are the ones OK will add.
        if (edge->GetNumPoints() < m_nMinEdgeLength)
            continue;
        glBegin(GL_LINE_STRIP);
        for (const CQNLSharpEdgeDetection::CurvPoint* p : edge->m_Points)
            glVertex3f(p->x, p->y, p->z);
        glEnd();
    }
}
