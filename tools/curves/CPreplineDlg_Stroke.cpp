// The curve-definition dialog's freehand strokes and corrections: clicks on the model give
// stroke points in the near plane of the view, the correction tool smooths them into a preview
// and lays finished pieces on the model; the right button finishes, ESC abandons. The element
// operations hand over to the path tracing (CPreplineDlg_Path.cpp) while "Colored" is checked.
#include <GL/gl.h>

#include <cmath>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLStringTable.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/curves/CurveToolView.h"

namespace {

CQNLPt PointAt(const float* p)
{
    CQNLPt q;
    q.x = p[0], q.y = p[1], q.z = p[2];
    return q;
}

// Draws a work line in the colour with the line conventions of the dialog.
void DrawLine(CObjPtCloud& line, float r, float g, float b)
{
    // The colour reaches lit drawing only because DrawOverlay enables GL_COLOR_MATERIAL
    // beforehand.
    glColor3f(r, g, b);
    line.Draw(CQNLObject::kDrawFull, 0);
}

} // namespace

// ---- Helpers -------------------------------------------------------------------------------------

void CPreplineDlg::ViewDirection(float* D) const
{
    // Without a view the axis defaults to +Z, so after the reversal below the caller still gets a
    // usable direction, (0, 0, -1).
    D[0] = D[1] = 0, D[2] = 1;
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(D);
    // The camera's view axis points towards the viewer.
    for (int k = 0; k < 3; ++k)
        D[k] = -D[k];
}

// Gives the cursor ray (point C, direction D) and where it meets the model. False without a
// surface, without a ray or when the model is missed.
bool CPreplineDlg::PickModel(int x, int y, float* C, float* D, float* hit)
{
    if (!m_pSurface || !CursorRay(x, y, C, D))
        return false;
    // Stored before the model is tested, so the cursor position is up to date even when the pick
    // misses.
    for (int k = 0; k < 3; ++k)
        m_Cursor[k] = C[k];
    return m_Correction.PickModel(C, D, hit);
}

// Set when a line is begun and cleared when it is finished or abandoned.
void CPreplineDlg::MarkViewDrawing(bool drawing)
{
    if (m_pView)
        m_pView->m_nToolCameraDrag = drawing ? 1 : 0;
}

void CPreplineDlg::ResumeDrawing()
{
    if (m_pView)
        m_pView->SetInteractionState(1);
}

// ---- Buttons -------------------------------------------------------------------------------------

void CPreplineDlg::OnCorrect()
{
    // This flag sends clicks, previews and finishing to the correction methods instead of the
    // freehand ones.
    m_bFreehandChosen = false;
    // Key presses go to the window with the focus; after a click on a dialog button that would not
    // be the view in which the line is drawn.
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
    m_nInteractionKind = 0;
    ResetDrawingWork();
    // Makes OnMouseMove run the preview even while the state is still 1, and DrawOverlay show the
    // line paler and without its control points.
    m_bCorrecting = true;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    ResumeDrawing();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(134), 1);
    // These stay disabled while the correction runs. OK is not among them, since the line still
    // exists, unlike in OnFreehand.
    for (int id : {IDC_PL_FREEHAND, IDC_PL_CORRECT, IDC_PL_BACK, IDC_PL_FORWARD, IDC_PL_OFFSET, IDC_PL_SLIDER,
                   IDC_PL_COLORED})
        EnableDlgItem(id, false);
}

