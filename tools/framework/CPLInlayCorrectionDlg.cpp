/*
 * Finds a preparation line on a model, lets the user redraw parts or all of it, and finally cuts
 * the model along it. m_nState decides what is drawn and how input is read: 0 closed, 1 idle, 2
 * correcting, 3 stroke finished, 4 freehand drawing, 5 freehand segment just set, 6 choosing an
 * alternative. Edits go to m_pWorkingLine, which the curve tool points at, while m_Versions holds
 * the stored states. Strokes pass from OnScreenClick and OnMouseMove to OnInteractionStateEnd and
 * then Commit, which stores a version. OnOK hands the working line to the document.
 */
#include "tools/framework/CPLInlayCorrectionDlg.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "prepline/CQNLPLSegmentation.h"
#include "resources/FrameworkWindowIds.h"

namespace {

// Colours keep red in the low byte, then green, then blue, so 0x00FFFF is full red plus full
// green.
constexpr int kYellow = 0x00FFFF;
constexpr int kRed = 0x0000FF;
constexpr unsigned kControlKey = 0x8; // MK_CONTROL

// Draws the line in the colour (a colour reference) with the display mode, size and flags.
void DrawLine(CObjPtCloud& line, int colour, int mode, float size, unsigned char flags)
{
    // The attributes stay on the line after drawing, so each call sets all of them anew.
    line.SetColor(colour);
    line.SetDisplayMode(mode);
    line.SetPointSize(size);
    line.m_DisplayFlags = flags;
    glColor3f((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f);
    line.Draw(CQNLObject::kDrawFull, 0);
}

// A line of the dialog's own: display mode 5, point size 3, closed 3-D tube.
CObjPtCloud* NewLine(const CObjPtCloud* from = nullptr)
{
    auto* line = new CObjPtCloud;
    if (from)
        line->m_Points = from->m_Points;
    line->SetDisplayMode(CQNLObject::kPolyline);
    line->SetPointSize(3.0f);
    line->m_DisplayFlags = CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D;
    line->CalcBoundingBox();
    return line;
}

} // namespace

CPLInlayCorrectionDlg::CPLInlayCorrectionDlg() : CInteractionDlg(IDD_PL_CORRECTION)
{
    m_SegmentStarts.reserve(100);
    OnClicked(IDC_PLC_FREEHAND, [this] { OnFreehand(); });
    OnClicked(IDC_PLC_CORRECT, [this] { OnCorrect(); });
    OnClicked(IDC_PLC_ALTERNATIVES, [this] { OnAlternatives(); });
    OnClicked(IDC_PLC_PREVIOUS, [this] { OnVersion(-1); });
    OnClicked(IDC_PLC_NEXT, [this] { OnVersion(1); });
}

CPLInlayCorrectionDlg::~CPLInlayCorrectionDlg()
{
    // The working line is never an element of m_Versions, so nothing is deleted twice. OnCancel
    // and SegmentModel set the pointer to null once it is no longer the dialog's.
    delete m_pWorkingLine;
    for (CObjPtCloud* version : m_Versions)
        delete version;
}

// ---- The preparation-line services -------------------------------------------------------------

CObjPtCloud* CPLInlayCorrectionDlg::ModelCloud()
{
    // For a mesh the result points to a member that each call overwrites; it must not be deleted,
    // and changes to it do not reach the mesh. Null means the model is neither a point list nor a
    // mesh.
    if (m_pModel && m_pModel->GetType() == CQNLObject::kPtCloud)
        if (auto* cloud = dynamic_cast<CObjPtCloud*>(m_pModel))
            return cloud;
    if (auto* mesh = dynamic_cast<CObjTriMesh*>(m_pModel)) {
        // A mesh is read as its vertex cloud.
        m_ModelVertices.m_Points = mesh->m_Points;
        m_ModelVertices.CalcBoundingBox();
        return &m_ModelVertices;
    }
    return nullptr;
}

// Returns 0 on success and another value on failure, with -1 when the model does not suit the
// mode. Mode 1 reads a mesh through its vertex cloud, while modes 0 and 2 have a detector call of
// their own for meshes.
int CPLInlayCorrectionDlg::RunDetector(CObjPtCloud* line)
{
    const bool pointList = m_pModel->GetType() == CQNLObject::kPtCloud;
    auto* mesh = dynamic_cast<CObjTriMesh*>(m_pModel);
    CObjPtCloud* cloud = pointList || m_nDetectionMode == 1 ? ModelCloud() : nullptr;
    float depth = 0;
    // Scales with the density of the points: an average distance of 0.05 gives a depth of 0.1.
    if (cloud)
        depth = 2.0f * cloud->GetAvgPointDistance();
    switch (m_nDetectionMode) {
    case 0:
        m_StumpDetector.m_bExtendedTracking = m_bExtendedTracking;
        if (pointList)
            return m_StumpDetector.DetectPLInCloud(cloud, 200, depth, line);
        return mesh ? m_StumpDetector.DetectPL(mesh, 200, line) : -1;
    case 1:
        return cloud ? m_InlayDetector.DetectPL(cloud, 200, depth, line) : -1;
    case 2:
        if (pointList)
            return m_CurveDetector.DetectPLInCloud(cloud, 200, depth, line);
        return mesh ? m_CurveDetector.DetectPL(mesh, 200, line) : -1;
    default:
        return 0;
    }
}

int CPLInlayCorrectionDlg::TrackAlternative(int slice, int point, CObjPtCloud* line)
{
    // The slice and point numbers refer to what m_StumpDetector holds from its own detection, so a
    // mode 0 run must have come first.
    return m_StumpDetector.TrackWithAlternative(slice, point, line);
}

void CPLInlayCorrectionDlg::CollectAlternatives(CObjPtCloud& out)
{
    CollectSliceAlternatives(m_StumpDetector, out);
}

int CPLInlayCorrectionDlg::SegmentCloud(CObjPtCloud* model, CObjPtCloud* line, CObjPtCloud* cap, CObjPtCloud* jaw)
{
    CQNLPLSegmentation segmentation;
    return segmentation.Segment(model, line, cap, jaw);
}

// ---- Opening ----------------------------------------------------------------------------------

int CPLInlayCorrectionDlg::DetectLine()
{
    QnlUI().BeginWaitCursor();
    delete m_pWorkingLine;
    m_pWorkingLine = NewLine();
    // Mode -1 skips detection and counts as success with an empty line; OnInitDialog tells the two
    // apart by the mode.
    const int result = m_nDetectionMode == -1 ? 0 : RunDetector(m_pWorkingLine);
    if (result != 0) {
        AfxMessageBox(StrFormat("Automatic prepline detection in %s failed", m_pModel->GetName().c_str()), MB_OK);
        // Whatever a failed detector left behind is dropped, so version 0 is then an empty line.
        m_pWorkingLine->m_Points.clear();
    }
    m_pWorkingLine->CalcBoundingBox();
    m_CurveTool.InitInlay(m_pModel, m_pWorkingLine);
    // The detected line itself becomes version 0 and a copy takes its place as the working line.
    // The curve tool was set up with the original, so it must be pointed at the copy, or its edits
    // would change the stored version.
    m_Versions.push_back(m_pWorkingLine);
    m_nVersionIndex = 0;
    m_pWorkingLine = NewLine(m_Versions.back());
    m_CurveTool.m_pCurve = m_pWorkingLine;
    if (m_nDetectionMode == 0)
        EnableDlgItem(IDC_PLC_ALTERNATIVES, true);
    QnlUI().EndWaitCursor();
    return result;
}

bool CPLInlayCorrectionDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    m_pModel = m_Objects.empty() ? nullptr : m_Objects.front();
    if (!m_pModel) {
        DestroyWindow();
        return true;
    }
    // Saved before the model is greyed below; PostNcDestroy puts it back.
    m_nSavedModelColor = m_pModel->GetColor();
    EnableDlgItem(IDC_PLC_ALTERNATIVES, false);
    const int result = DetectLine();
    // Only a found line can be corrected or accepted.
    const bool found = result == 0 && m_nDetectionMode != -1;
    EnableDlgItem(IDC_PLC_FREEHAND, true);
    EnableDlgItem(IDC_PLC_CORRECT, found);
    EnableDlgItem(IDOK, found);
    m_pModel->SetColor(0xC0C0C0);
    // From here on DrawOverlay draws; in state 0 it returns at once.
    m_nState = 1;
    EnableDlgItem(IDC_PLC_PREVIOUS, false);
    EnableDlgItem(IDC_PLC_NEXT, false);
    ShowHint();
    Redraw();
    return true;
}

