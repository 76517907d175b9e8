/*
 * Traces a line on a mesh from mouse clicks and then cuts the mesh along it. Fixed points collect
 * in m_Line, while m_Preview holds the live path from the segment start to the mouse and is
 * recomputed by UpdatePreview whenever an end or the curvature switch changes. FixSegment moves
 * preview points into the line and records where each piece began, which UndoSegment uses to take
 * it back. m_State decides which input counts: CloseLine runs once, on entering state 5, and ENTER
 * reaches Finish only in that state.
 */
#include "tools/curves/CSemiAutoPLDlg.h"

#include <GL/gl.h>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "tools/curves/CurveToolView.h"
#include "tools/curves/PathOnMesh.h"

namespace {

// Compared with squared distances, so a radius of 0.2 gives 0.2 * 0.2 = 0.04; a new radius must be
// squared as well.
constexpr float kCloseDistance2 = 0.04f; // 0.2 mm
constexpr float kRoundCorner = 0.5f;

CQNLPt PointAt(const float* p)
{
    CQNLPt q;
    q.x = p[0], q.y = p[1], q.z = p[2];
    return q;
}

// A colour value with each of its three channels scaled.
int ScaleChannels(int color, int numerator, int denominator)
{
    int out = 0;
    // Multiplying before dividing keeps 3/4 from truncating to 0: a channel of 255 becomes 765 / 4
    // = 191. Bits above the third channel are dropped.
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((color >> shift) & 255) * numerator / denominator) << shift;
    return out;
}

// The line's look: yellow tube, closed.
void StyleLine(CObjPtCloud& line)
{
    line.SetColor(0x00FFFF);
    line.SetDisplayMode(CQNLObject::kPolyline);
    line.SetPointSize(3);
    line.m_DisplayFlags = CObjPtCloud::kFlag3D | CObjPtCloud::kFlagLineClosed;
}

} // namespace

CSemiAutoPLDlg::CSemiAutoPLDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 0;
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(143), 1);
}

bool CSemiAutoPLDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    QnlUI().BeginWaitCursor();
    m_Model = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
    if (m_Model) {
        m_AStar.Init(m_Model, 1, false);
        // Read before the model is darkened below: PostNcDestroy restores this value and Finish
        // derives the Jaw colour from it.
        m_SavedColor = m_Model->GetColor();
        const float edge = m_Model->GetAverageEdgeLength();
        // FixSegment later searches this grid for the triangle under a rounded corner, so it has
        // to exist before the first segment is fixed.
        m_Model->UpdateMeshGrid(0.7f * edge);
        m_Model->UpdateEdges();
        m_Model->SetColor(ScaleChannels(m_SavedColor, 3, 4));
    }
    m_Line.m_Points.clear();
    m_Preview.m_Points.clear();
    QnlUI().EndWaitCursor();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CSemiAutoPLDlg::PostNcDestroy()
{
    if (m_Model && m_pDoc) {
        // The model may have left the document with Finish; its colour comes back either way.
        m_Model->SetColor(m_SavedColor);
    }
    // State 0 makes DrawOverlay return at once, so the update below no longer shows the line.
    m_State = 0;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}

void CSemiAutoPLDlg::RedrawView()
{
    if (m_pView)
        m_pView->Redraw();
}

void CSemiAutoPLDlg::MoveCursorTo(const float* point)
{
    QnlMoveCursorTo(m_pView, point);
}

// ---- Picking and drawing -------------------------------------------------------------------------

bool CSemiAutoPLDlg::PickModelPoint(int x, int y, int& triangle, float* point)
{
    triangle = -1;
    return m_Model && QnlPickFrontTriangle(m_pView, *m_Model, x, y, triangle, point);
}

void CSemiAutoPLDlg::OnScreenClick(int x, int y, unsigned flags)
{
    if (flags & MK_SHIFT)
        UndoSegment();
    else if (PickPoint(x, y) == 0)
        RedrawView();
}

