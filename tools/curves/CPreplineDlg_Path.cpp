// The curve-definition dialog's path tracing while "Colored" is checked: picks on the surface
// between which the vertex path search traces the cheapest path (weighted by the colour
// marking or the curvature), a live preview to the cursor, the right button to finish, SHIFT
// to take back a piece, and the middle button to track a whole colour marking.
#include <algorithm>
#include <cmath>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/curves/CurveToolView.h"
#include "tools/curves/PathOnMesh.h"

namespace {

// Compared with squared distances, so no root is taken: a point 0.4 away gives 0.16 and counts as
// close, one 0.6 away gives 0.36 and does not.
constexpr float kCloseDistance2 = 0.25f;  // 0.5 mm
// A plain length, not a square like the constant above. ContinuePath uses it both for how far
// before the end of the preview B lies and as the search radius around B.
constexpr float kRoundCorner = 0.5f;

// The densified straight segment from a to b at the step, laid on the mesh; its inner points
// (not a and b) are appended to the line.
void AppendStraightPiece(const CObjTriMesh& mesh, const float* a, const float* b, float step, CObjPtCloud& line)
{
    CObjPtCloud segment, dense;
    CQNLPt p;
    p.x = a[0], p.y = a[1], p.z = a[2];
    segment.m_Points.push_back(p);
    p.x = b[0], p.y = b[1], p.z = b[2];
    segment.m_Points.push_back(p);
    CQNLPtCloudFunc cloud;
    // A step of zero leaves the dense line empty, and then nothing is appended. ClosePathOnto
    // passes zero when there are no drawn points to take a spacing from.
    if (step > 0)
        cloud.Densify(&segment, &dense, step);
    QnlLayPathOnMesh(mesh, &dense);
    // Written as k + 1 < size because size - 1 would wrap round on an empty line. Of five dense
    // points, 1 to 3 are appended; the callers deal with the two ends.
    for (size_t k = 1; k + 1 < dense.m_Points.size(); ++k)
        line.m_Points.push_back(dense.m_Points[k]);
}

} // namespace

void CPreplineDlg::LayOnSurface(CObjPtCloud* polyline)
{
    if (m_pSurface)
        QnlLayPathOnMesh(*m_pSurface, polyline);
}

// Called at the first pick of a freehand path or a correction, so the point picked there sets what
// the later searches prefer. Without the colour tool the curvature at the triangle is used instead
// of the colour. Needs a surface and a valid triangle.
void CPreplineDlg::WeightsForNewLine(int triangle, const float* P)
{
    if (!IsDlgButtonChecked(IDC_PL_COLORED))
        return;
    if (!m_bColorToolAvailable) {
        m_AStar.AddCurvatureSign(triangle);
        return;
    }
    // The colour comes as blue, green, red; the path search takes red, green, blue.
    unsigned char bgr[3];
    QnlColorAtPoint(*m_pSurface, triangle, P, bgr);
    m_AStar.UpdateColorWeights(bgr[2], bgr[1], bgr[0]);
}

// ---- Clicks --------------------------------------------------------------------------------------

bool CPreplineDlg::FreehandPathClick(int x, int y)
{
    int triangle = -1;
    float hit[3];
    if (!PickSurfaceTriangle(x, y, triangle, hit))
        return false;
    // From 12 on a path is under way and the pick ends a piece; below that it is the first pick,
    // which only sets the start and adds no points.
    if (m_nDrawState >= 12) {
        ContinuePath(hit, triangle);
    } else {
        // Anchor, start and cursor coincide at first. The anchor moves on with each piece, while
        // the start stays for the closing test and the marker.
        QnlCopy3(m_Anchor, hit);
        QnlCopy3(m_PathStart, hit);
        QnlCopy3(m_PathCursor, hit);
        m_nAnchorTri = m_nCursorTri = triangle;
        MarkViewDrawing(true);
        WeightsForNewLine(triangle, hit);
    }
    if (m_nMode != -3)
        m_bStrokeInProgress = true;
    // 13 means the button is still down: PathPreview ignores this state, so the preview stands
    // still until OnLButtonUp turns it into 12.
    m_nDrawState = 13;
    return true;
}

