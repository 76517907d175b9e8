/*
 * Finds the object, point or triangle under the cursor, names it in the status bar and highlights
 * it. The mode set by the radio buttons decides which event calls PickAt: mouse moves in modes 1
 * and 4, a double click in mode 2, the timer in mode 3. PickAt leaves its result in m_pHitObject
 * and m_nElementIndex, and DrawOverlay draws from these two.
 */
#include "tools/framework/COGLPickDlg.h"

#include <GL/gl.h>

#include <cstdlib>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "resources/FrameworkWindowIds.h"

namespace {
constexpr int kTimerId = 1;
constexpr unsigned kMouseButtons = 0x1 | 0x2; // MK_LBUTTON, MK_RBUTTON
} // namespace

COGLPickDlg::COGLPickDlg() : CInteractionDlg(IDD_OGL_PICK)
{
    const std::pair<int, int> radios[] = {{IDC_PICK_OBJECTS_MOVING, 1},
                                          {IDC_PICK_DOUBLECLICK, 2},
                                          {IDC_PICK_MOUSE_STOP, 3},
                                          {IDC_PICK_ELEMENTS_MOVING, 4}};
    for (const auto& [id, mode] : radios)
        OnClicked(id, [this, mode = mode] { OnMode(mode); });
}

bool COGLPickDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    CheckRadioButton(IDC_PICK_OBJECTS_MOVING, IDC_PICK_ELEMENTS_MOVING, IDC_PICK_ELEMENTS_MOVING);
    m_nPickMode = 4;
    m_bMoved = false;
    m_bObjectsOnly = false;
    m_nSampleX = m_nSampleY = 0;
    m_bSampled = false;
    return true;
}

void COGLPickDlg::OnMode(int mode)
{
    m_nPickMode = mode;
    // Dropping the hit keeps a highlight found under the former mode from being drawn under the
    // new one.
    m_nElementIndex = -1;
    m_pHitObject = nullptr;
    m_bObjectsOnly = mode == 1;
    if (mode == 3)
        SetTimer(kTimerId, 500);
    else
        KillTimer(kTimerId);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void COGLPickDlg::OnCancel()
{
    KillTimer(kTimerId);
    CInteractionDlg::OnCancel();
}

void COGLPickDlg::PickAt(int x, int y)
{
    CQNLObject* previous = m_pHitObject;
    int index = -1, code = -1;
    float hit[3] = {0, 0, 0};
    m_pHitObject = PickInSelectMode(x, y, index, code, hit);
    if (!m_pHitObject) {
        if (m_pApp)
            m_pApp->SetStatusText("nothing hit", 0);
        // Redraws only if something was hit before, so moving over empty space does not redraw the
        // views each time.
        if (m_nElementIndex >= 0 || previous) {
            m_nElementIndex = -1;
            if (m_pDoc)
                m_pDoc->UpdateAllViews(1);
        }
        return;
    }
    // In object mode a move within the same object changes neither text nor highlight. In the
    // other modes the point or triangle may differ, so the work goes on.
    if (m_pHitObject == previous && m_bObjectsOnly)
        return;
    m_nElementIndex = -1;
    const int id = m_pHitObject->GetId();
    std::string text;
    // A cloud hit takes its number from index, a mesh hit from code. In object mode
    // m_nElementIndex stays -1.
    if (m_pHitObject->GetType() == CQNLObject::kPtCloud) {
        text = m_bObjectsOnly ? StrFormat("Cloud %d ", id) : StrFormat("Point %d in Cloud %d ", index, id);
        if (!m_bObjectsOnly)
            m_nElementIndex = index;
    } else {
        text = m_bObjectsOnly ? StrFormat("Mesh %d ", id) : StrFormat("Triangle %d in Mesh %d ", code, id);
        if (!m_bObjectsOnly)
            m_nElementIndex = code;
    }
    if (m_pApp)
        m_pApp->SetStatusText(text, 0);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void COGLPickDlg::OnMouseMove(int x, int y, unsigned flags)
{
    // Holding either button suspends picking on moves in every mode and drops the current hit.
    if (flags & kMouseButtons) {
        m_pHitObject = nullptr;
        m_nElementIndex = -1;
        if (m_pApp)
            m_pApp->SetStatusText("", 0);
        return;
    }
    if (m_nPickMode == 2)
        return;
    // Only notes the position here; the first move after a pick also sets the sample that OnTimer
    // compares with.
    if (m_nPickMode == 3) {
        m_bMoved = true;
        m_nMouseX = x;
        m_nMouseY = y;
        if (!m_bSampled) {
            m_nSampleX = x;
            m_nSampleY = y;
            m_bSampled = true;
        }
        return;
    }
    PickAt(x, y);
}

void COGLPickDlg::OnLButtonDblClk(unsigned, int x, int y)
{
    if (m_nPickMode == 2)
        PickAt(x, y);
}

// Picks once the cursor has come to rest, tested at each 500 ms tick. With the sample at (100, 50)
// and the cursor at (103, 50) the difference is 3, so this tick only takes a new sample; the next
// one picks if the cursor has stayed within 2 pixels on both axes.
void COGLPickDlg::OnTimer(int timerId)
{
    if (timerId != kTimerId || !m_bMoved)
        return;
    if (std::abs(m_nMouseX - m_nSampleX) > 2 || std::abs(m_nMouseY - m_nSampleY) > 2) {
        m_nSampleX = m_nMouseX;
        m_nSampleY = m_nMouseY;
        return;
    }
    // Keeps later ticks from picking again until the mouse moves.
    m_bMoved = false;
    PickAt(m_nMouseX, m_nMouseY);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    m_nSampleX = m_nSampleY = 0;
    m_bSampled = false;
}

void COGLPickDlg::DrawOverlay()
{
    if (!m_pHitObject)
        return;
    const int c = m_pHitObject->GetColor();
    if (m_nPickMode == 1) {
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT, GL_DIFFUSE);
        // Halves each colour byte, with red in the lowest, to draw the object darker: a red byte
        // of 200 becomes 100, or about 0.39.
        glColor3f(((c & 0xFF) >> 1) / 255.0f, (((c >> 8) & 0xFF) >> 1) / 255.0f, (((c >> 16) & 0xFF) >> 1) / 255.0f);
        m_pHitObject->Draw(CQNLObject::kDrawFull, 0);
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    if (m_nElementIndex < 0)
        return;
    if (m_pHitObject->GetType() == CQNLObject::kTriMesh) {
        const auto* mesh = dynamic_cast<const CObjTriMesh*>(m_pHitObject);
        // The index dates from the last pick, so it is checked against the present triangle count
        // before use.
        if (!mesh || m_nElementIndex >= mesh->GetNumTriangles())
            return;
        glColor3f(1.0f, 0.7f, 0.0f);
        glBegin(GL_TRIANGLES);
        DrawTriangle(mesh, m_nElementIndex);
        glEnd();
    } else if (m_pHitObject->GetType() == CQNLObject::kPtCloud) {
        const auto* cloud = dynamic_cast<const CObjPtCloud*>(m_pHitObject);
        if (!cloud || m_nElementIndex >= cloud->GetNumPoints())
            return;
        // Drawn 2.5 larger than the default point size, which counts as 0 without an application
        // object.
        const float size = (m_pApp ? static_cast<float>(m_pApp->m_nDefaultPtSize) : 0.0f) + 2.5f;
        glPointSize(size);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_POINTS);
        DrawCloudVertex(cloud, m_nElementIndex);
        glEnd();
    }
}
