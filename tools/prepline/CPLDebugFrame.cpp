#include "tools/prepline/CPLDebugFrame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "objects/CSharedData.h"
#include "platform/StrFormat.h"

namespace {
constexpr float kAxisOverhang = 3.0f;
} // namespace

CQNLPt PLSliceToModel(const CQNLPt& q, const float* R, const float* t)
{
    CQNLPt p = q;
    const float d[3] = {q.x - t[0], q.y - t[1], q.z - t[2]};
    p.x = R[0] * d[0] + R[3] * d[1] + R[6] * d[2];
    p.y = R[1] * d[0] + R[4] * d[1] + R[7] * d[2];
    p.z = R[2] * d[0] + R[5] * d[1] + R[8] * d[2];
    p.nx = R[0] * q.nx + R[3] * q.ny + R[6] * q.nz;
    p.ny = R[1] * q.nx + R[4] * q.ny + R[7] * q.nz;
    p.nz = R[2] * q.nx + R[5] * q.ny + R[8] * q.nz;
    return p;
}

CQNLPt PLModelToSlice(const CQNLPt& p, const float* R, const float* t)
{
    CQNLPt q = p;
    q.x = R[0] * p.x + R[1] * p.y + R[2] * p.z + t[0];
    q.y = R[3] * p.x + R[4] * p.y + R[5] * p.z + t[1];
    q.z = R[6] * p.x + R[7] * p.y + R[8] * p.z + t[2];
    q.nx = R[0] * p.nx + R[1] * p.ny + R[2] * p.nz;
    q.ny = R[3] * p.nx + R[4] * p.ny + R[5] * p.nz;
    q.nz = R[6] * p.nx + R[7] * p.ny + R[8] * p.nz;
    return q;
}

CPLDebugFrame::CPLDebugFrame() : CInteractionDlg(IDD) {}

int CPLDebugFrame::DefaultPointSize() const
{
    return m_pApp ? m_pApp->m_nDefaultPtSize : 0;
}

void CPLDebugFrame::Redraw(int hint)
{
    ++m_nRedraws;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(hint);
}

bool CPLDebugFrame::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    const int n = SliceCount();
    SetRange(IDC_SLICE_SLIDER, 0, std::max(n - 1, 0));
    SetDlgItemText(IDC_SLICE_EDIT, "0");
    SetPos(IDC_SLICE_SLIDER, 0);
    m_nCurrent = 0;
    SetInitialStates();
    m_nShowAll = 0;
    m_SavedVisibility.clear();
    if (m_pDoc)
        for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext()) {
            m_SavedVisibility.emplace_back(o->GetId(), o->IsVisible());
            o->SetVisible(0);
        }
    if (m_pView) {
        m_pView->m_OpenGLFunc.GetRotationPoint(m_RotationPoint[0], m_RotationPoint[1], m_RotationPoint[2]);
        m_bRotationPointSaved = true;
        m_pView->CameraToTopView();
    }
    Redraw(0);
    return true;
}

void CPLDebugFrame::SelectSlice(int slice, bool fromSlider)
{
    if (slice == m_nCurrent)
        return;
    m_nCurrent = slice;
    if (fromSlider)
        SetDlgItemText(IDC_SLICE_EDIT, StrFormat("%d", slice));
    else
        SetPos(IDC_SLICE_SLIDER, slice);
    // The mapped model belongs to the slice it was made for.
    if (!m_nShowAll)
        SetOn(IDC_OBJECT, false);
    Redraw(1);
}

void CPLDebugFrame::OnSliderMoved(int id, int pos)
{
    if (id == IDC_SLICE_SLIDER)
        SelectSlice(pos, true);
    else
        CInteractionDlg::OnSliderMoved(id, pos);
}

void CPLDebugFrame::OnEditFocusLost(int id)
{
    if (id != IDC_SLICE_EDIT)
        return;
    // Text that does not begin with a number selects slice 0.
    const int n = SliceCount();
    const int slice = std::clamp(std::atoi(GetDlgItemText(IDC_SLICE_EDIT).c_str()), 0, std::max(n - 1, 0));
    SetDlgItemText(IDC_SLICE_EDIT, StrFormat("%d", slice));
    SelectSlice(slice, false);
}

void CPLDebugFrame::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_SHOW_ALL:
        m_nShowAll = IsOn(IDC_SHOW_ALL) ? 1 : 0;
        SetOn(IDC_NONE, m_nShowAll);
        SetOn(IDC_RAW, false);
        SetOn(IDC_SORTED, !m_nShowAll);
        SetOn(IDC_OBJECT, m_nShowAll);
        if (m_pView)
            m_pView->CameraToTopView();
        Redraw(0);
        break;
    case IDC_OBJECT:
        if (IsOn(IDC_OBJECT) && m_nCurrent >= 0 && m_nCurrent < SliceCount())
            MapModelToSlice();
        Redraw(1);
        break;
    case IDC_NONE: case IDC_RAW: case IDC_SORTED: case IDC_CLASS1: case IDC_CLASS2: case IDC_CLASS3:
    case IDC_CORRECT: case IDC_PL: case IDC_PL_FIN: case IDC_UCUT: case IDC_AXIS:
        Redraw(1);
        break;
    default:
        CInteractionDlg::OnButtonClicked(id);
    }
}