void CPLInlayCorrectionDlg::ShowHint()
{
    // String 139 goes with a line that has points, 140 with an empty or absent one.
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(m_pWorkingLine && !m_pWorkingLine->m_Points.empty() ? 139 : 140), 1);
}

void CPLInlayCorrectionDlg::Redraw()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// Redraws only the dialog's own view, which is enough while a stroke follows the mouse; Redraw
// updates all views of the document.
void CPLInlayCorrectionDlg::Repaint()
{
    if (m_pView)
        m_pView->Redraw();
}

// ---- Geometry of the cursor -------------------------------------------------------------------

void CPLInlayCorrectionDlg::Cursor(int x, int y)
{
    if (!m_pView)
        return;
    m_pView->MakeCurrent();
    // m_Cursor is the window point unprojected at depth 0.1. FootOnViewPlane lays its plane
    // through this point, so Cursor has to run before it.
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, m_Cursor[0], m_Cursor[1], m_Cursor[2]);
}

void CPLInlayCorrectionDlg::ViewDirection(float* v) const
{
    v[0] = v[1] = 0, v[2] = -1;
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(v);
}

// Returns a squared distance, between the points under the pixel and under the one 7 to the right
// and 7 below. Offsets of 0.3, 0.4 and 0 give 0.25, not 0.5. It follows the zoom, so the reach on
// screen stays about the same.
float CPLInlayCorrectionDlg::PickTolerance(int x, int y) const
{
    if (!m_pView)
        return 0;
    float a[3], b[3];
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, a[0], a[1], a[2]);
    m_pView->m_OpenGLFunc.UnProject(x + 7, y + 7, 0.1, b[0], b[1], b[2]);
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

