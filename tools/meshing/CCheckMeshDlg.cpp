/*
 * Analyses one mesh when the dialog opens and paints the findings in every redraw. The checks
 * leave their findings as point pairs, single points or triangle pointers, and OnInitDialog is the
 * one place that runs them. The check boxes change only m_Flags, which Shows looks up through
 * kFlagIds, so toggling a kind costs a repaint and no new analysis. m_RedundantTriangles points
 * into the mesh's own triangle array, so that array must not be reallocated while the dialog is
 * open.
 */
#include "tools/meshing/CCheckMeshDlg.h"

#include <GL/gl.h>

#include <cmath>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"

CCheckMeshDlg::CCheckMeshDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
    // Each lambda keeps its own copy of id, so one handler can serve all eight boxes.
    for (int id : kFlagIds)
        OnClicked(id, [this, id] { OnToggleFinding(id); });
    OnClicked(IDC_CLEAR_PICK, [this] { OnClearPick(); });
}

bool CCheckMeshDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    for (int i = 0; i < 8; ++i)
        CheckDlgButton(kFlagIds[i], m_Flags[i]);
    m_nPickedTriangle = -1;
    // Only the first object is checked. With no object, or one of another type, m_pMesh stays null
    // and the dialog opens without findings.
    m_pMesh = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
    if (!m_pMesh)
        return true;
    CQNLMeshFunc func;
    CQNLWaitCursor wait;
    auto status = [this](const char* text) {
        if (m_pApp)
            m_pApp->SetStatusText(text, 0);
    };
    status("Analyzing Mesh...");
    // Read before the mode is replaced, because OnCancel restores this value.
    m_nSavedDisplayMode = m_pMesh->GetDisplayMode();
    m_pMesh->SetDisplayMode(CQNLObject::kFlatWireframe);
    m_pMonitor->Log("\n\n\n" + m_pMesh->GetName() + "\n\n");
    m_pMesh->UpdateEdges();

    std::string lines[7];
    status("Analyzing open edges...");
    func.CheckOpenEdges(lines[0], &m_OpenEdges, m_pMesh);
    status("Analyzing multi-neighbor edges...");
    func.CheckMultiNeighbourEdges(lines[1], &m_MultiNeighbourEdges, m_pMesh);
    status("Analyzing single vertex connections...");
    func.CheckSingleVertexConnections(lines[2], &m_SingleVertexConnections, m_pMesh);
    status("Analyzing inconsistent normals...");
    func.CheckInconsistentNormals(lines[3], &m_InconsistentNormals, m_pMesh);
    status("Analyzing redundant triangles...");
    func.CheckRedundantTriangles(lines[4], m_RedundantTriangles, m_pMesh);
    status("Analyzing degenerated triangles...");
    func.CheckDegeneratedTriangles(lines[5], &m_DegeneratedTriangles, m_pMesh);
    status("Analyzing deviated normals...");
    lines[6] = func.CheckDeviatedNormals(&m_DeviatedNormals, m_pMesh);

    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    AppendResultText(text);
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    status("Ready");
    return true;
}

void CCheckMeshDlg::AppendResultText(const std::string& text)
{
    // The whole text is kept in the member, since setting the control's text replaces what it
    // showed before.
    m_ResultText += text;
    SetDlgItemText(IDC_RESULT, m_ResultText);
    SetScrollPos(IDC_RESULT, 100);
    LineScroll(IDC_RESULT, 2);
}