// The first click has to hit the existing line and fixes where the correction leaves it; later
// clicks add pieces just as in freehand drawing.
bool CPreplineDlg::CorrectionPathClick(int x, int y)
{
    int triangle = -1;
    float hit[3];
    if (!PickSurfaceTriangle(x, y, triangle, hit))
        return false;
    if (m_nDrawState >= 20) {
        ContinuePath(hit, triangle);
        if (m_nMode != -3)
            m_bStrokeInProgress = true;
        m_nDrawState = 21;
        return true;
    }
    float D[3], point[3];
    ViewDirection(D);
    if (!m_Correction.PickVisibleCurvePoint(m_Cursor, D, m_fPickTolerance, m_nCorrectFrom, point))
        return false;
    int segment = -1;
    float foot[3];
    // The point of the line nearest to the surface hit is preferred; the point found along the
    // view ray serves when none lies within the tolerance.
    if (!m_Correction.FindNearestCurvePoint(hit, m_fPickTolerance, segment, foot))
        QnlCopy3(foot, point);
    float projected[3];
    // The path search needs a triangle as well as a point, so the foot is projected onto the mesh.
    // If that fails, the click is refused before the anchor or the state changes.
    const CQNLMeshTri* tri = m_pSurface->ProjectPoint(foot, 0.5f, projected);
    if (!tri)
        return false;
    QnlCopy3(m_Anchor, foot);
    QnlCopy3(m_PathStart, foot);
    QnlCopy3(m_PathCursor, foot);
    // The index is the distance of the returned pointer from the start of the triangle array, so
    // the pointer has to be into m_Triangles of this same surface.
    m_nAnchorTri = m_nCursorTri = static_cast<int>(tri - m_pSurface->m_Triangles.data());
    MarkViewDrawing(true);
    // Straight to 20, not 21, so the preview follows the cursor at once without waiting for the
    // button to come up.
    m_nDrawState = 20;
    WeightsForNewLine(m_nAnchorTri, m_Anchor);
    return true;
}

// Takes the preview over into the drawn line and moves the anchor on. The line's length and the
// anchor triangle from before the piece go onto two stacks, which TakeBackPathPiece pops together,
// so both pushes have to come before anything is changed.
void CPreplineDlg::ContinuePath(const float* P, int triangle)
{
    // The preview begins at the anchor, where the drawn line already ends, so its first point is
    // left out unless the drawn line is still empty.
    const size_t h = m_DrawnLine.m_Points.empty() ? 0 : 1;
    m_PathCounts.push_back(static_cast<int>(m_DrawnLine.m_Points.size()));
    m_PathTriangles.push_back(m_nAnchorTri);
    int k = -1;
    float B[3];
    float s, t, distance;
    int code;
    // Stays null if the preview has no point that far before its end or if no triangle lies near
    // B. In both cases the whole preview is taken and P becomes the anchor.
    const CQNLMeshTri* near = nullptr;
    if (QnlFindPointBeforeEnd(m_PathPreview, kRoundCorner, k, B) == 0)
        near = m_pSurface->GetMeshGrid()->FindClosestTriangle(B, kRoundCorner, s, t, distance, code, 0);
    std::vector<CQNLPt>& preview = m_PathPreview.m_Points;
    if (near) {
        // The last 0.5 mm before the picked point is traced again from B, which rounds the corner.
        for (size_t i = h; i <= static_cast<size_t>(k) && i < preview.size(); ++i)
            m_DrawnLine.m_Points.push_back(preview[i]);
        CQNLPt b;
        b.x = B[0], b.y = B[1], b.z = B[2];
        m_DrawnLine.m_Points.push_back(b);
        preview.erase(preview.begin(), preview.begin() + std::min(preview.size(), static_cast<size_t>(k)));
        // The next piece starts at B, not at the picked point. The stretch from B to P exists only
        // in the preview, and the next mouse move replaces it with a path from B to the new
        // cursor.
        QnlCopy3(m_Anchor, B);
        m_nAnchorTri = static_cast<int>(near - m_pSurface->m_Triangles.data());
        QnlCopy3(m_PathCursor, P);
        m_nCursorTri = triangle;
        RecomputePathPreview();
    } else {
        for (size_t i = h; i < preview.size(); ++i)
            m_DrawnLine.m_Points.push_back(preview[i]);
        preview.clear();
        QnlCopy3(m_Anchor, P);
        QnlCopy3(m_PathCursor, P);
        m_nAnchorTri = m_nCursorTri = triangle;
    }
    m_DrawnLine.CalcBoundingBox();
}