void CPreplineDlg::OnFreehand()
{
    m_bFreehandChosen = true;
    m_bStartMarker = false;
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
    // The old line goes as soon as freehand drawing is chosen, not when the new one is finished.
    // Control points and distance mesh were derived from it and are emptied with it.
    if (m_pLine)
        m_pLine->m_Points.clear();
    m_ControlPoints.m_ControlPoints.m_Points.clear();
    m_ControlPoints.m_nHighlight = -1;
    m_DistanceMesh.m_Points.clear();
    m_DistanceMesh.m_Triangles.clear();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    m_nInteractionKind = 0;
    // 4 is the freehand state that waits for a click. It is above 0, so OnScreenClick accepts the
    // first one.
    m_nDrawState = 4;
    ResetDrawingWork();
    ResumeDrawing();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(134), 1);
    // OK is disabled too, because the line is empty until a new one has been finished.
    for (int id : {IDC_PL_FREEHAND, IDC_PL_CORRECT, IDC_PL_BACK, IDC_PL_FORWARD, IDC_PL_OFFSET, IDC_PL_SLIDER,
                   IDC_PL_COLORED, int{IDOK}})
        EnableDlgItem(id, false);
    NotifyChanged(m_pLine);
}

// ---- Element operations --------------------------------------------------------------------------

void CPreplineDlg::OnScreenClick(int x, int y, unsigned flags)
{
    // Sorts a click by two choices: "Colored" decides between path tracing and strokes, SHIFT
    // between taking back and adding. The freehand flag then picks the method.
    if (m_nDrawState <= 0)
        return;
    const bool colored = IsDlgButtonChecked(IDC_PL_COLORED) != 0;
    bool taken = false;
    if (colored) {
        if (flags & MK_SHIFT)
            TakeBackPathPiece();
        else
            taken = m_bFreehandChosen ? FreehandPathClick(x, y) : CorrectionPathClick(x, y);
    } else if (flags & MK_SHIFT) {
        TakeBackSegment(x, y);
    } else {
        taken = m_bFreehandChosen ? FreehandClick(x, y) : CorrectionClick(x, y);
    }
    // Only a click that was accepted shows the start marker; taking back a piece leaves the flag
    // false and does its own redraw.
    if (taken) {
        FollowLastPoint();
        m_bStartMarker = true;
        RedrawView();
    }
    NotifyChanged(&m_DrawnLine);
}

void CPreplineDlg::OnMouseMove(int x, int y, unsigned flags)
{
    // Kept because the finishing methods get no coordinates; FinishFreehand and FinishCorrection
    // build their cursor ray from the last position stored here.
    m_nMouseX = x;
    m_nMouseY = y;
    // A result of 0 means a control point is being dragged; the move is used up and must not
    // update a preview as well.
    if (m_ControlPoints.Drag(x, y, flags) == 0) {
        NotifyChanged(m_pLine);
        return;
    }
    const bool button = (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    // State 1 with no button down and no correction is idle, the only case in which hovering over
    // control points or reading distances makes sense.
    if (m_nDrawState != 1 || button || m_bCorrecting) {
        if (IsDlgButtonChecked(IDC_PL_COLORED))
            PathPreview(x, y);
        else
            StrokePreview(x, y);
        return;
    }
    if (m_bDistanceView) {
        float point[3];
        const float d = DistanceUnderCursor(x, y, point);
        // Emptied first, so that a negative distance, meaning none under the cursor, leaves no old
        // label. A distance of 0.12345 is shown as 0.123.
        m_LabelText.clear();
        if (d >= 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", static_cast<double>(d));
            m_LabelText = text;
            for (int k = 0; k < 3; ++k)
                m_LabelPoint[k] = point[k];
        }
        m_ControlPoints.Hover(x, y, false);
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
    } else {
        m_ControlPoints.Hover(x, y, true);
    }
}

void CPreplineDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    // A control point inserted by the press can be dragged on with the same press, since the
    // correction begins right away.
    if (m_ControlPoints.InsertControlPoint() >= 0)
        m_ControlPoints.BeginCorrection();
}

void CPreplineDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    // 0 means a drag has really ended and changed the line. Other releases do not create a
    // version, and distances are computed again only while they are shown.
    if (m_ControlPoints.EndCorrection() == 0) {
        NewLineVersion();
        if (m_bDistanceView)
            ComputeDistances();
    }
    m_bStrokeInProgress = false;
    if (IsDlgButtonChecked(IDC_PL_COLORED)) {
        // Ends the button-down states: 13 becomes 12 and 21 becomes 20, which lets PathPreview run
        // again. The first click of a correction is already in 20 and passes through unchanged.
        if (m_nDrawState == 13 || m_nDrawState == 21) {
            MoveCursorTo(m_PathCursor);
            m_nDrawState = m_nDrawState == 13 ? 12 : 20;
        }
        return;
    }
    StrokeButtonUp(x, y);
}