// Drops the point onto the plane through m_Cursor at right angles to the view direction, so that
// stroke points lie in one plane however deep the model is below them.
void CPLInlayCorrectionDlg::FootOnViewPlane(const float* p, float* foot) const
{
    float v[3];
    ViewDirection(v);
    m_pMath->ProjectPointOnPlane(p, m_Cursor, v, foot);
}

void CPLInlayCorrectionDlg::LastDrawnPoint(float* p) const
{
    // Before the first segment, or after the last one was removed, the freehand start point takes
    // the place of the line's end.
    const float* q = m_Start;
    if (!m_DrawnLine.m_Points.empty())
        q = &m_DrawnLine.m_Points.back().x;
    std::copy(q, q + 3, p);
}

void CPLInlayCorrectionDlg::AppendStrokePoint(const float* p)
{
    CQNLPt q;
    q.x = p[0], q.y = p[1], q.z = p[2];
    m_StrokePoints.AddPoint(q);
}

// ---- Buttons ----------------------------------------------------------------------------------

void CPLInlayCorrectionDlg::OnCorrect()
{
    m_bFreehand = 0;
    m_nInteractionKind = 0;
    if (m_pView)
        m_pView->SetInteractionState(CQNLView::kStateScreenDrawing);
    // -1 means that no point of the line is attached yet; the first click that hits the line sets
    // the start index.
    m_nCorrectionFrom = m_nCorrectionTo = -1;
    m_StrokePoints.m_Points.clear();
    m_StrokePreview.m_Points.clear();
    m_DrawnLine.m_Points.clear();
    m_SegmentStarts.clear();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(134), 1);
    for (int id : {IDC_PLC_FREEHAND, IDC_PLC_CORRECT, IDC_PLC_PREVIOUS, IDC_PLC_NEXT})
        EnableDlgItem(id, false);
}

void CPLInlayCorrectionDlg::OnFreehand()
{
    m_bFreehand = 1;
    // Only the working copy is emptied. The former line remains in m_Versions and can be reached
    // again with the version buttons.
    m_pWorkingLine->m_Points.clear();
    m_pWorkingLine->CalcBoundingBox();
    Redraw();
    m_nInteractionKind = 0;
    m_nState = 4;
    m_nCorrectionFrom = m_nCorrectionTo = -1;
    m_StrokePoints.m_Points.clear();
    m_StrokePreview.m_Points.clear();
    m_DrawnLine.m_Points.clear();
    m_SegmentStarts.clear();
    if (m_pView)
        m_pView->SetInteractionState(CQNLView::kStateScreenDrawing);
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(134), 1);
    for (int id : {int(IDC_PLC_FREEHAND), int(IDC_PLC_CORRECT), int(IDC_PLC_PREVIOUS), int(IDC_PLC_NEXT), int(IDOK)})
        EnableDlgItem(id, false);
}