int CSemiAutoPLDlg::PickPoint(int x, int y)
{
    int triangle = -1;
    float hit[3];
    // A closed line takes no more points, and a click beside the model changes nothing; -1 spares
    // the caller a redraw.
    if (m_State == 5 || !PickModelPoint(x, y, triangle, hit))
        return -1;
    // The first click only sets the start and goes straight to state 2. Later clicks fix a piece
    // and wait in state 3, where OnMouseMove is ignored, until OnLButtonUp returns to state 2.
    if (m_State > 1) {
        FixSegment(hit, triangle);
        m_CameraDrag = 1;
        m_State = 3;
    } else {
        QnlCopy3(m_SegStartPoint, hit);
        QnlCopy3(m_StartPoint, hit);
        QnlCopy3(m_MousePoint, hit);
        m_SegStartTri = m_MouseTri = triangle;
        if (m_pView)
            m_pView->m_nToolCameraDrag = 1;
        m_State = 2;
    }
    m_AStar.AddCurvatureSign(triangle);
    return 0;
}

void CSemiAutoPLDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (m_State != 2)
        return;
    int triangle = -1;
    float hit[3];
    if (!PickModelPoint(x, y, triangle, hit))
        return;
    m_MouseTri = triangle;
    QnlCopy3(m_MousePoint, hit);
    UpdatePreview();
    RedrawView();
}

void CSemiAutoPLDlg::UpdatePreview()
{
    m_Preview.m_Points.clear();
    if (m_SegStartTri < 0 || m_MouseTri < 0)
        return;
    // Smoothing can pull points off the surface, so the projection onto the model comes last. The
    // same m_AStar serves every preview and is reset after each search.
    m_AStar.Search(m_SegStartTri, m_SegStartPoint, m_MouseTri, m_MousePoint, &m_Preview, m_UseCurvature != 0);
    m_AStar.Reset();
    QnlSmoothTracedPath(&m_Preview, 0.1f);
    ProjectOntoModel(&m_Preview);
}

void CSemiAutoPLDlg::ProjectOntoModel(CObjPtCloud* polyline)
{
    if (m_Model)
        QnlLayPathOnMesh(*m_Model, polyline);
}

void CSemiAutoPLDlg::FixSegment(const float* point, int triangle)
{
    // The size before appending is what UndoSegment cuts back to. Except for the first piece,
    // preview point 0 is skipped because it repeats the last fixed point: a line of 40 points and
    // a whole preview of 10 give 49 points, with 40 recorded as the start.
    const size_t c = m_Line.m_Points.size();
    const size_t skip = c > 0 ? 1 : 0;
    m_SegmentStarts.push_back(static_cast<int>(c));
    m_SegmentTriangles.push_back(m_SegStartTri);
    int k = -1;
    float X[3];
    const CQNLMeshTri* near = nullptr;
    // The piece is fixed only up to X, a little before the clicked point. The rest, from X to the
    // click, becomes the new preview, so the path can still round the corner there.
    if (QnlFindPointBeforeEnd(m_Preview, kRoundCorner, k, X) == 0) {
        float s, t, distance;
        int code;
        // m_Model cannot be null here, as PickPoint calls this method only after a successful pick
        // on the model.
        near = m_Model->GetMeshGrid()->FindClosestTriangle(X, kRoundCorner, s, t, distance, code, 0);
    }
    if (near) {
        for (size_t i = skip; i <= static_cast<size_t>(k) && i < m_Preview.m_Points.size(); ++i)
            m_Line.m_Points.push_back(m_Preview.m_Points[i]);
        m_Line.m_Points.push_back(PointAt(X));
        QnlCopy3(m_SegStartPoint, X);
        // The grid returns a pointer into the model's triangle array; the difference from its
        // start is the triangle index.
        m_SegStartTri = static_cast<int>(near - m_Model->m_Triangles.data());
        QnlCopy3(m_MousePoint, point);
        m_MouseTri = triangle;
        UpdatePreview();
        return;
    }
    // With no usable point before the end, the whole preview is fixed and the next piece starts at
    // the click itself.
    for (size_t i = skip; i < m_Preview.m_Points.size(); ++i)
        m_Line.m_Points.push_back(m_Preview.m_Points[i]);
    m_Preview.m_Points.clear();
    QnlCopy3(m_SegStartPoint, point);
    QnlCopy3(m_MousePoint, point);
    m_SegStartTri = m_MouseTri = triangle;
}

void CSemiAutoPLDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    m_CameraDrag = 0;
    if (m_State == 3) {
        // The cursor goes back to the last clicked point, so the preview resumes from there even
        // if the mouse moved while the button was down.
        MoveCursorTo(m_MousePoint);
        m_State = 2;
    }
}

void CSemiAutoPLDlg::UndoSegment()
{
    if (m_SegmentStarts.empty())
        return;
    const int c = m_SegmentStarts.back();
    m_SegmentStarts.pop_back();
    // The removed piece becomes the live path again: its end turns into the mouse end and its
    // recorded start into the segment start.
    m_MouseTri = m_SegStartTri;
    m_SegStartTri = m_SegmentTriangles.back();
    m_SegmentTriangles.pop_back();
    std::vector<CQNLPt>& line = m_Line.m_Points;
    // Both points must be read before the line is shortened. With 49 points and c = 40, the mouse
    // end is point 48, the segment start is point 39, and 40 points remain. For the first piece c
    // is 0 and the start is point 0.
    if (!line.empty()) {
        QnlCopy3(m_MousePoint, &line.back().x);
        QnlCopy3(m_SegStartPoint, &line[static_cast<size_t>(std::max(c - 1, 0))].x);
    }
    if (static_cast<size_t>(c) < line.size())
        line.resize(static_cast<size_t>(c));
    m_Preview.m_Points.clear();
    m_State = 2;
    MoveCursorTo(m_MousePoint);
    UpdatePreview();
    RedrawView();
}

void CSemiAutoPLDlg::OnInteractionStateEnd(int redraw)
{
    if (m_State == 5)
        return;
    // Right after the first click the mouse point equals the start point, so distance alone would
    // close an empty line. CloseLine also relies on at least one point, since it divides by the
    // count.
    if (!m_Line.m_Points.empty() && QnlDistance2(m_MousePoint, m_StartPoint) < kCloseDistance2) {
        CloseLine();
        m_Line.m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
        if (m_pView)
            m_pView->m_nToolCameraDrag = 0;
        m_State = 5;
        if (m_pApp)
            m_pApp->SetStatusText(QnlLoadString(144), 1);
        RedrawView();
    } else if (m_pView) {
        m_pView->SetInteractionState(1);
    }
}

void CSemiAutoPLDlg::CloseLine()
{
    std::vector<CQNLPt>& preview = m_Preview.m_Points;
    // Keeps the preview size when no preview point lies near the start; otherwise the first one
    // that does ends the copied part, and the tail after it is dropped.
    size_t i = preview.size();
    for (size_t k = 0; k < preview.size(); ++k)
        if (QnlDistance2(&preview[k].x, m_StartPoint) < kCloseDistance2) {
            i = k;
            break;
        }
    for (size_t k = 0; k < i; ++k)
        m_Line.m_Points.push_back(preview[k]);
    CQNLPtCloudFunc cloud;
    // The mean spacing of the drawn line, used to fill the closing gap about as densely: length 60
    // with 120 points gives 0.5.
    const float spacing = cloud.PolylineLength(&m_Line, 0) / static_cast<float>(m_Line.m_Points.size());
    CQNLPt from;
    if (i < preview.size())
        from = preview[i];
    else if (!preview.empty())
        from = preview.back();
    else
        from = m_Line.m_Points.back();
    m_Preview.m_Points = {from, PointAt(m_StartPoint)};
    CObjPtCloud work;
    if (spacing > 0)
        cloud.Densify(&m_Preview, &work, spacing);
    ProjectOntoModel(&work);
    // Written as k + 1 < size because the size is unsigned: for an empty bridge, size - 1 would
    // wrap to a huge number. Both ends of the bridge are left out.
    for (size_t k = 1; k + 1 < work.m_Points.size(); ++k)
        m_Line.m_Points.push_back(work.m_Points[k]);
    m_Preview.m_Points.clear();
}

// ---- Keys ----------------------------------------------------------------------------------------

void CSemiAutoPLDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == VK_RETURN && m_State == 5) {
        Finish();
    } else if (key == VK_CONTROL && m_UseCurvature == 1) {
        m_UseCurvature = 0;
        if (m_State == 2) {
            UpdatePreview();
            RedrawView();
        }
    } else if (key == VK_ESCAPE) {
        OnEscape(key, repeat, flags);
    }
}

