/*
 * Runs the slice viewer's common part: selecting a slice, handling the switches, drawing the
 * overlay and mapping between model and slice coordinates. Opening hides the document's objects
 * after saving their visibility and the view's rotation point, and PostNcDestroy puts both back.
 * Slider and edit field both lead to SelectSlice, which changes m_nCurrent and redraws;
 * DrawOverlay then calls the single-slice or the all-slices pass. Outside 0 to the last slice,
 * m_nCurrent switches the overlay and its extents off.
 */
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
// How far a drawn axis runs past the extents at each end, in the units of the points.
constexpr float kAxisOverhang = 3.0f;
} // namespace

// Undoes PLModelToSlice: the translation is taken off first, then the transpose of the row-wise
// matrix R is applied. The transpose is the inverse only while R is a pure rotation, so a scaled
// matrix would not map back.
CQNLPt PLSliceToModel(const CQNLPt& q, const float* R, const float* t)
{
    CQNLPt p = q;
    const float d[3] = {q.x - t[0], q.y - t[1], q.z - t[2]};
    p.x = R[0] * d[0] + R[3] * d[1] + R[6] * d[2];
    p.y = R[1] * d[0] + R[4] * d[1] + R[7] * d[2];
    p.z = R[2] * d[0] + R[5] * d[1] + R[8] * d[2];
    // Normals are directions, so they are turned but not shifted.
    p.nx = R[0] * q.nx + R[3] * q.ny + R[6] * q.nz;
    p.ny = R[1] * q.nx + R[4] * q.ny + R[7] * q.nz;
    p.nz = R[2] * q.nx + R[5] * q.ny + R[8] * q.nz;
    return p;
}

// Turns by R, then shifts by t. With R rows (0,-1,0), (1,0,0), (0,0,1) and t (10,0,0), the point
// (2,0,0) becomes (10,2,0); PLSliceToModel takes off t to get (0,2,0) and turns it back to
// (2,0,0).
CQNLPt PLModelToSlice(const CQNLPt& p, const float* R, const float* t)
{
    // Starting from a copy carries over the point's fields that are not mapped.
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
    // Without slices the range is 0 to 0, not 0 to -1; m_nCurrent is then 0, which still fails the
    // index check in DrawOverlay.
    SetRange(IDC_SLICE_SLIDER, 0, std::max(n - 1, 0));
    SetDlgItemText(IDC_SLICE_EDIT, "0");
    SetPos(IDC_SLICE_SLIDER, 0);
    m_nCurrent = 0;
    SetInitialStates();
    m_nShowAll = InitialShowAll();
    m_SavedVisibility.clear();
    if (m_pDoc)
        for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext()) {
            // Ids are saved and not pointers, so an object removed while the dialog is open is
            // just not found on closing.
            m_SavedVisibility.emplace_back(o->GetId(), o->IsVisible());
            o->SetVisible(0);
        }
    if (m_pView) {
        // Has to be read before the camera call, so that the point restored later is the one from
        // before the dialog opened.
        m_pView->m_OpenGLFunc.GetRotationPoint(m_RotationPoint[0], m_RotationPoint[1], m_RotationPoint[2]);
        m_bRotationPointSaved = true;
        m_pView->CameraToTopView();
    }
    Redraw(0);
    return true;
}

// The control the change came from is left alone and the other one is brought into line. The slice
// is taken without a range check, so callers must pass a valid one.
void CPLDebugFrame::SelectSlice(int slice, bool fromSlider)
{
    // Choosing the current slice again costs no redraw and leaves the mapped model on show.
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
    // Outside 0 to the last slice the nearest slice is taken (the field and the status bar show
    // it); text that is no number is refused.
    const int n = SliceCount();
    double taken = 0;
    if (!TakeFieldInRange(IDC_SLICE_EDIT, 0, std::max(n - 1, 0), true, "%d", std::max(m_nCurrent, 0), true, taken))
        return;
    SelectSlice(static_cast<int>(taken), false);
}