void CPLInlayCorrectionDlg::OnAlternatives()
{
    m_Alternatives.m_Points.clear();
    if (m_nDetectionMode != 0)
        return;
    // Each collected point carries its slice and point number in its state value, which OnPick
    // takes apart.
    CollectAlternatives(m_Alternatives);
    m_Alternatives.CalcBoundingBox();
    for (int id : {int(IDC_PLC_FREEHAND), int(IDC_PLC_CORRECT), int(IDOK), int(IDC_PLC_ALTERNATIVES)})
        EnableDlgItem(id, false);
    m_pWorkingLine->m_Points.clear();
    m_pWorkingLine->CalcBoundingBox();
    m_nState = 6;
    m_Alternatives.m_DisplayFlags = CObjPtCloud::kFlag3D;
    m_Alternatives.SetPointSize(3.0f);
    Redraw();
    m_nInteractionKind = 1;
    // Makes the alternatives the objects to pick from. Commit or OnEscape must set the model again
    // afterwards.
    SetObjects({&m_Alternatives});
    if (m_pView)
        m_pView->SetInteractionState(CQNLView::kStatePicking);
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
}

void CPLInlayCorrectionDlg::EnableEditButtons()
{
    const bool points = !m_pWorkingLine->m_Points.empty();
    EnableDlgItem(IDOK, points);
    EnableDlgItem(IDC_PLC_CORRECT, points);
}

void CPLInlayCorrectionDlg::OnVersion(int step)
{
    const int index = m_nVersionIndex + step;
    // A step past either end is ignored. With three versions and index 1, a step of 1 leads to
    // index 2 and disables Next, since 2 + 1 is not below 3.
    if (index < 0 || index >= static_cast<int>(m_Versions.size()))
        return;
    m_nVersionIndex = index;
    // The curve tool keeps editing the same working line.
    m_pWorkingLine->m_Points = m_Versions[index]->m_Points;
    m_pWorkingLine->CalcBoundingBox();
    EnableDlgItem(IDC_PLC_PREVIOUS, index > 0);
    EnableDlgItem(IDC_PLC_NEXT, index + 1 < static_cast<int>(m_Versions.size()));
    EnableEditButtons();
    ShowHint();
    Redraw();
}

// ---- Drawing a stroke -------------------------------------------------------------------------

void CPLInlayCorrectionDlg::OnScreenClick(int x, int y, unsigned flags)
{
    Cursor(x, y);
    float v[3];
    ViewDirection(v);
    // The reversed view direction, pointing from the model towards the viewer.
    const float back[3] = {-v[0], -v[1], -v[2]};
    if (!m_bFreehand) {
        if (m_StrokePoints.m_Points.empty()) {
            m_fPickTolerance = PickTolerance(x, y);
            int index = -1;
            float point[3];
            // The first click has to hit the line. A miss changes nothing, and the next click is
            // tried as the first one again.
            if (!m_CurveTool.PickCurvePoint(m_Cursor, back, m_fPickTolerance, index, point))
                return;
            m_nCorrectionFrom = index;
            AppendStrokePoint(point);
            if (m_pView)
                m_pView->CacheFrame();
        } else {
            AppendStrokePoint(m_Cursor);
        }
        m_CurveTool.AddCorrectionPoint(&m_StrokePoints, m_Cursor, m_nCorrectionFrom, m_nCorrectionTo, &m_StrokePreview);
        m_nState = 2;
        Repaint();
        return;
    }
    // With the control key a freehand click takes back the last segment and sets no new point.
    if (flags & kControlKey) {
        RemoveLastSegment(x, y);
        return;
    }
    m_fPickTolerance = PickTolerance(x, y);
    float model[3];
    // Clicks beside the model are ignored, because a segment end needs a point on its surface.
    if (!m_CurveTool.PickCloudPoint(m_Cursor, back, model))
        return;
    float foot[3];
    FootOnViewPlane(model, foot);
    if (m_StrokePoints.m_Points.empty() && m_DrawnLine.m_Points.empty()) {
        // m_Start keeps the point on the model itself, against which the end of the line is tested
        // later; the stroke gets its foot on the view plane.
        std::copy(model, model + 3, m_Start);
        if (m_pView) {
            m_pView->CacheFrame();
            m_pView->m_nToolCameraDrag = 1;
        }
        AppendStrokePoint(foot);
        return;
    }
    // A segment ends here: laid onto the model and appended to the drawn line.
    AppendStrokePoint(foot);
    // Notes the line's length before the segment is added, so that RemoveLastSegment can cut back
    // to it. If the line grows from 40 to 65 points, 40 is stored and removal resizes it to 40.
    m_SegmentStarts.push_back(m_DrawnLine.GetNumPoints());
    m_CurveTool.AddFreehandPoint(&m_StrokePoints, m_Cursor, &m_DrawnLine, false, &m_StrokePreview);
    m_CurveTool.ProjectCurveOntoCloud(&m_StrokePreview, &m_DrawnLine);
    m_StrokePreview.m_Points.clear();
    m_StrokePoints.m_Points.clear();
    AppendStrokePoint(foot);
    // The segment is finished and the camera may turn until the button is released, so the cached
    // frame is dropped; OnLButtonUp caches a new one for the next segment.
    m_bCameraDrag = 1;
    m_nState = 5;
    if (m_pView)
        m_pView->DropCachedFrame();
}