void CPreplineDlg::OnInteractionStateEnd(int redraw)
{
    // The flag is set by TrackColorMarking while it ends the interaction itself; a state of 0 or
    // less means there is no drawing to finish.
    if (m_bSuppressStateEnd || m_nDrawState <= 0)
        return;
    FinishDrawing();
}

void CPreplineDlg::OnEscape(unsigned key, int repeat, unsigned flags)
{
    // Cleared before abandoning, because that step redraws the hints and gives the tools back.
    m_bCorrecting = false;
    if (IsDlgButtonChecked(IDC_PL_COLORED))
        AbandonPath();
    else
        AbandonStroke();
    NotifyChanged(m_pLine);
}

// ---- Clicks --------------------------------------------------------------------------------------

bool CPreplineDlg::FreehandClick(int x, int y)
{
    float C[3], D[3], hit[3], S[3];
    if (!PickModel(x, y, C, D, hit))
        return false;
    // S is the model hit moved into the plane through C across the viewing direction. Strokes are
    // kept in that plane and laid on the model only when a piece is finished.
    m_pMath->ProjectPointOnPlane(hit, C, D, S);
    if (m_Stroke.m_Points.empty()) {
        // The start is kept as the point on the model, not its projection: FinishFreehand tests
        // the cursor against it for closing, and it is the anchor while nothing has been drawn.
        for (int k = 0; k < 3; ++k)
            m_Start[k] = hit[k];
        m_nDrawState = 5;
        RedrawView();
        m_nDrawState = 4;
        MarkViewDrawing(true);
        m_Stroke.m_Points.push_back(PointAt(S));
    } else {
        AddStrokeStep(S, C);
    }
    if (m_nMode != -3)
        m_bStrokeInProgress = true;
    // 5 lasts while the button is down and hides the stroke preview; StrokeButtonUp turns it back
    // into 4.
    m_nDrawState = 5;
    return true;
}

bool CPreplineDlg::CorrectionClick(int x, int y)
{
    float C[3], D[3], hit[3], S[3];
    if (!PickModel(x, y, C, D, hit))
        return false;
    m_pMath->ProjectPointOnPlane(hit, C, D, S);
    // A stroke that already has a point marks a correction under way, so the click adds a step.
    // Only the first click has to hit the existing line.
    if (!m_Stroke.m_Points.empty()) {
        AddStrokeStep(S, C);
        if (m_nMode != -3)
            m_bStrokeInProgress = true;
        m_nDrawState = 6;
        return true;
    }
    float point[3];
    if (!m_Correction.PickVisibleCurvePoint(C, D, m_fPickTolerance, m_nCorrectFrom, point))
        return false;
    for (int k = 0; k < 3; ++k)
        m_Start[k] = point[k];
    // 2, not 6, so the preview starts at once and StrokeButtonUp leaves this first click alone.
    m_nDrawState = 2;
    MarkViewDrawing(true);
    m_Stroke.m_Points.assign(1, PointAt(point));
    return true;
}