void CPLDebugFrame::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_SHOW_ALL:
        m_nShowAll = IsOn(IDC_SHOW_ALL) ? 1 : 0;
        // Switching to all slices shows the model in place of the sorted profiles, and switching
        // back reverses that. IDC_OBJECT goes off on the way back, so a model mapped for some
        // earlier slice does not appear.
        SetOn(IDC_NONE, m_nShowAll);
        SetOn(IDC_RAW, false);
        SetOn(IDC_SORTED, !m_nShowAll);
        SetOn(IDC_OBJECT, m_nShowAll);
        if (m_pView)
            m_pView->CameraToTopView();
        Redraw(0);
        break;
    case IDC_OBJECT:
        // m_ModelInSlice is filled only when the switch goes on, and mapping indexes the slice
        // list, hence the range check.
        if (IsOn(IDC_OBJECT) && m_nCurrent >= 0 && m_nCurrent < SliceCount())
            MapModelToSlice();
        Redraw(1);
        break;
    case IDC_NONE: case IDC_RAW: case IDC_SORTED: case IDC_CLASS1: case IDC_CLASS2: case IDC_CLASS3:
    case IDC_CORRECT: case IDC_PL: case IDC_PL_FIN: case IDC_UCUT: case IDC_AXIS:
        if (SwitchRedraws(id))
            Redraw(1);
        break;
    default:
        CInteractionDlg::OnButtonClicked(id);
    }
}

void CPLDebugFrame::PostNcDestroy()
{
    // Set first, because -1 fails the index checks in DrawOverlay and GetExtents: the view update
    // below then draws no overlay.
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
    // The passes change point size, line width and colour freely; the push and pop keep these
    // changes from the drawing that follows.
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
    // The box has to be in the coordinates of the pass being drawn: the model's for all slices,
    // the slice's own profile for one.
    const CObjPtCloud* box = m_nShowAll ? &m_Model : CurrentProfile();
    if (!box)
        return false;
    box->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    return true;
}

// Indexes without a check, so m_nCurrent must be valid, as GetExtents makes sure. The result is
// null for a slice without a profile.
const CObjPtCloud* CPLDebugFrame::CurrentProfile() const
{
    return m_Slices[static_cast<size_t>(m_nCurrent)].m_pProfile.get();
}

bool CPLDebugFrame::TrackPartColour(int type, float rgb[3])
{
    static const float kColours[8][3] = {{1, 0.25f, 0.25f}, {0.25f, 1, 0.25f}, {0.75f, 1, 0.75f}, {0.25f, 0.25f, 1},
                                         {1, 1, 0.5f},      {1, 0.5f, 1},      {0, 0, 0},          {0, 1, 1}};
    // Type t uses row t - 1. Type 7 has a row just to keep the numbering, so that type 8 finds
    // cyan in the last one.
    if (type < 1 || type > 8 || type == 7)
        return false;
    std::copy(kColours[type - 1], kColours[type - 1] + 3, rgb);
    return true;
}

// Uses the heights over all slices, so the axis keeps its length while the user steps through
// them. Heights from -4 to 12 give an axis from -7 to 15.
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
    // Without extents there is no length to draw, so the axis is left out.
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

// Opens its own glBegin, so it must not be called between another glBegin and glEnd.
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
    // The first point gets a lighter violet, which shows where the order of the profile starts.
    if (profile->GetNumPoints() > 0) {
        glColor3f(0.7f, 0.3f, 1.0f);
        DrawPoint(profile->m_Points[0]);
    }
}

// Draws the shared track parts straight from their points, without mapping, so it belongs in the
// all-slices pass. Size, mode and, for type 8, the closed flag are set on the shared lists
// themselves and outlast the drawing.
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
        // Type 7 parts are not drawn, but their size and mode have been set by now.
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

void CPLDebugFrame::DrawClassCode(const CObjPtCloud* points, const std::vector<int>& codes, int code, const float* rgb)
{
    if (!points)
        return;
    glColor3fv(rgb);
    glPointSize(static_cast<float>(DefaultPointSize() + 3));
    glBegin(GL_POINTS);
    // The lists may differ in length, and entries without a partner are ignored: 5 codes for 8
    // points test the first 5 points.
    const size_t count = std::min(codes.size(), points->m_Points.size());
    for (size_t k = 0; k < count; ++k)
        if (codes[k] == code)
            glVertex3f(points->m_Points[k].x, points->m_Points[k].y, points->m_Points[k].z);
    glEnd();
}