void CPLInlayCorrectionDlg::RemoveLastSegment(int x, int y)
{
    if (m_SegmentStarts.empty())
        return;
    const int start = m_SegmentStarts.back();
    m_SegmentStarts.pop_back();
    float removedEnd[3], last[3];
    // Read before the line is shortened; the new preview runs from the remaining end to this
    // removed one.
    LastDrawnPoint(removedEnd);
    m_DrawnLine.m_Points.resize(std::min<size_t>(start, m_DrawnLine.m_Points.size()));
    LastDrawnPoint(last);
    float first[3], second[3];
    FootOnViewPlane(last, first);
    FootOnViewPlane(removedEnd, second);
    m_StrokePreview.m_Points.clear();
    m_StrokePoints.m_Points.clear();
    AppendStrokePoint(first);
    // State 5 draws the drawn line and state 4 only the preview. Repainting once in state 5 puts
    // the shortened line into the frame that is cached next, over which state 4 then draws.
    m_nState = 5;
    if (m_pView) {
        m_pView->DropCachedFrame();
        Repaint();
        m_pView->CacheFrame();
    }
    m_nState = 4;
    m_CurveTool.AddFreehandPoint(&m_StrokePoints, second, &m_DrawnLine, false, &m_StrokePreview);
    (void)x;
    (void)y;
}

void CPLInlayCorrectionDlg::OnMouseMove(int x, int y, unsigned)
{
    // Until a click has set a first point there is nothing to preview.
    if (m_StrokePoints.m_Points.empty())
        return;
    if (!m_bFreehand && m_nState >= 2 && m_nState != 6) {
        Cursor(x, y);
        m_CurveTool.AddCorrectionPoint(&m_StrokePoints, m_Cursor, m_nCorrectionFrom, m_nCorrectionTo, &m_StrokePreview);
        Repaint();
    } else if (m_bFreehand && m_nState == 4) {
        // Reached in state 4 only: in state 5 the mouse belongs to the camera and the stroke waits
        // for the button release.
        Cursor(x, y);
        m_CurveTool.AddFreehandPoint(&m_StrokePoints, m_Cursor, &m_DrawnLine, false, &m_StrokePreview);
        Repaint();
    }
}

void CPLInlayCorrectionDlg::OnLButtonUp(int x, int y, unsigned)
{
    m_bCameraDrag = 0;
    if (m_nState != 5)
        return;
    // Cached before the switch to state 4, which does not draw the finished segments itself.
    if (m_pView)
        m_pView->CacheFrame();
    m_nState = 4;
    Cursor(x, y);
    float last[3], foot[3];
    LastDrawnPoint(last);
    // The view may have turned since the click, so the next segment's start is laid onto the
    // present view plane and the curve tool gets the new direction.
    FootOnViewPlane(last, foot);
    m_StrokePoints.m_Points.clear();
    m_StrokePreview.m_Points.clear();
    AppendStrokePoint(foot);
    float v[3];
    ViewDirection(v);
    m_CurveTool.SetViewDirection(v);
    Repaint();
}