// Turns the stroke from its first point to S into a finished piece of the drawn line. The stroke
// must not be empty, which both callers check.
void CPreplineDlg::AddStrokeStep(const float* S, const float* C)
{
    // The root is needed here because the minimum step is a length, not a square.
    const float d = std::sqrt(QnlDistance2(S, &m_Stroke.m_Points.front().x));
    if (m_pMonitor)
        m_pMonitor->LogFormat("ScreenDist: %f\n", static_cast<double>(d));
    if (d > m_fMinStrokeStep) {
        m_Stroke.m_Points.push_back(PointAt(S));
        // Stores where the new piece begins, before it is appended. TakeBackSegment cuts back to
        // this index, and the finishing methods turn the indices into control points.
        m_SegmentStarts.push_back(static_cast<int>(m_DrawnLine.m_Points.size()));
        if (m_bFreehandChosen)
            m_Correction.AddFreehandPoint(&m_Stroke, C, &m_DrawnLine, false, &m_StrokePreview);
        else
            m_Correction.AddCorrectionPointTo(&m_Stroke, C, m_nCorrectFrom, m_nCorrectTo, &m_DrawnLine,
                                              &m_StrokePreview);
        m_Correction.AppendProjectedStroke(&m_StrokePreview, &m_DrawnLine);
    }
    m_StrokePreview.m_Points.clear();
    // The stroke starts again from S even when the step was too short to add a piece, so the next
    // distance is measured from the latest click.
    m_Stroke.m_Points.assign(1, PointAt(S));
}

// Removes the last piece. With starts 0, 50 and 120 and 180 drawn points, the line is cut to 120
// points and goes on from point 119. Without recorded pieces nothing happens, so the first point
// stays.
void CPreplineDlg::TakeBackSegment(int x, int y)
{
    if (m_SegmentStarts.empty())
        return;
    // A copy, taken before the cut, because the end of the removed piece is still needed to place
    // the cursor.
    const CQNLPt last = m_DrawnLine.m_Points.empty() ? PointAt(m_Start) : m_DrawnLine.m_Points.back();
    const size_t n = static_cast<size_t>(m_SegmentStarts.back());
    m_SegmentStarts.pop_back();
    if (n < m_DrawnLine.m_Points.size())
        m_DrawnLine.m_Points.resize(n);
    const float* anchor = m_DrawnLine.m_Points.empty() ? m_Start : &m_DrawnLine.m_Points.back().x;
    float C[3], D[3], A[3], L[3];
    if (!CursorRay(x, y, C, D))
        return;
    // Both points are projected with the present cursor ray, so stroke and cursor fit the view as
    // it is now.
    m_pMath->ProjectPointOnPlane(anchor, C, D, A);
    m_pMath->ProjectPointOnPlane(&last.x, C, D, L);
    m_StrokePreview.m_Points.clear();
    m_Stroke.m_Points.assign(1, PointAt(A));
    m_nDrawState = m_bFreehandChosen ? 4 : 2;
    MoveCursorTo(L);
    // Builds a preview from the new end of the line to where the removed piece ended, which is
    // also where the cursor was just put.
    m_Correction.AddFreehandPoint(&m_Stroke, L, &m_DrawnLine, false, &m_StrokePreview);
    RedrawView();
}

void CPreplineDlg::StrokePreview(int x, int y)
{
    if (m_nDrawState < 2 || m_Stroke.m_Points.empty())
        return;
    float C[3], D[3];
    if (!CursorRay(x, y, C, D))
        return;
    for (int k = 0; k < 3; ++k)
        m_Cursor[k] = C[k];
    // The same calls as in AddStrokeStep, but the result is not appended: the preview is rebuilt
    // at each move and the drawn line does not grow.
    if (m_bFreehandChosen)
        m_Correction.AddFreehandPoint(&m_Stroke, C, &m_DrawnLine, false, &m_StrokePreview);
    else
        m_Correction.AddCorrectionPointTo(&m_Stroke, C, m_nCorrectFrom, m_nCorrectTo, &m_DrawnLine, &m_StrokePreview);
    m_bNearStart = false;
    RedrawView();
}

void CPreplineDlg::StrokeButtonUp(int x, int y)
{
    if (m_nDrawState != 5 && m_nDrawState != 6)
        return;
    // 5 goes back to 4 for freehand, 6 back to 2 for a correction, the states in which the preview
    // is drawn.
    m_nDrawState = m_nDrawState == 5 ? 4 : 2;
    float C[3], D[3], A[3];
    if (!CursorRay(x, y, C, D))
        return;
    // The stroke is restarted from the end of what lies on the model, or from the start point if
    // nothing has been drawn, and the cursor is moved there so that both begin together.
    const float* anchor = m_DrawnLine.m_Points.empty() ? m_Start : &m_DrawnLine.m_Points.back().x;
    m_pMath->ProjectPointOnPlane(anchor, C, D, A);
    m_StrokePreview.m_Points.clear();
    m_Stroke.m_Points.assign(1, PointAt(A));
    MoveCursorTo(A);
    m_Correction.SetViewDirection(D);
    RedrawView();
}

