/*
 * Colours the points of one cloud by their state and keeps slider, edits and scale texts in step
 * with the point size and range behind them. OnInitDialog takes the cloud and derives the start
 * range from its points; later input changes the members and asks for a redraw, in which
 * DrawOverlay reads them through ColorOf. OnPick stores a position and its neighbours for the next
 * drawing pass. Nothing is drawn before initialisation sets m_nActive or after PostNcDestroy
 * clears it.
 */
#include "tools/scanmodules/CVeltConfValDisplayDlg.h"

#include <GL/gl.h>

#include <cstdio>

#include "app/document/CQNLDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/program/CQNLApp.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/inspection/InspectionDrawing.h"

namespace {
// The CTRL key flag of a pick.
constexpr unsigned kCtrl = 8;
// Reads the edit's text as "%d" does; false when it holds no number.
bool ReadInt(const std::string& text, int& value)
{
    return std::sscanf(text.c_str(), "%d", &value) == 1;
}
} // namespace

CVeltConfValDisplayDlg::CVeltConfValDisplayDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
}

float CVeltConfValDisplayDlg::AveragePointDistance()
{
    // A negative distance means not yet computed. The result stays in the cloud, so the calls made
    // while drawing do not compute it again.
    if (m_pCloud->m_fAvgPointDistance < 0.0f)
        m_pCloud->CalcAvgPointDistance();
    return m_pCloud->m_fAvgPointDistance;
}

bool CVeltConfValDisplayDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    SetRange(IDC_POINT_SIZE_SLIDER, 1, 10);
    SetDlgItemInt(IDC_POINT_SIZE, m_nPointSize);
    SetPos(IDC_POINT_SIZE_SLIDER, m_nPointSize);
    // The cast gives null for an object of another type; the range then stays 0 to 0 and
    // DrawOverlay returns at once.
    m_pCloud = GetObjects().empty() ? nullptr : dynamic_cast<CObjPtCloud*>(GetObjects().front());
    if (m_pCloud) {
        m_pCloud->CalcBoundingBox();
        m_pCloud->UpdateGrid(3.0f * AveragePointDistance());
        if (CMainFrame* frame = QnlMainFrame())
            frame->SetViewsExcludedLabel(m_pCloud->GetId());
        // The search starts from a real state, not from 0: states between 50 and 90 would
        // otherwise get the minimum 0.
        if (!m_pCloud->m_Points.empty())
            m_nMinValue = m_nMaxValue = m_pCloud->m_Points.front().state;
        for (const CQNLPt& p : m_pCloud->m_Points) {
            m_nMinValue = std::min(m_nMinValue, p.state);
            m_nMaxValue = std::max(m_nMaxValue, p.state);
        }
    }
    SetDlgItemInt(IDC_MIN_VALUE, m_nMinValue);
    SetDlgItemInt(IDC_MAX_VALUE, m_nMaxValue);
    UpdateScaleTexts();
    m_nActive = 1;
    UpdateViews();
    return true;
}

void CVeltConfValDisplayDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CVeltConfValDisplayDlg::PostNcDestroy()
{
    // Cleared before the redraw below, so that the views are painted without the overlay.
    m_nActive = 0;
    if (CMainFrame* frame = QnlMainFrame())
        frame->SetViewsExcludedLabel(-1);
    UpdateViews();
    CInteractionDlg::PostNcDestroy();
}

void CVeltConfValDisplayDlg::OnSliderMoved(int id, int pos)
{
    // A move to the size already set needs no redraw.
    if (id == IDC_POINT_SIZE_SLIDER && pos != m_nPointSize) {
        m_nPointSize = pos;
        SetDlgItemInt(IDC_POINT_SIZE, pos);
        UpdateViews();
    }
    CInteractionDlg::OnSliderMoved(id, pos);
}

void CVeltConfValDisplayDlg::OnEditFocusLost(int id)
{
    int value = 0;
    const bool number = ReadInt(GetDlgItemText(id), value);
    if (id == IDC_POINT_SIZE) {
        // A refused entry leaves m_nPointSize as it was, so the member keeps to the slider's range
        // of 1 to 10.
        if (!number || value < 1 || value > 10) {
            RefuseTypedEdit(IDC_POINT_SIZE, "Please enter a number between 1 and 10", std::to_string(m_nPointSize));
            return;
        }
        m_nPointSize = value;
        SetPos(IDC_POINT_SIZE_SLIDER, value);
    } else if (id == IDC_MAX_VALUE && number && value > m_nMinValue) {
        m_nMaxValue = value;
    } else if (id == IDC_MIN_VALUE && number && value < m_nMaxValue) {
        m_nMinValue = value;
    } else {
        return;
    }
    UpdateScaleTexts();
    UpdateViews();
}