// Ends a stroke or an alternative pick. When the end point misses its target, screen drawing is
// switched on again and the stroke goes on; without a stroke, Commit only returns the dialog to
// idle.
void CPLInlayCorrectionDlg::OnInteractionStateEnd(int)
{
    if (m_nState == 6) {
        Commit();
        return;
    }
    if (m_StrokePoints.m_Points.empty()) {
        Commit();
        return;
    }
    float v[3];
    ViewDirection(v);
    const float back[3] = {-v[0], -v[1], -v[2]};
    float foot[3];
    if (!m_bFreehand) {
        // The stroke must end on the line.
        int index = -1;
        // Tests the last cursor position with the tolerance measured at the stroke's first click.
        if (!m_CurveTool.PickCurvePoint(m_Cursor, back, m_fPickTolerance, index, foot)) {
            if (m_pView)
                m_pView->SetInteractionState(CQNLView::kStateScreenDrawing);
            return;
        }
        m_nCorrectionTo = index;
        if (m_pView) {
            m_pView->DropCachedFrame();
            m_pView->m_nToolCameraDrag = 0;
        }
        AppendStrokePoint(foot);
        m_CurveTool.AddCorrectionPoint(&m_StrokePoints, foot, m_nCorrectionFrom, m_nCorrectionTo, &m_StrokePreview);
        m_nState = 3;
        // Painted before the merge, so that state 3 shows the old line and the finished stroke
        // together.
        Repaint();
        m_CurveTool.MergeStrokeInlay(&m_StrokePreview, m_nCorrectionFrom, m_nCorrectionTo);
        Commit();
        return;
    }
    // A freehand line ends only near its start point.
    if (!m_CurveTool.PickPoint(m_Cursor, back, m_fPickTolerance, foot, m_Start)) {
        if (m_pView)
            m_pView->SetInteractionState(CQNLView::kStateScreenDrawing);
        return;
    }
    AppendStrokePoint(foot);
    // The true argument marks the closing segment; the other calls pass false.
    m_CurveTool.AddFreehandPoint(&m_StrokePoints, foot, &m_DrawnLine, true, &m_StrokePreview);
    m_CurveTool.ProjectCurveOntoCloud(&m_StrokePreview, &m_DrawnLine);
    if (m_pView) {
        m_pView->DropCachedFrame();
        m_pView->m_nToolCameraDrag = 0;
    }
    m_DrawnLine.CalcBoundingBox();
    m_nState = 3;
    Repaint();
    // Hands the finished line to the curve tool, whose curve is the working line that Commit
    // stores next.
    m_CurveTool.OrientAndSetCurve(&m_DrawnLine);
    m_SegmentStarts.clear();
    Commit();
}

void CPLInlayCorrectionDlg::Commit()
{
    // Must be worked out before the stroke is cleared below. Without a stroke or a chosen
    // alternative no version is added.
    const bool stroke = m_nState == 6 || !m_StrokePoints.m_Points.empty();
    m_StrokePoints.m_Points.clear();
    m_StrokePreview.m_Points.clear();
    m_DrawnLine.m_Points.clear();
    m_nInteractionKind = -1;
    if (m_nState == 6)
        SetObjects({m_pModel});
    if (!stroke) {
        m_nState = 1;
        ShowHint();
        EnableDlgItem(IDC_PLC_FREEHAND, true);
        EnableDlgItem(IDC_PLC_CORRECT, !m_pWorkingLine->m_Points.empty());
        return;
    }
    // A new edit discards the versions after the current one. With four versions and index 1,
    // versions 2 and 3 are deleted, the working line becomes version 2 and the index follows it.
    for (size_t i = m_nVersionIndex + 1; i < m_Versions.size(); ++i)
        delete m_Versions[i];
    m_Versions.resize(m_nVersionIndex + 1);
    m_pWorkingLine->CalcBoundingBox();
    m_Versions.push_back(m_pWorkingLine);
    m_nVersionIndex = static_cast<int>(m_Versions.size()) - 1;
    // The former working line now belongs to m_Versions, so editing goes on in a fresh copy and
    // the curve tool must follow it.
    m_pWorkingLine = NewLine(m_Versions.back());
    m_CurveTool.m_pCurve = m_pWorkingLine;
    m_nState = 1;
    ShowHint();
    EnableDlgItem(IDC_PLC_FREEHAND, true);
    EnableEditButtons();
    EnableDlgItem(IDC_PLC_PREVIOUS, true);
    EnableDlgItem(IDC_PLC_NEXT, false);
    Redraw();
}