void CSemiAutoPLDlg::OnKeyUp(unsigned key, int repeat, unsigned flags)
{
    if (key != VK_CONTROL || m_UseCurvature != 0)
        return;
    m_UseCurvature = 1;
    if (m_State == 2) {
        UpdatePreview();
        RedrawView();
    }
}

bool CSemiAutoPLDlg::PreTranslateKey(unsigned key)
{
    // Consumed in every state, so ENTER does nothing until the line is closed.
    if (key == VK_RETURN) {
        if (m_State == 5)
            Finish();
        return true;
    }
    if (key == VK_ESCAPE) {
        OnEscape(key, 1, 0);
        return true;
    }
    return false;
}

// ---- Finish --------------------------------------------------------------------------------------

void CSemiAutoPLDlg::Finish()
{
    if (!m_pDoc || !m_Model) {
        DestroyWindow();
        return;
    }
    CQNLToolboxCommand command(*m_pDoc, "Semiautomated Prepline");
    auto* cap = new CObjTriMesh;
    auto* jaw = new CObjTriMesh;
    auto* line = new CObjPtCloud;
    const float edge = m_Model->GetAverageEdgeLength();
    m_Line.CalcBoundingBox();
    CObjPtCloud curve;
    CQNLPtCloudFunc cloud;
    // The cut uses a copy resampled to 200 points; m_Line keeps the drawn points for the fallback
    // below.
    cloud.ResampleByCount(&m_Line, &curve, 200);
    CQNLClipMesh clip;
    int result = clip.SplitMesh(m_Model, &curve, true, cap, jaw, line, 0, 75, 5.0f * edge);
    // Short edges are collapsed in the cap only, in place. A failure here takes the same fallback
    // as a failed cut.
    if (result == 0) {
        CQNLCollapseEdge collapse;
        result = collapse.CollapseShortEdges(cap, cap, 0.5f * cap->GetAverageEdgeLength(), true, -1);
    }
    if (result == 0) {
        command.AddResult(m_Model, cap, 1, "Clipped", false);
        cap->SetName("Cap");
        command.AddResult(m_Model, jaw, 1, "Clipped", false);
        jaw->SetName("Jaw");
        jaw->SetColor(ScaleChannels(m_SavedColor, 1, 3));
        command.AddResult(m_Model, line, 1, "Prepline", false);
        StyleLine(*line);
        // Done after the three AddResult calls that still take the model as an argument.
        command.MoveToUndo(m_Model);
    } else {
        // The two meshes were not handed to the command, so they are freed here. The line is still
        // stored, with the points as drawn, and the model stays in place.
        delete cap;
        delete jaw;
        line->m_Points = m_Line.m_Points;
        command.AddResult(m_Model, line, 1, "Prepline", false);
        StyleLine(*line);
    }
    DestroyWindow();
}

void CSemiAutoPLDlg::DrawOverlay()
{
    if (m_State == 0 || !m_pView)
        return;
    // Saves the colour, lighting and enable state changed below, so the rest of the view's drawing
    // is unaffected.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    for (CObjPtCloud* line : {&m_Line, &m_Preview}) {
        line->SetDisplayMode(CQNLObject::kPolyline);
        line->SetPointSize(3);
    }
    glColor3f(1, 1, 0);
    m_Line.Draw(CQNLObject::kDrawFull, 0);
    if (m_State == 2 || m_State == 3) {
        // The preview colour shows the search mode: orange with curvature, pink while CTRL is
        // held.
        if (m_UseCurvature)
            glColor3f(1, 0.5f, 0);
        else
            glColor3f(1, 0, 0.5f);
        m_Preview.Draw(CQNLObject::kDrawFull, 0);
        glColor3f(0, 0.1f, 1);
        // Converting 6 pixels to a world length keeps the start ball about the same size on screen
        // at any zoom.
        m_pView->DrawSphere(m_StartPoint, m_pView->PixelsToWorldLength(6), true);
    }
    glPopAttrib();
}

CSemiAutoPLDlg* QnlOpenSemiAutoPrepline(CObjTriMesh* model)
{
    auto* tool = new CSemiAutoPLDlg;
    tool->SetObjects({model});
    if (!tool->Create(357)) {
        delete tool;
        return nullptr;
    }
    return tool;
}