// Undoes one ContinuePath. With counts 0 and 40 and 75 drawn points, c is 40: the cursor goes to
// point 74, the anchor to point 39, and the line shrinks to 40 points. With c at 0 the line
// becomes empty.
void CPreplineDlg::TakeBackPathPiece()
{
    if (m_PathCounts.empty())
        return;
    const int c = m_PathCounts.back();
    m_PathCounts.pop_back();
    // The old anchor triangle belongs to the end of the removed piece and so becomes the cursor's;
    // it has to be saved before the popped one overwrites it.
    m_nCursorTri = m_nAnchorTri;
    m_nAnchorTri = m_PathTriangles.back();
    m_PathTriangles.pop_back();
    std::vector<CQNLPt>& drawn = m_DrawnLine.m_Points;
    // Both points are read before the line is shortened, because the cursor point lies in the part
    // that is cut off.
    if (!drawn.empty()) {
        QnlCopy3(m_PathCursor, &drawn.back().x);
        QnlCopy3(m_Anchor, &drawn[static_cast<size_t>(std::clamp(c - 1, 0, static_cast<int>(drawn.size()) - 1))].x);
    }
    if (static_cast<size_t>(c) < drawn.size())
        drawn.resize(static_cast<size_t>(c));
    m_PathPreview.m_Points.clear();
    // Back to the waiting state, so the preview runs again from the restored anchor even if the
    // button was held.
    m_nDrawState = m_bFreehandChosen ? 12 : 20;
    MoveCursorTo(m_PathCursor);
    RecomputePathPreview();
    RedrawView();
}

// ---- Preview -------------------------------------------------------------------------------------

void CPreplineDlg::PathPreview(int x, int y)
{
    if (m_nDrawState != 12 && m_nDrawState != 20)
        return;
    int triangle = -1;
    float hit[3];
    if (PickSurfaceTriangle(x, y, triangle, hit)) {
        m_nCursorTri = triangle;
        QnlCopy3(m_PathCursor, hit);
        RecomputePathPreview();
    }
    // Needs drawn points, because right after the first pick the cursor still lies on the start
    // and the marker would show a closed line at once.
    m_bNearStart = !m_DrawnLine.m_Points.empty() && QnlDistance2(m_PathCursor, m_PathStart) < kCloseDistance2;
    RedrawView();
}

// Traces from anchor to cursor. The preview is emptied first, so without a surface or with a
// negative triangle it stays empty instead of showing an old path.
void CPreplineDlg::RecomputePathPreview()
{
    m_PathPreview.m_Points.clear();
    if (!m_pSurface || m_nAnchorTri < 0 || m_nCursorTri < 0)
        return;
    m_AStar.Search(m_nAnchorTri, m_Anchor, m_nCursorTri, m_PathCursor, &m_PathPreview, m_bWeighted);
    m_AStar.Reset();
    // Smoothing moves points off the mesh, so the path is laid on the surface after it, not
    // before.
    QnlSmoothTracedPath(&m_PathPreview, -1.0f);
    LayOnSurface(&m_PathPreview);
}

// ---- Finishing -----------------------------------------------------------------------------------

void CPreplineDlg::ClosePathOnto(const float* target)
{
    // Ends the drawn line at the target: the preview is followed to its first point within 0.5 mm,
    // then a straight piece leads over. If point 27 is the first one near, points 0 to 26 are
    // copied and the piece runs from 27. If none is near, it runs from the last preview point.
    std::vector<CQNLPt>& preview = m_PathPreview.m_Points;
    m_PathCounts.push_back(static_cast<int>(m_DrawnLine.m_Points.size()));
    size_t i = preview.empty() ? 0 : preview.size() - 1;
    for (size_t k = 0; k < preview.size(); ++k)
        if (QnlDistance2(&preview[k].x, target) <= kCloseDistance2) {
            i = k;
            break;
        }
    const size_t upto = std::max<size_t>(i, 1);
    for (size_t k = 0; k < upto && k < preview.size(); ++k)
        m_DrawnLine.m_Points.push_back(preview[k]);
    const float* from = preview.empty() ? (m_DrawnLine.m_Points.empty() ? target : &m_DrawnLine.m_Points.back().x)
                                        : &preview[i].x;
    CQNLPtCloudFunc cloud;
    const size_t count = m_DrawnLine.m_Points.size();
    // The mean spacing of the drawn line, so the straight piece is about as dense as the rest: a
    // length of 30 over 300 points gives a step of 0.1.
    const float step = count > 0 ? cloud.PolylineLength(&m_DrawnLine, 0) / static_cast<float>(count) : 0.0f;
    // Copied out because from can point into the drawn line, whose storage may move when
    // AppendStraightPiece adds points to it.
    float start[3];
    QnlCopy3(start, from);
    AppendStraightPiece(*m_pSurface, start, target, step, m_DrawnLine);
    preview.clear();
}