void CPLInlayCorrectionDlg::OnPick(CQNLObject* object, int index, int, float*, unsigned)
{
    if (m_nState != 6 || object != &m_Alternatives || index < 0 || index >= m_Alternatives.GetNumPoints())
        return;
    // The upper 16 bits hold the slice and the lower 16 the point: 0x0003000C is slice 3, point
    // 12.
    const int state = m_Alternatives.m_Points[index].state;
    const int result = m_nDetectionMode == 0 ? TrackAlternative(state >> 16, state & 0xFFFF, m_pWorkingLine) : -1;
    if (result != 0)
        AfxMessageBox(StrFormat("Alternative prepline detection in %s failed", m_pModel->GetName().c_str()), MB_OK);
    EnableDlgItem(IDC_PLC_FREEHAND, true);
    if (m_pView)
        m_pView->EndInteractionState(true);
    else
        OnInteractionStateEnd(1);
}

void CPLInlayCorrectionDlg::OnEscape(unsigned, int, unsigned)
{
    if (m_nState == 6) {
        EnableDlgItem(IDC_PLC_FREEHAND, true);
        // Done here because the state is set to 1 below, and Commit gives the model back only in
        // state 6.
        SetObjects({m_pModel});
    } else if (!m_StrokePoints.m_Points.empty()) {
        if (m_pView) {
            m_pView->DropCachedFrame();
            m_pView->m_nToolCameraDrag = 0;
        }
        m_StrokePoints.m_Points.clear();
    }
    ShowHint();
    if (m_nState > 1) {
        // The state is reset and the stroke emptied before the interaction ends, so
        // OnInteractionStateEnd takes its path without a stroke and stores no version.
        m_nState = 1;
        if (m_pView)
            m_pView->EndInteractionState(true);
        else
            OnInteractionStateEnd(1);
    }
}

bool CPLInlayCorrectionDlg::PreTranslateKey(unsigned key)
{
    if (key != VK_ESCAPE)
        return false;
    OnEscape(key, 1, 0);
    return true;
}

// ---- Accept, Cancel ---------------------------------------------------------------------------

int CPLInlayCorrectionDlg::SegmentModel()
{
    m_CurveTool.ResampleCurve(m_pWorkingLine);
    m_pWorkingLine->CalcBoundingBox();
    QnlUI().BeginWaitCursor();
    CObjPtCloud* line = m_pWorkingLine;
    CQNLObject* cap = nullptr;
    CQNLObject* jaw = nullptr;
    CObjPtCloud* newLine = nullptr;
    int result = -1;
    if (m_pModel->GetType() == CQNLObject::kPtCloud && dynamic_cast<CObjPtCloud*>(m_pModel)) {
        auto* capCloud = new CObjPtCloud;
        auto* jawCloud = new CObjPtCloud;
        cap = capCloud, jaw = jawCloud;
        result = SegmentCloud(static_cast<CObjPtCloud*>(m_pModel), line, capCloud, jawCloud);
    } else if (auto* mesh = dynamic_cast<CObjTriMesh*>(m_pModel)) {
        auto* capMesh = new CObjTriMesh;
        auto* jawMesh = new CObjTriMesh;
        cap = capMesh, jaw = jawMesh;
        // Only a mesh cut yields a second line; for a point list newLine stays null.
        newLine = NewLine();
        CQNLPLDetection detector;
        result = detector.CutAlongPL(mesh, line, capMesh, jawMesh, newLine);
    }
    if (result < 0 || !cap) {
        // The line and the previous undo step stay; the user may correct and try again.
        AfxMessageBox(StrFormat("Could not segment object %s", m_pModel->GetName().c_str()), MB_OK);
        // None of the three has reached the document yet, so they are still to be deleted here;
        // those not created are null, which delete accepts.
        delete cap;
        delete jaw;
        delete newLine;
        QnlUI().EndWaitCursor();
        return -1;
    }
    CQNLDoc& doc = *m_pDoc;
    doc.m_Undo.Begin("Detect Prepline");
    // The jaw takes over the model's visibility, so a hidden model does not leave a visible jaw.
    const int visible = m_pModel->IsVisible();
    doc.AddObject(m_pModel, jaw, 1);
    jaw->SetGroupName("Jaw");
    jaw->SetVisible(visible);
    doc.AddObject(m_pModel, cap, 1);
    cap->SetGroupName("Cap");
    cap->SetColor(kRed);
    auto addLine = [&](CObjPtCloud* l, const char* group) {
        doc.AddObject(m_pModel, l, 1);
        l->SetGroupName(group);
        l->SetColor(kYellow);
        l->SetDisplayMode(CQNLObject::kPolyline);
        l->SetPointSize(3.0f);
        l->m_DisplayFlags = CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D;
    };
    addLine(line, "Prepline");
    // The document has the line now; a pointer kept here would make the destructor delete it.
    m_pWorkingLine = nullptr;
    if (newLine) {
        // With a new line from the cut, the drawn one stays in the document but hidden.
        line->SetVisible(0);
        addLine(newLine, "New Prepline");
    }
    // The model leaves the document's list but is not deleted here. The undo step takes it, and
    // PostNcDestroy still sets its colour through m_pModel.
    doc.m_Objects.UnlinkById(m_pModel->GetId());
    doc.m_Undo.StoreObject(m_pModel);
    QnlUI().ShowProgress(0);
    QnlUI().EndWaitCursor();
    return 0;
}