// ---- Finishing -----------------------------------------------------------------------------------

void CPreplineDlg::FinishDrawing()
{
    const bool path = IsDlgButtonChecked(IDC_PL_COLORED) != 0;
    // Tracing keeps no stroke points, so it is recognised by its states 12, 13, 20 and 21; strokes
    // are recognised by having a point.
    const bool underWay = path ? m_nDrawState == 12 || m_nDrawState == 13 || m_nDrawState == 20 || m_nDrawState == 21
                               : !m_Stroke.m_Points.empty();
    if (!underWay) {
        // Nothing drawn since the last finish: the right button only gives the tools back.
        m_bCorrecting = false;
        EnableTools();
        return;
    }
    bool taken;
    if (path)
        taken = m_bFreehandChosen ? FinishFreehandPath() : FinishCorrectionPath();
    else
        taken = m_bFreehandChosen ? FinishFreehand() : FinishCorrection();
    // The line could not end here, for example away from the start when open lines are not
    // allowed. The interaction is started again so the user can go on drawing.
    if (!taken) {
        ResumeDrawing();
        return;
    }
    // The stroke methods number their clicked points as control points themselves, so only a
    // traced path gets them by spacing here.
    if (path)
        SetControlPointsEvery5mm();
    FinishTaken();
}

// Adds the last piece, either to the start point or to the cursor, then numbers the control points
// and hands the result to the working line.
bool CPreplineDlg::FinishFreehand()
{
    float C[3], D[3], closing[3];
    if (!CursorRay(m_nMouseX, m_nMouseY, C, D))
        return false;
    const bool closes = m_Correction.PickPoint(C, D, m_fPickTolerance, closing, m_Start);
    if (!closes && !m_bOpenLine)
        return false;
    m_bLineEndsOpen = !closes;
    m_ControlPoints.m_bClosed = closes;
    m_Stroke.m_Points.push_back(PointAt(closes ? closing : C));
    m_SegmentStarts.push_back(static_cast<int>(m_DrawnLine.m_Points.size()));
    m_Correction.AddFreehandPoint(&m_Stroke, C, &m_DrawnLine, closes, &m_StrokePreview);
    m_Correction.AppendProjectedStroke(&m_StrokePreview, &m_DrawnLine);
    MarkViewDrawing(false);
    m_DrawnLine.CalcBoundingBox();
    m_nDrawState = 3;
    RedrawView();
    std::vector<CQNLPt>& drawn = m_DrawnLine.m_Points;
    if (drawn.empty())
        return false;
    // The clicked points become the control points; an open line's end is one as well.
    const int lastIndex = static_cast<int>(drawn.size()) - 1;
    if (m_bLineEndsOpen) {
        // If the last piece added no points, its start equals the number of points, one past the
        // end; the minimum keeps the index valid.
        const float* startOfLast = &drawn[static_cast<size_t>(std::min(m_SegmentStarts.back(), lastIndex))].x;
        // Avoids two control points close together at an open end. With starts 0, 50 and 96, last
        // index 99 and a gap of 0.6, the square 0.36 is within 0.5 and 96 becomes 99. With a gap
        // of 1, 99 is added as a fourth.
        if (QnlDistance2(&drawn.back().x, startOfLast) <= 0.5f && m_SegmentStarts.size() >= 2)
            m_SegmentStarts.back() = lastIndex;
        else
            m_SegmentStarts.push_back(lastIndex);
    }
    for (CQNLPt& p : drawn)
        p.state = -1;
    for (size_t k = 0; k < m_SegmentStarts.size(); ++k) {
        const int i = m_SegmentStarts[k];
        // On a closed line the last point lies beside the first, which is a control point already,
        // so it does not get a number.
        if (i < 0 || i > lastIndex || (!m_bLineEndsOpen && i == lastIndex))
            continue;
        drawn[static_cast<size_t>(i)].state = static_cast<int>(k);
    }
    m_SegmentStarts.clear();
    if (OrientsLines()) {
        m_Correction.OrientAndSetCurve(&m_DrawnLine);
    } else {
        m_pLine->m_Points = drawn;
        m_pLine->CalcBoundingBox();
    }
    return true;
}