void CCheckMeshDlg::OnToggleFinding(int id)
{
    // Position i in kFlagIds is also the position in m_Flags; an id that is not listed changes
    // nothing.
    for (int i = 0; i < 8; ++i)
        if (kFlagIds[i] == id)
            m_Flags[i] = m_Flags[i] == 1 ? 0 : 1;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCheckMeshDlg::OnClearPick()
{
    // Only the number is reset here; the next DrawOverlay sees -1 and empties the banner text.
    m_nPickedTriangle = -1;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCheckMeshDlg::OnCancel()
{
    if (m_pMesh)
        m_pMesh->SetDisplayMode(m_nSavedDisplayMode);
    CInteractionDlg::OnCancel();
}

void CCheckMeshDlg::OnPick(CQNLObject* object, int, int code, float* hit, unsigned)
{
    auto* mesh = dynamic_cast<CObjTriMesh*>(object);
    // The triangle number arrives in code, not in index. A pick that fails this test leaves the
    // former triangle marked.
    if (!mesh || code < 0 || code >= mesh->GetNumTriangles())
        return;
    m_nPickedTriangle = code;
    for (int k = 0; k < 3; ++k)
        m_Hit[k] = hit[k];
    const CQNLMeshTri& t = mesh->m_Triangles[static_cast<size_t>(code)];
    // The corners are copied, so the overlay can draw the triangle without knowing which mesh was
    // picked; it need not be m_pMesh.
    for (int c = 0; c < 3; ++c) {
        const CQNLPt& p = mesh->m_Points[static_cast<size_t>(t.v[c])];
        m_Corners[c][0] = p.x, m_Corners[c][1] = p.y, m_Corners[c][2] = p.z;
    }
    m_BannerText = StrFormat("triangle %d, vertices: %d  %d  %d", code, t.v[0], t.v[1], t.v[2]);
    m_pMonitor->Log(m_BannerText + "\n");
}

bool CCheckMeshDlg::Shows(int id) const
{
    for (int i = 0; i < 8; ++i)
        if (kFlagIds[i] == id)
            return m_Flags[i] == 1;
    return false;
}

void CCheckMeshDlg::DrawMarker(const float* m, const float* n, float a, float b) const
{
    // Opens its own glBegin block, so callers must have closed theirs. The offsets scale n as it
    // comes: from a point at z = 5 with n = (0, 0, 1), a = 2 and b = 10, the line runs from z = 7
    // to z = 15.
    if (!Shows(IDC_SHOW_MARKS))
        return;
    glBegin(GL_LINES);
    glVertex3f(m[0] + a * n[0], m[1] + a * n[1], m[2] + a * n[2]);
    glVertex3f(m[0] + b * n[0], m[1] + b * n[1], m[2] + b * n[2]);
    glEnd();
}

void CCheckMeshDlg::DrawPairs(const CObjPtCloud& pairs, bool coincidingAsPoints, float a, float b) const
{
    const std::vector<CQNLPt>& p = pairs.m_Points;
    // Testing i + 1 instead of size() - 1 avoids an unsigned wrap on an empty cloud and skips an
    // unpaired last point: of five points, 0-1 and 2-3 are drawn and 4 is left out.
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
        const CQNLPt &u = p[i], &v = p[i + 1];
        // A segment between equal points has no length to see, so a tool point stands in for it,
        // without a marker. Its colour is read back from OpenGL, because the caller has set it
        // there and QnlDrawToolPoint wants it as arguments.
        if (coincidingAsPoints && u.x == v.x && u.y == v.y && u.z == v.z) {
            const float at[3] = {u.x, u.y, u.z};
            float color[4];
            glGetFloatv(GL_CURRENT_COLOR, color);
            QnlDrawToolPoint(at, 5, color[0], color[1], color[2]);
            continue;
        }
        glBegin(GL_LINE_STRIP);
        glVertex3f(u.x, u.y, u.z);
        glVertex3f(v.x, v.y, v.z);
        glEnd();
        // The mean of the end normals, not normalised: the marker shrinks where they diverge.
        const float m[3] = {(u.x + v.x) / 2, (u.y + v.y) / 2, (u.z + v.z) / 2};
        const float n[3] = {(u.nx + v.nx) / 2, (u.ny + v.ny) / 2, (u.nz + v.nz) / 2};
        DrawMarker(m, n, a, b);
    }
}

void CCheckMeshDlg::DrawOverlay()
{
    // Saves the depth test setting, which glPopAttrib restores before the banner is drawn.
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    float pixel = 0.0f;
    if (m_pDrawingView) {
        float p0[3], p1[3];
        // Measures one pixel in world units by unprojecting two neighbouring pixels at the same
        // depth. If they lie 0.05 apart, the markers run from 0.5 to 2.5 units off the surface,
        // whatever the zoom. Without a drawing view pixel stays 0 and the markers have no length.
        m_pDrawingView->m_OpenGLFunc.UnProject(100, 100, 0.1, p0[0], p0[1], p0[2]);
        m_pDrawingView->m_OpenGLFunc.UnProject(101, 100, 0.1, p1[0], p1[1], p1[2]);
        pixel = std::sqrt((p1[0] - p0[0]) * (p1[0] - p0[0]) + (p1[1] - p0[1]) * (p1[1] - p0[1]) +
                          (p1[2] - p0[2]) * (p1[2] - p0[2]));
    }
    const float a = 10 * pixel, b = 50 * pixel;

    if (Shows(IDC_REDUNDANT) && m_pMesh) {
        for (const CQNLMeshTri* t : m_RedundantTriangles) {
            // The checks deliver pointers, while the drawing calls want an index; the distance
            // from the start of the array gives it.
            const int index = static_cast<int>(t - m_pMesh->m_Triangles.data());
            glColor3f(1.0f, 0.7f, 0.0f);
            glBegin(GL_TRIANGLES);
            DrawTriangle(m_pMesh, index);
            glEnd();
            glColor3f(0.0f, 0.0f, 0.0f);
            glBegin(GL_LINE_LOOP);
            DrawTriangle(m_pMesh, index);
            glEnd();
            float centre[3];
            m_pMesh->GetTriangleCenter(index, centre);
            const float n[3] = {t->nx, t->ny, t->nz};
            // The outline has left the current colour black, so the marker needs its own colour
            // again.
            glColor3f(1.0f, 0.7f, 0.0f);
            DrawMarker(centre, n, a, b);
        }
    }
    if (Shows(IDC_OPEN_EDGES)) {
        glColor3f(1.0f, 0.1f, 0.7f);
        DrawPairs(m_OpenEdges, false, a, b);
    }
    if (Shows(IDC_SVC)) {
        // These findings are single points, not pairs, so they do not go through DrawPairs.
        for (const CQNLPt& p : m_SingleVertexConnections.m_Points) {
            const float at[3] = {p.x, p.y, p.z}, n[3] = {p.nx, p.ny, p.nz};
            QnlDrawToolPoint(at, 5, 1.0f, 1.0f, 0.0f);
            DrawMarker(at, n, a, b);
        }
    }
    if (Shows(IDC_INCONSISTENT)) {
        glColor3f(0.0f, 0.0f, 0.8f);
        DrawPairs(m_InconsistentNormals, false, a, b);
    }
    if (Shows(IDC_MULTI_NEIGHBOUR)) {
        glColor3f(0.2f, 0.8f, 0.2f);
        DrawPairs(m_MultiNeighbourEdges, false, a, b);
    }
    if (Shows(IDC_DEGENERATED)) {
        glColor3f(0.6f, 0.1f, 0.1f);
        // The one kind that asks for coinciding pairs to be drawn as points.
        DrawPairs(m_DegeneratedTriangles, true, a, b);
    }
    if (Shows(IDC_DEVIATED)) {
        glColor3f(0.0f, 1.0f, 1.0f);
        DrawPairs(m_DeviatedNormals, false, a, b);
    }

    if (m_nPickedTriangle >= 0) {
        QnlDrawMarkedTriangle(m_Corners[0], m_Corners[1], m_Corners[2]);
        QnlDrawToolPoint(m_Hit, 5, 0.0f, 1.0f, 0.0f);
    } else {
        m_BannerText.clear();
    }
    glPopAttrib();
    DrawHintBanner(m_BannerText);
}