void CPLInlayCorrectionDlg::OnOK()
{
    if (!m_pDoc || !m_pModel || !m_pWorkingLine || m_pWorkingLine->m_Points.empty())
        return;
    // After a failed cut the dialog stays open with the working line as it was.
    if (SegmentModel() < 0)
        return;
    DestroyWindow();
}

void CPLInlayCorrectionDlg::OnCancel()
{
    delete m_pWorkingLine;
    // DrawOverlay tests this pointer and the destructor deletes it, so it must not keep the old
    // address.
    m_pWorkingLine = nullptr;
    DestroyWindow();
}

void CPLInlayCorrectionDlg::PostNcDestroy()
{
    for (CObjPtCloud* version : m_Versions)
        delete version;
    // Emptied so that the destructor does not delete the versions again.
    m_Versions.clear();
    // Set before the redraw below, so that the overlay is no longer drawn.
    m_nState = 0;
    if (m_pModel)
        m_pModel->SetColor(m_nSavedModelColor);
    Redraw();
    CInteractionDlg::PostNcDestroy();
}

void CPLInlayCorrectionDlg::DrawOverlay()
{
    if (m_nState == 0 || !m_pWorkingLine)
        return;
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    const unsigned char closedTube = CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D;
    auto drawPreview = [&] {
        // A line needs two points; a stroke with only its start shows nothing.
        if (m_StrokePreview.GetNumPoints() < 2)
            return;
        if (!glIsEnabled(GL_DEPTH_TEST))
            glClear(GL_DEPTH_BUFFER_BIT);
        DrawLine(m_StrokePreview, 0x0080FF, CQNLObject::kPolyline, 3.0f, CObjPtCloud::kFlag3D);
        glPointSize(5.0f);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_POINTS);
        // Points whose state is 1 are marked with red dots on top of the orange preview.
        for (const CQNLPt& p : m_StrokePreview.m_Points)
            if (p.state == 1)
                glVertex3f(p.x, p.y, p.z);
        glEnd();
    };
    switch (m_nState) {
    case 1:
        DrawLine(*m_pWorkingLine, kYellow, CQNLObject::kPolyline, 3.0f, closedTube);
        break;
    // The working line is not drawn in these two states, only the stroke in progress.
    case 2:
    case 4:
        drawPreview();
        break;
    case 3:
        DrawLine(*m_pWorkingLine, kYellow, CQNLObject::kPolyline, 3.0f, closedTube);
        DrawLine(m_StrokePreview, 0x4C00B3, CQNLObject::kPolyline, 3.0f, 0);
        break;
    case 5:
        DrawLine(m_DrawnLine, kYellow, CQNLObject::kPolyline, 3.0f, CObjPtCloud::kFlag3D);
        drawPreview();
        break;
    case 6:
        // The same colour as in the glColor3f call below: red 0xFF, green 0x19 and blue 0x4C are
        // about 1.0, 0.1 and 0.3.
        m_Alternatives.SetColor(0x4C19FF);
        m_Alternatives.SetPointSize(3.0f);
        glColor3f(1.0f, 0.1f, 0.3f);
        m_Alternatives.Draw(CQNLObject::kDrawFull, 0);
        break;
    default:
        break;
    }
    glDisable(GL_COLOR_MATERIAL);
}

void QnlOpenPLCorrection(CQNLObject* model, int mode, unsigned char extendedTracking)
{
    auto* dlg = new CPLInlayCorrectionDlg;
    // The mode, the tracking flag and the model are set before Create, because OnInitDialog starts
    // the detection with them.
    dlg->m_nDetectionMode = mode;
    dlg->m_bExtendedTracking = extendedTracking;
    dlg->SetObjects({model});
    // Deleted here only if no window came about; otherwise the dialog looks after itself.
    if (!dlg->Create(IDD_PL_CORRECTION))
        delete dlg;
}