// False means the line goes on: FinishDrawing then resumes drawing. That happens when no piece has
// been taken yet, or when the cursor is away from the start and open lines are not allowed.
bool CPreplineDlg::FinishFreehandPath()
{
    if (m_DrawnLine.m_Points.empty())
        return false;
    const bool closes = QnlDistance2(m_PathCursor, m_PathStart) <= kCloseDistance2;
    if (!closes && !m_bOpenLine)
        return false;
    m_bLineEndsOpen = !closes;
    m_ControlPoints.m_bClosed = closes;
    if (closes) {
        ClosePathOnto(m_PathStart);
    } else {
        // An open line takes the rest of the preview up to the cursor, without the first point,
        // which repeats the last drawn one.
        m_PathCounts.push_back(static_cast<int>(m_DrawnLine.m_Points.size()));
        const size_t from = m_DrawnLine.m_Points.empty() ? 0 : 1;
        for (size_t k = from; k < m_PathPreview.m_Points.size(); ++k)
            m_DrawnLine.m_Points.push_back(m_PathPreview.m_Points[k]);
        m_PathPreview.m_Points.clear();
        m_PathCounts.push_back(static_cast<int>(m_DrawnLine.m_Points.size()) - 1);
    }
    MarkViewDrawing(false);
    m_pLine->m_Points = m_DrawnLine.m_Points;
    m_pLine->CalcBoundingBox();
    // The direction is turned only after the points are complete, since the sign of the area in XY
    // depends on the whole line.
    if (OrientsLines()) {
        CQNLPtCloudFunc cloud;
        if (!cloud.HasPositiveAreaXY(m_pLine))
            std::reverse(m_pLine->m_Points.begin(), m_pLine->m_Points.end());
    }
    m_nDrawState = 15;
    RedrawView();
    return true;
}

// Joins the traced path to the line at both ends and puts it in place of the part between
// m_nCorrectFrom and m_nCorrectTo. If the cursor is not near the line it returns false before
// anything is changed, so the user can go on.
bool CPreplineDlg::FinishCorrectionPath()
{
    int to = -1;
    float foot[3];
    if (!m_Correction.FindNearestCurvePoint(m_PathCursor, m_fPickTolerance, to, foot))
        return false;
    m_nCorrectTo = to;
    QnlCopy3(m_PathStart, foot);
    ClosePathOnto(foot);
    // Join the start: the leading points near the line's point at the start of the correction
    // give way to a straight piece from that point.
    std::vector<CQNLPt>& drawn = m_DrawnLine.m_Points;
    if (m_nCorrectFrom >= 0 && m_nCorrectFrom < static_cast<int>(m_pLine->m_Points.size()) && !drawn.empty()) {
        const float* from = &m_pLine->m_Points[static_cast<size_t>(m_nCorrectFrom)].x;
        size_t i = 0;
        // Stops at the last point at the latest, so drawn[i] is valid even if the whole path lies
        // near the start.
        while (i + 1 < drawn.size() && QnlDistance2(&drawn[i].x, from) <= kCloseDistance2)
            ++i;
        CQNLPtCloudFunc cloud;
        const float step = cloud.PolylineLength(&m_DrawnLine, 0) / static_cast<float>(drawn.size());
        CObjPtCloud joined;
        CQNLPt first = m_pLine->m_Points[static_cast<size_t>(m_nCorrectFrom)];
        joined.m_Points.push_back(first);
        float a[3], b[3];
        QnlCopy3(a, from);
        QnlCopy3(b, &drawn[i].x);
        AppendStraightPiece(*m_pSurface, a, b, step, joined);
        joined.m_Points.insert(joined.m_Points.end(), drawn.begin() + static_cast<std::ptrdiff_t>(i), drawn.end());
        drawn = std::move(joined.m_Points);
    }
    m_Correction.UpdateStrokeDirection(&m_DrawnLine, 0, m_nCorrectFrom);
    MarkViewDrawing(false);
    m_SegmentStarts.push_back(static_cast<int>(drawn.size()));
    const int lastIndex = static_cast<int>(drawn.size()) - 1;
    // A state of -1 marks an ordinary point; numbers from 0 mark control points in order. Counts
    // of 0, 40 and 75 with last index 90 give points 0, 40 and 75 the states 0, 1 and 2, and the
    // last point 3.
    for (CQNLPt& p : drawn)
        p.state = -1;
    int entries = 0;
    for (int count : m_PathCounts)
        if (count < lastIndex && count >= 0)
            drawn[static_cast<size_t>(count)].state = entries++;
    if (lastIndex >= 0)
        drawn.back().state = entries;
    m_SegmentStarts.clear();
    if (m_bLineEndsOpen)
        m_Correction.ReplaceCurvePart(&m_DrawnLine, m_nCorrectFrom, m_nCorrectTo);
    else
        m_Correction.MergeStrokeIntoCurve(&m_DrawnLine, m_nCorrectFrom, m_nCorrectTo);
    m_pLine->CalcBoundingBox();
    m_nDrawState = 15;
    return true;
}