void CPLDebugFrame::DrawLineThroughSlices(const std::vector<PLDebugSlice>& slices)
{
    glColor3f(0.0f, 1.0f, 1.0f);
    glLineWidth(static_cast<float>(DefaultPointSize() + 3));
    glBegin(GL_LINE_STRIP);
    for (const PLDebugSlice& s : slices)
        glVertex3f(s.m_LinePt.x, s.m_LinePt.y, s.m_LinePt.z);
    // Repeating the first slice's point closes the strip into a ring.
    if (!slices.empty())
        glVertex3f(slices[0].m_LinePt.x, slices[0].m_LinePt.y, slices[0].m_LinePt.z);
    glEnd();
    glLineWidth(1.0f);
}

// Returns a new list that the caller owns, or null for a null source; the source is not changed.
std::unique_ptr<CObjPtCloud> CPLDebugFrame::MapList(const CObjPtCloud* source, const float* R, const float* t, bool toModel)
{
    if (!source)
        return nullptr;
    auto out = std::make_unique<CObjPtCloud>(*source);
    for (CQNLPt& p : out->m_Points)
        p = toModel ? PLSliceToModel(p, R, t) : PLModelToSlice(p, R, t);
    // The copied box still belongs to the old coordinates, so it is computed again.
    out->CalcBoundingBox();
    return out;
}

// Maps in either direction, in spite of its name: with toModel false it takes a slice from model
// to slice coordinates. The result carries the same rotation and translation, so it can be mapped
// back with them.
PLDebugSlice CPLDebugFrame::ToModelSlice(const PLDebugSlice& s, bool toModel)
{
    const auto map = [&s, toModel](const CQNLPt& p) {
        return toModel ? PLSliceToModel(p, s.m_Rotation, s.m_Translation) : PLModelToSlice(p, s.m_Rotation, s.m_Translation);
    };
    PLDebugSlice m;
    m.m_pProfile = MapList(s.m_pProfile.get(), s.m_Rotation, s.m_Translation, toModel);
    m.m_pSorted = MapList(s.m_pSorted.get(), s.m_Rotation, s.m_Translation, toModel);
    m.m_pCandidates = MapList(s.m_pCandidates.get(), s.m_Rotation, s.m_Translation, toModel);
    std::copy(s.m_Rotation, s.m_Rotation + 9, m.m_Rotation);
    std::copy(s.m_Translation, s.m_Translation + 3, m.m_Translation);
    m.m_Classes = s.m_Classes;
    m.m_Scores = s.m_Scores;
    m.m_LinePt = map(s.m_LinePt);
    m.m_FinalPt = map(s.m_FinalPt);
    m.m_Undercuts = s.m_Undercuts;
    for (CQNLPt& p : m.m_Undercuts.m_Points)
        p = map(p);
    m.m_nKind = s.m_nKind;
    return m;
}

void CPLDebugFrame::CollectPartCrossings(int c, std::vector<CQNLPt>& out) const
{
    const int n = static_cast<int>(m_Slices.size());
    if (c < 0 || c >= n)
        return;
    const PLDebugSlice& slice = m_Slices[static_cast<size_t>(c)];
    CSharedData& shared = QnlSharedData();
    for (int i = 0; i < shared.GetCount(); ++i) {
        const PLTrackPart* part = shared.GetEntry(i);
        if (!part || !part->m_pPoints || (part->m_nType != 1 && part->m_nType != 2))
            continue;
        const int s = part->m_nStart, m = part->m_pPoints->GetNumPoints();
        // A part starts at slice s and covers m slices, perhaps running past the last one. With n
        // 36, s 30 and m 10 it covers 30 to 39; slice 3 fails the first test, but as 39 it passes
        // the second.
        if (!((s <= c && c < s + m) || (s <= c + n && c + n < s + m)))
            continue;
        // The % operator keeps the sign of c - s, so n is added before the second modulo. In the
        // example above, 3 - 30 gives -27 and then index 9, the part's last point.
        const int index = ((c - s) % n + n) % n;
        if (index < m)
            out.push_back(PLModelToSlice(part->m_pPoints->m_Points[static_cast<size_t>(index)], slice.m_Rotation,
                                         slice.m_Translation));
    }
}