bool CPreplineDlg::FinishCorrection()
{
    float C[3], D[3], point[3];
    if (!CursorRay(m_nMouseX, m_nMouseY, C, D))
        return false;
    // The correction has to end on the existing line. A miss returns before the stroke or the line
    // is touched, and drawing goes on.
    if (!m_Correction.PickVisibleCurvePoint(C, D, m_fPickTolerance, m_nCorrectTo, point))
        return false;
    MarkViewDrawing(false);
    m_Stroke.m_Points.push_back(PointAt(point));
    m_SegmentStarts.push_back(static_cast<int>(m_DrawnLine.m_Points.size()));
    m_Correction.AddCorrectionPointTo(&m_Stroke, C, m_nCorrectFrom, m_nCorrectTo, &m_DrawnLine, &m_StrokePreview);
    m_Correction.AppendProjectedStroke(&m_StrokePreview, &m_DrawnLine);
    std::vector<CQNLPt>& drawn = m_DrawnLine.m_Points;
    const int lastIndex = static_cast<int>(drawn.size()) - 1;
    for (CQNLPt& p : drawn)
        p.state = -1;
    // Starts 0, 40 and 80 with 120 points give those points the states 0, 1 and 2, and the last
    // point, 119, the state 3. A start at the last index is left to the line below.
    for (size_t k = 0; k < m_SegmentStarts.size(); ++k)
        if (m_SegmentStarts[k] < lastIndex)
            drawn[static_cast<size_t>(m_SegmentStarts[k])].state = static_cast<int>(k);
    if (lastIndex >= 0)
        drawn.back().state = static_cast<int>(m_SegmentStarts.size());
    m_nDrawState = 3;
    RedrawView();
    m_SegmentStarts.clear();
    // On an open line the part between the two indices is replaced; on a closed one the stroke is
    // merged into the loop.
    if (m_bLineEndsOpen)
        m_Correction.ReplaceCurvePart(&m_DrawnLine, m_nCorrectFrom, m_nCorrectTo);
    else
        m_Correction.MergeStrokeIntoCurve(&m_DrawnLine, m_nCorrectFrom, m_nCorrectTo);
    m_pLine->CalcBoundingBox();
    return true;
}

void CPreplineDlg::FinishTaken()
{
    if (m_bDistanceView)
        ComputeDistances();
    else if (m_pAntagonist && m_pApp)
        m_pApp->m_nOcclusionPlot = 2;
    NewLineVersion();
}

void CPreplineDlg::AbandonStroke()
{
    if (!m_Stroke.m_Points.empty()) {
        MarkViewDrawing(false);
        m_Stroke.m_Points.clear();
    }
    // The stroke is already empty here, so if ending the interaction leads to FinishDrawing, it
    // finds nothing under way and only enables the tools.
    ReturnToIdle();
}

void CPreplineDlg::ReturnToIdle()
{
    ShowLineHint();
    // Set before the interaction is ended, so a call of FinishDrawing from there sees the idle
    // state and not an unfinished path.
    m_nDrawState = 1;
    if (m_pView && m_pView->GetInteractionState() != 0)
        m_pView->EndInteractionState(true);
    else
        EnableTools();
}

// ---- Overlay -------------------------------------------------------------------------------------