void CPLDebugFrame::PostNcDestroy()
{
    m_nCurrent = -1;
    if (m_pDoc)
        for (const auto& [id, visible] : m_SavedVisibility)
            if (CQNLObject* o = m_pDoc->m_Objects.FindById(id))
                o->SetVisible(visible);
    // The refit of the views would move the rotation point again: it is restored after it.
    if (UpdatesViewsOnClose() && m_pDoc)
        m_pDoc->UpdateAllViews(0);
    if (m_pView && m_bRotationPointSaved)
        m_pView->m_OpenGLFunc.SetRotationPoint(m_RotationPoint);
    CInteractionDlg::PostNcDestroy();
}

void CPLDebugFrame::DrawOverlay()
{
    if (m_nCurrent < 0 || m_nCurrent >= SliceCount())
        return;
    glPushAttrib(GL_POINT_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    if (m_nShowAll)
        DrawAllSlices();
    else
        DrawSingleSlice();
    glPopAttrib();
}

bool CPLDebugFrame::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    if (m_nCurrent < 0 || m_nCurrent >= SliceCount())
        return false;
    const CObjPtCloud* box = m_nShowAll ? &m_Model : CurrentProfile();
    if (!box)
        return false;
    box->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    return true;
}

bool CPLDebugFrame::TrackPartColour(int type, float rgb[3])
{
    static const float kColours[8][3] = {{1, 0.25f, 0.25f}, {0.25f, 1, 0.25f}, {0.75f, 1, 0.75f}, {0.25f, 0.25f, 1},
                                         {1, 1, 0.5f},      {1, 0.5f, 1},      {0, 0, 0},          {0, 1, 1}};
    if (type < 1 || type > 8 || type == 7)
        return false;
    std::copy(kColours[type - 1], kColours[type - 1] + 3, rgb);
    return true;
}

void CPLDebugFrame::DrawAxisY()
{
    glColor3f(0.0f, 0.5f, 0.0f);
    glLineWidth(static_cast<float>(DefaultPointSize() + 2));
    glBegin(GL_LINES);
    glVertex3f(0.0f, m_fLowestY - kAxisOverhang, 0.0f);
    glVertex3f(0.0f, m_fHighestY + kAxisOverhang, 0.0f);
    glEnd();
    glLineWidth(1.0f);
}

void CPLDebugFrame::DrawAxisZ()
{
    float b[6];
    if (!GetExtents(b[0], b[1], b[2], b[3], b[4], b[5]))
        return;
    glColor3f(0.0f, 0.5f, 0.0f);
    glLineWidth(static_cast<float>(DefaultPointSize() + 2));
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, b[4] - kAxisOverhang);
    glVertex3f(0.0f, 0.0f, b[5] + kAxisOverhang);
    glEnd();
    glLineWidth(1.0f);
}

void CPLDebugFrame::DrawVectorLine(const CQNLPt& p)
{
    glBegin(GL_LINES);
    glVertex3f(p.x, p.y, p.z);
    glVertex3f(p.x + p.nx, p.y + p.ny, p.z + p.nz);
    glEnd();
}

void CPLDebugFrame::DrawPoint(const CQNLPt& p)
{
    glPointSize(static_cast<float>(DefaultPointSize() + 3));
    glBegin(GL_POINTS);
    glVertex3f(p.x, p.y, p.z);
    glEnd();
}

void CPLDebugFrame::DrawPoints(const CObjPtCloud& points, int increment, float r, float g, float b)
{
    glColor3f(r, g, b);
    glPointSize(static_cast<float>(DefaultPointSize() + increment));
    glBegin(GL_POINTS);
    for (const CQNLPt& p : points.m_Points)
        glVertex3f(p.x, p.y, p.z);
    glEnd();
}

void CPLDebugFrame::DrawPolyline(const CObjPtCloud& points, float r, float g, float b)
{
    glColor3f(r, g, b);
    glBegin((points.m_DisplayFlags & CObjPtCloud::kFlagLineClosed) ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (const CQNLPt& p : points.m_Points)
        glVertex3f(p.x, p.y, p.z);
    glEnd();
}

void CPLDebugFrame::DrawProfile(const CObjPtCloud* profile, bool current)
{
    if (!profile)
        return;
    if (current)
        DrawPoints(*profile, 2, 1.0f, 1.0f, 0.0f);
    else
        DrawPoints(*profile, 1, 1.0f, 1.0f, 1.0f);
}

void CPLDebugFrame::DrawSortedProfile(const CObjPtCloud* profile, bool current)
{
    if (!profile)
        return;
    DrawPolyline(*profile, 0.5f, 0.0f, 0.8f);
    DrawProfile(profile, current);
    if (profile->GetNumPoints() > 0) {
        glColor3f(0.7f, 0.3f, 1.0f);
        DrawPoint(profile->m_Points[0]);
    }
}

void CPLDebugFrame::DrawTrackParts()
{
    CSharedData& shared = QnlSharedData();
    for (int i = 0; i < shared.GetCount(); ++i) {
        PLTrackPart* part = shared.GetEntry(i);
        if (!part || !part->m_pPoints)
            continue;
        CObjPtCloud& points = *part->m_pPoints;
        points.SetPointSize(3.0f);
        points.SetDisplayMode(CQNLObject::kPolyline);
        if (part->m_nType == 7)
            continue;
        if (part->m_nType == 8)
            points.m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
        float rgb[3];
        if (TrackPartColour(part->m_nType, rgb))
            glColor3fv(rgb);
        glLineWidth(3.0f);
        glBegin((points.m_DisplayFlags & CObjPtCloud::kFlagLineClosed) ? GL_LINE_LOOP : GL_LINE_STRIP);
        for (const CQNLPt& p : points.m_Points)
            glVertex3f(p.x, p.y, p.z);
        glEnd();
        glLineWidth(1.0f);
    }
}