// Blends in two halves around the middle. For the range 0 to 100, mid and half are both 50: state
// 25 gives (1, 0.5, 0), state 50 pure yellow and state 75 (0.5, 1, 0).
QnlRgb CVeltConfValDisplayDlg::ColorOf(int state, int minimum, int maximum)
{
    if (state < minimum)
        return {0.5f, 0.5f, 0.5f};
    if (state > maximum)
        return {0.0f, 0.3f, 0.0f};
    // The sum and difference of two ints can exceed the int range, hence long long.
    const long long mid = (static_cast<long long>(minimum) + maximum) / 2;
    const long long half = (static_cast<long long>(maximum) - minimum) / 2;
    // Guards the divisions below: the range 5 to 5 has half 0.
    if (half == 0)
        return {1.0f, 1.0f, 0.0f};
    const float h = static_cast<float>(half);
    if (state < mid)
        return {1.0f, static_cast<float>(state - static_cast<long long>(minimum)) / h, 0.0f};
    return {1.0f - static_cast<float>(state - mid) / h, 1.0f, 0.0f};
}

void CVeltConfValDisplayDlg::UpdateScaleTexts()
{
    const int lo = m_nMinValue, hi = m_nMaxValue;
    // For lo 10 and hi 50 the range is 40, and the texts read 10, 20, 30, 40 and 50. Fractions are
    // cut off by the int conversion.
    const float range = static_cast<float>(static_cast<long long>(hi) - lo);
    SetDlgItemInt(IDC_SCALE_RIGHT, lo);
    SetDlgItemInt(IDC_SCALE_25, static_cast<int>(static_cast<float>(lo) + 0.25f * range));
    SetDlgItemInt(IDC_SCALE_MIDDLE, static_cast<int>((static_cast<long long>(lo) + hi) / 2));
    SetDlgItemInt(IDC_SCALE_75, static_cast<int>(static_cast<float>(lo) + 0.75f * range));
    SetDlgItemInt(IDC_SCALE_LEFT, hi);
}

void CVeltConfValDisplayDlg::DrawOverlay()
{
    if (!m_nActive || !m_pCloud)
        return;
    UpdateScaleTexts();
    const float appSize = static_cast<float>(m_pApp ? m_pApp->m_nDefaultPtSize : 1);
    // Saves the depth test, point size and colour state changed below; the glPopAttrib at the end
    // must match it, so no return may come between them.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glEnable(GL_DEPTH_TEST);
    const std::vector<CQNLPt>& points = m_pCloud->m_Points;
    QnlDrawColoredPoints(m_pCloud, appSize + static_cast<float>(m_nPointSize), m_pCloud->GetNumPoints(),
                         [&](int i) { return ColorOf(points[static_cast<size_t>(i)].state, m_nMinValue, m_nMaxValue); });
    if (m_bPicked) {
        const float length = 20.0f * AveragePointDistance();
        glColor3f(0.0f, 1.0f, 1.0f);
        glBegin(GL_LINES);
        // These pointers lead into the cloud's points, so the cloud must not reallocate its points
        // while they are listed.
        for (const CQNLPt* q : m_Neighbours) {
            glVertex3f(q->x, q->y, q->z);
            glVertex3f(q->x + length * q->nx, q->y + length * q->ny, q->z + length * q->nz);
        }
        glEnd();
        // The marker never gets smaller than the application's size plus 4: point size 2 adds 4,
        // point size 7 adds 7.
        QnlDrawPickMarker(m_PickedPoint, appSize + static_cast<float>(m_nPointSize < 5 ? 4 : m_nPointSize));
    }
    glPopAttrib();
}

void CVeltConfValDisplayDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    if (!object || object->GetType() != CQNLObject::kPtCloud || !m_pCloud)
        return;
    // The type test above justifies this cast. The picked cloud may differ from m_pCloud: the text
    // reports the picked one, the neighbour search runs in m_pCloud.
    auto* picked = static_cast<CObjPtCloud*>(object);
    if (index < 0 || index >= picked->GetNumPoints())
        return;
    const std::string text = StrFormat("Cloud %s, point with index %i, confidence value: %d", picked->GetName().c_str(),
                                       index, picked->m_Points[static_cast<size_t>(index)].state);
    if (m_pApp)
        m_pApp->SetStatusText(text, 0);
    else
        QnlUI().SetStatusText(text, 0);
    m_PickedPoint[0] = hit[0], m_PickedPoint[1] = hit[1], m_PickedPoint[2] = hit[2];
    m_bPicked = true;
    // A pick without CTRL thus also removes the normals of the previous one.
    m_Neighbours.clear();
    if (flags & kCtrl) {
        const float a = AveragePointDistance();
        // The grid is brought up to date before it is queried. With an average distance of 0.1 the
        // search radius is 1.5.
        m_pCloud->UpdateGrid(3.0f * a);
        m_pCloud->GetGrid()->GetPointsInRadius(hit[0], hit[1], hit[2], m_Neighbours, 15.0f * a);
    }
}