void CPreplineDlg::DrawOverlay()
{
    if (m_nDrawState <= 0 || !m_pLine)
        return;
    // Paired with the glPopAttrib at the end; a return between the two would leave the attribute
    // stack unbalanced and the colours and switches changed for later drawing.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
    // Chosen before colour material is enabled, so that glColor drives only the diffuse part and
    // does not overwrite the ambient one, which the default mode would include.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    if (m_bDistanceView && !m_DistanceMesh.m_Triangles.empty()) {
        glEnable(GL_DEPTH_TEST);
        glBegin(GL_TRIANGLES);
        for (const CQNLMeshTri& t : m_DistanceMesh.m_Triangles)
            for (int k = 0; k < 3; ++k) {
                const CQNLPt& p = m_DistanceMesh.m_Points[static_cast<size_t>(t.v[k])];
                // The state of these points holds the distance in thousandths. 500 gives 0.5 and
                // orange (1, 0.5, 0), 1500 gives 1.5 and (0.5, 1, 0): red at 0 passes through
                // yellow at 1 to green at 2.
                const float d = static_cast<float>(p.state) / 1000.0f;
                if (d <= 1)
                    glColor3f(1, d, 0);
                else if (d <= 2)
                    glColor3f(2 - d, 1, 0);
                else if (d <= 1892)
                    glColor3f(0, 1, 0);
                else
                    glColor3f(0, 0.5f, 0);
                glNormal3f(p.nx, p.ny, p.nz);
                glVertex3f(p.x, p.y, p.z);
            }
        glEnd();
    }
    m_pLine->SetDisplayMode(CQNLObject::kPolyline);
    m_pLine->SetPointSize(3);
    // Set again at each drawing, so the closing segment appears or disappears as soon as
    // m_bLineEndsOpen changes.
    m_pLine->m_DisplayFlags = CObjPtCloud::kFlag3D | (m_bLineEndsOpen ? 0 : CObjPtCloud::kFlagLineClosed);
    const auto working = [this] { DrawLine(*m_pLine, 1, 1, m_bCorrecting ? 0.75f : 0.0f); };
    const auto drawn = [this] { DrawLine(m_DrawnLine, 1, 1, 0); };
    const auto strokePreview = [this] {
        DrawLine(m_StrokePreview, 1, 0.5f, 0);
        glColor3f(1, 0, 0);
        glPointSize(5);
        glBegin(GL_POINTS);
        for (const CQNLPt& p : m_StrokePreview.m_Points)
            if (p.state == 1)
                glVertex3f(p.x, p.y, p.z);
        glEnd();
    };
    const auto marker = [this](const float* at) {
        if (!m_bStartMarker || !m_pView)
            return;
        // Green tells the user that the cursor is near enough to the start to close the line;
        // otherwise the marker is blue.
        if (m_bNearStart)
            glColor3f(0, 1, 0.1f);
        else
            glColor3f(0, 0.1f, 1);
        m_pView->DrawSphere(at, m_pView->PixelsToWorldLength(6), true);
    };
    const auto pathPreview = [this] {
        if (!m_bWeighted)
            DrawLine(m_PathPreview, 1, 0, 0.5f);
        else
            DrawLine(m_PathPreview, 1, 0.5f, 0);
    };
    // 2, 4, 12 and 20 wait for a click, and 5, 6, 13 and 21 are their button-down partners; 3 and
    // 15 show a line just finished. Corrections also draw the working line, which a freehand line
    // replaces.
    switch (m_nDrawState) {
    case 1:
        working();
        if (!m_bCorrecting)
            m_ControlPoints.Draw();
        break;
    case 2: working(), drawn(), strokePreview(); break;
    case 3: working(), DrawLine(m_StrokePreview, 1, 1, 0); break;
    case 4: drawn(), marker(m_Start), strokePreview(); break;
    case 5: drawn(), marker(m_Start); break;
    case 6: working(), drawn(); break;
    case 12:
    case 13: drawn(), pathPreview(), marker(m_PathStart); break;
    case 15: drawn(); break;
    case 20:
    case 21: working(), drawn(), pathPreview(); break;
    default: break;
    }
    glPopAttrib();
}