// Sets the range before the position, so that the new position lies within it. Unlike SelectSlice
// it does not redraw; that is left to the caller.
void CPLDebugFrame::JumpToSlice(int slice, int count)
{
    SetRange(IDC_SLICE_SLIDER, 0, std::max(count - 1, 0));
    SetPos(IDC_SLICE_SLIDER, slice);
    m_nCurrent = slice;
    SetDlgItemText(IDC_SLICE_EDIT, StrFormat("%d", slice));
}

void CPLDebugFrame::SetModelAndLine(const CObjPtCloud& model, const CObjPtCloud& foundLine)
{
    m_Model.m_Points = model.m_Points;
    m_Model.CalcBoundingBox();
    m_FoundLine.m_Points = foundLine.m_Points;
    // The check keeps front() off an empty list. A line of 72 points is stored with 73.
    if (!m_FoundLine.m_Points.empty())
        m_FoundLine.m_Points.push_back(m_FoundLine.m_Points.front());
    m_FoundLine.CalcBoundingBox();
    m_FoundLine.SetPointSize(static_cast<float>(DefaultPointSize() + 3));
    m_FoundLine.SetDisplayMode(CQNLObject::kPolyline);
}

void CPLDebugFrame::SetProfileHeights(const std::vector<PLDebugSlice>& slices)
{
    bool any = false;
    for (const PLDebugSlice& s : slices) {
        if (!s.m_pProfile)
            continue;
        float b[6];
        s.m_pProfile->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        // The first profile found starts the range, so heights from an earlier call do not widen
        // it. If no slice has a profile, the old heights stay.
        m_fLowestY = any ? std::min(m_fLowestY, b[2]) : b[2];
        m_fHighestY = any ? std::max(m_fHighestY, b[3]) : b[3];
        any = true;
    }
}

// Rebuilds m_ModelInSlice for one slice, which makes it valid for that slice alone. With
// keepAttributes the points keep their turned normals and other fields; without it they get
// coordinates only and default values elsewhere.
void CPLDebugFrame::MapModelInto(const PLDebugSlice& slice, bool keepAttributes)
{
    m_ModelInSlice.m_Points.clear();
    m_ModelInSlice.m_Points.reserve(m_Model.m_Points.size());
    for (const CQNLPt& p : m_Model.m_Points) {
        const CQNLPt mapped = PLModelToSlice(p, slice.m_Rotation, slice.m_Translation);
        if (keepAttributes) {
            m_ModelInSlice.m_Points.push_back(mapped);
            continue;
        }
        CQNLPt q;
        q.x = mapped.x;
        q.y = mapped.y;
        q.z = mapped.z;
        m_ModelInSlice.m_Points.push_back(q);
    }
    m_ModelInSlice.CalcBoundingBox();
}

void CPLDebugFrame::DrawPassStart(bool allSlices)
{
    if (IsOn(IDC_AXIS)) {
        if (allSlices)
            DrawAxisZ();
        else
            DrawAxisY();
    }
    // The single-slice pass draws m_ModelInSlice, so MapModelInto must have filled it for the
    // current slice before IDC_OBJECT takes effect.
    if (IsOn(IDC_OBJECT))
        DrawPoints(allSlices ? m_Model : m_ModelInSlice, 0, 0.3f, 0.4f, 0.3f);
}

void CPLDebugFrame::DrawFinalPoint(const CQNLPt& p)
{
    glColor3f(1.0f, 0.5f, 0.0f);
    DrawVectorLine(p);
    glColor3f(1.0f, 1.0f, 0.0f);
    DrawPoint(p);
}