void CPreplineDlg::AbandonPath()
{
    if (!m_DrawnLine.m_Points.empty()) {
        MarkViewDrawing(false);
        m_DrawnLine.m_Points.clear();
    }
    // Cleared separately from the drawn line, because the preview can hold points before the first
    // piece has been taken over.
    m_PathPreview.m_Points.clear();
    ReturnToIdle();
}

// ---- Colour-mark tracking ------------------------------------------------------------------------

void CPreplineDlg::OnMButtonDown(int x, int y, unsigned flags)
{
    TrackColorMarking(x, y);
}

void CPreplineDlg::TrackColorMarking(int x, int y)
{
    if (!IsDlgButtonChecked(IDC_PL_COLORED) || !m_bFreehandChosen || !m_pSurface)
        return;
    m_bFreehandChosen = false;
    int triangle = -1;
    float hit[3];
    if (!PickSurfaceTriangle(x, y, triangle, hit))
        return;
    unsigned char bgr[3];
    QnlColorAtPoint(*m_pSurface, triangle, hit, bgr);
    m_bLineEndsOpen = m_bOpenLine;
    // The tool writes its result into m_pLine, so the line is emptied first; points found in it
    // afterwards are the sign that the tracking worked.
    m_pLine->m_Points.clear();
    CQNLToolRequest request{EQnlTool::kTrackColorMarking, "Colour-marking tracking", triangle,
                            {m_pSurface, m_pLine}};
    request.option = m_bOpenLine ? 1 : 0;
    request.values = {hit[0], hit[1], hit[2], static_cast<float>(bgr[0]), static_cast<float>(bgr[1]),
                      static_cast<float>(bgr[2])};
    const bool available = m_pDoc && CQNLToolEntryPoints::Get().Open(*m_pDoc, request);
    // A message appears only if the tool ran and found nothing; if it could not be opened, the
    // dialog just goes back to idle.
    if (!available || m_pLine->m_Points.empty()) {
        if (available)
            AfxMessageBox(QnlLoadString(401));
        m_nDrawState = 1;
        if (m_pView)
            m_pView->EndInteractionState(true);
        return;
    }
    SetControlPointsEvery5mm();
    // Ending the interaction would otherwise come through OnInteractionStateEnd to FinishDrawing,
    // which is for lines drawn by hand; this line is already complete.
    m_bSuppressStateEnd = true;
    if (m_pView)
        m_pView->EndInteractionState(true);
    m_bSuppressStateEnd = false;
    m_pLine->CalcBoundingBox();
    if (OrientsLines()) {
        CQNLPtCloudFunc cloud;
        if (!cloud.HasPositiveAreaXY(m_pLine))
            std::reverse(m_pLine->m_Points.begin(), m_pLine->m_Points.end());
    }
    m_ControlPoints.m_bClosed = !m_bOpenLine;
    NewLineVersion();
}
