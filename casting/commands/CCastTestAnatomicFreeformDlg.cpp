/*
 * Lets the user pull regions of a copied crown mesh with the mouse and step through the results.
 * Hovering casts a ray to find the region under the cursor, and pressing the button records the
 * rest position and weight of each vertex that may move. Each mouse move then recomputes those
 * vertices from the record, and releasing the button stores the whole mesh as a history step.
 * m_nRegion ties picking, highlighting and the drag lists together. OK accepts the copy after a
 * wall thickness pass; closing in any other way undoes its insertion.
 */
#include "casting/commands/CCastTestAnatomicFreeformDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/CQNLDoc.h"
#include "app/CQNLView.h"
#include "casting/crowns/CCastTelCrown.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"

namespace {

// Smoothstep: 0 gives 0, 0.25 gives about 0.156, 0.5 gives 0.5 and 1 gives 1. The slope is zero at
// both ends, so a falloff starts and stops without a crease.
float Smooth(float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    return 3 * x * x - 2 * x * x * x;
}

// S(d / radius) of the nearest cloud point within the radius, 1 when there is none.
float Falloff(const CObjPtCloud& cloud, const CQNLPt& p, float radius)
{
    // Holds the squared radius first and the smallest squared distance later, so one comparison
    // serves as cut-off and minimum search and a single root is enough. With radius 2.5 and the
    // nearest point 1.25 away, the result is Smooth(0.5) = 0.5. The radius must be greater than
    // zero.
    float best = radius * radius;
    bool found = false;
    for (const CQNLPt& q : cloud.m_Points) {
        const float d2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
        if (d2 <= best) {
            best = d2;
            found = true;
        }
    }
    return found ? Smooth(std::sqrt(best) / radius) : 1.0f;
}

} // namespace

CCastTestAnatomicFreeformDlg::CCastTestAnatomicFreeformDlg() : CInteractionDlg(595)
{
    OnClicked(IDC_FREEFORM_BACK, [this] { OnStepBack(); });
    OnClicked(IDC_FREEFORM_FORWARD, [this] { OnStepForward(); });
}

CCastTestAnatomicFreeformDlg::~CCastTestAnatomicFreeformDlg() = default;

bool CCastTestAnatomicFreeformDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    CheckRadioButton(IDC_FREEFORM_CUSPS, IDC_FREEFORM_PARTS, IDC_FREEFORM_CUSPS);
    auto* crown = m_pDoc ? dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("Anatomic Crown")) : nullptr;
    if (crown) {
        // The undo step is opened before the copy is added, because PostNcDestroy relies on one
        // Undo() to take the copy out again.
        m_pDoc->m_Undo.Begin("Anatomic Freeforming");
        m_pCrown = new CObjTriMesh(*crown);
        m_pDoc->AddObject(crown, m_pCrown, 0);
        m_pCrown->SetGroupName("Freeformed");
        m_pCrown->UpdateMeshGrid(m_pCrown->GetAverageEdgeLength());
        // Only vertices whose state is exactly 1 count as fixed; one that carries further bits is
        // left out. BuildCompleteDragList fades the movement towards these points.
        for (const CQNLPt& p : m_pCrown->m_Points)
            if (p.state == 1)
                m_FixedCloud.AddPoint(p);
        m_FixedCloud.CalcBoundingBox();
        // The mesh stays hidden while the dialog is open because DrawOverlay draws it;
        // PostNcDestroy shows it again.
        m_pCrown->SetVisible(0);
        m_History.push_back(*m_pCrown);
        // The index counts from 1: step n is m_History[n - 1], and step 1 is the crown before any
        // drag.
        m_nHistoryIndex = 1;
    }
    m_bActive = true;
    EnableDlgItem(IDC_FREEFORM_BACK, false);
    EnableDlgItem(IDC_FREEFORM_FORWARD, false);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

// ---- Regions -------------------------------------------------------------------------------------

int CCastTestAnatomicFreeformDlg::ClassifyTriangle(int triangle) const
{
    if (!m_pCrown || triangle < 0 || triangle >= m_pCrown->GetNumTriangles())
        return -1;
    const CQNLMeshTri& t = m_pCrown->m_Triangles[static_cast<size_t>(triangle)];
    // Starts with all bits set, so a bit survives only if all three corners carry it: states 0x60,
    // 0x20 and 0x20 leave 0x20.
    int common = ~0;
    for (int v : t.v)
        common &= m_pCrown->m_Points[static_cast<size_t>(v)].state;
    const bool cusps = IsDlgButtonChecked(IDC_FREEFORM_CUSPS) != 0;
    // With neither cusps nor parts chosen the whole crown is one region, numbered 0.
    if (!cusps && IsDlgButtonChecked(IDC_FREEFORM_PARTS) == 0)
        return 0;
    const int first = cusps ? 0x20 : 0x800, last = cusps ? 0x400 : 0x4000;
    int found = -1, count = 0;
    for (int bit = first; bit <= last; bit <<= 1)
        if (common & bit) {
            found = bit;
            ++count;
        }
    // A triangle with no common label, or with several, belongs to no single region.
    if (count != 1)
        return -1;
    // Part bits are returned shifted, 0x800 as 2 and 0x4000 as 16. BuildPartDragList tests the
    // vertex states against these low bits, not against the bits searched here.
    return cusps ? found : found >> 10;
}

// Picking and dragging share this fixed depth, so the difference between two results is a movement
// at one depth. The view must not be null.
void CCastTestAnatomicFreeformDlg::UnprojectAt(int x, int y, float* p) const
{
    m_pView->MakeCurrent();
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, p[0], p[1], p[2]);
}

// Besides the region it leaves m_NearPoint, the origin of the drag displacement, and m_HitPoint,
// the centre of the part falloff. A press does not pick again, so both come from the last hover.
int CCastTestAnatomicFreeformDlg::PickRegion(int x, int y)
{
    if (!m_pView || !m_pCrown)
        return -1;
    float v[3];
    m_pView->m_OpenGLFunc.GetViewDirection(v);
    for (int k = 0; k < 3; ++k)
        m_RayDir[k] = -v[k];
    UnprojectAt(x, y, m_NearPoint);
    m_pCrown->UpdateMeshGrid(m_pCrown->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = m_pCrown->GetMeshGrid();
    int triangle = -1;
    if (grid)
        grid->FirstHitOnRay(m_NearPoint, m_RayDir, triangle, m_HitPoint);
    return triangle < 0 ? -1 : ClassifyTriangle(triangle);
}

// Collects the open-edge vertices of the current region and returns half the square root of its
// area, so an area of 16 gives 2. A region without open edges returns 0, which BuildPartDragList
// takes as having no radius.
float CCastTestAnatomicFreeformDlg::ExtractRegionBorder(CObjPtCloud& border, int mask) const
{
    border.Clear();
    const int r = m_nRegion;
    // The extraction clears the states of the source's vertices: it works on a copy.
    CObjTriMesh source(*m_pCrown);
    // These pointers lead into source.m_Triangles, so that vector must not grow or shrink before
    // ExtractTriangles has used them.
    std::vector<CQNLMeshTri*> inside;
    for (CQNLMeshTri& t : source.m_Triangles) {
        bool all = true;
        for (int v : t.v)
            all = all && (source.m_Points[static_cast<size_t>(v)].state & mask & r) == r;
        if (all)
            inside.push_back(&t);
    }
    CObjTriMesh region;
    source.ExtractTriangles(inside, &region);
    region.CalcBoundingBox();
    region.UpdateEdges();
    const CQNLMeshEdges* edges = region.GetEdges();
    // A corner can start open edges in several triangles; the flag lets it enter the border once.
    std::vector<char> marked(region.m_Points.size(), 0);
    for (int t = 0; t < region.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int v = region.m_Triangles[static_cast<size_t>(t)].v[k];
            if (edges && edges->GetNeighbourIndex(t, k) < 0 && !marked[static_cast<size_t>(v)]) {
                marked[static_cast<size_t>(v)] = 1;
                border.AddPoint(region.m_Points[static_cast<size_t>(v)]);
            }
        }
    border.CalcBoundingBox();
    return border.m_Points.empty() ? 0.0f : 0.5f * std::sqrt(CQNLMeshFunc().Area(&region));
}

// ---- Drag lists --------------------------------------------------------------------------------

namespace {

void AddRecord(CObjPtCloud& list, const CQNLPt& p, int index, float weight)
{
    // A point serves as a drag record here: the position is the rest position, nx the weight and
    // state the vertex index, not a label.
    CQNLPt r;
    r.x = p.x, r.y = p.y, r.z = p.z;
    r.nx = weight, r.ny = 0, r.nz = 0;
    r.colour = p.colour;
    r.state = index;
    list.AddPoint(r);
}

} // namespace

// Weights run from 0 on the border to 0.5 at 2.5 or more from it; at 1.25 the weight is 0.25.
void CCastTestAnatomicFreeformDlg::BuildCuspDragList()
{
    CObjPtCloud border;
    ExtractRegionBorder(border, kCuspMask);
    for (int i = 0; i < m_pCrown->GetNumPoints(); ++i) {
        const CQNLPt& p = m_pCrown->m_Points[static_cast<size_t>(i)];
        if ((p.state & kCuspMask & m_nRegion) == m_nRegion)
            AddRecord(m_DragList, p, i, 0.5f * Falloff(border, p, 2.5f));
    }
}

// Takes each vertex with a state of 2 or more. Without fixed points Falloff gives 1, and they all
// move with weight 0.5.
void CCastTestAnatomicFreeformDlg::BuildCompleteDragList()
{
    for (int i = 0; i < m_pCrown->GetNumPoints(); ++i) {
        const CQNLPt& p = m_pCrown->m_Points[static_cast<size_t>(i)];
        if (p.state >= 2)
            AddRecord(m_DragList, p, i, 0.5f * Falloff(m_FixedCloud, p, 5.0f));
    }
}

void CCastTestAnatomicFreeformDlg::BuildPartDragList()
{
    CObjPtCloud border;
    const float radius = ExtractRegionBorder(border, kPartMask);
    for (int i = 0; i < m_pCrown->GetNumPoints(); ++i) {
        const CQNLPt& p = m_pCrown->m_Points[static_cast<size_t>(i)];
        if ((p.state & kPartMask & m_nRegion) != m_nRegion)
            continue;
        // A part without border has no radius: it moves without falloff from the grab point.
        float m = 1.0f;
        // With radius 2, a vertex 1 away from the grab point gets m = 0.5 and so a weight of 0.25
        // before the border factor. At 2 or more it does not move.
        if (radius > 0) {
            const float d = std::sqrt((p.x - m_HitPoint[0]) * (p.x - m_HitPoint[0]) +
                                      (p.y - m_HitPoint[1]) * (p.y - m_HitPoint[1]) +
                                      (p.z - m_HitPoint[2]) * (p.z - m_HitPoint[2]));
            m = std::max(0.0f, 1.0f - d / radius);
        }
        AddRecord(m_DragList, p, i, 0.5f * Smooth(m) * Falloff(border, p, 4.0f));
    }
}

// Starts from the recorded rest positions, so the displacement is the total since the press and
// repeated moves do not add up. A weight of 0.25 and a displacement of 4 move a vertex by 1. The
// record's indices hold only while the mesh keeps its vertex order.
void CCastTestAnatomicFreeformDlg::ApplyDrag(const float* displacement)
{
    for (const CQNLPt& r : m_DragList.m_Points) {
        CQNLPt& p = m_pCrown->m_Points[static_cast<size_t>(r.state)];
        p.x = r.x + r.nx * displacement[0];
        p.y = r.y + r.nx * displacement[1];
        p.z = r.z + r.nx * displacement[2];
    }
    m_pCrown->DropDerivedData();
    m_pCrown->CalcNormals();
}

// ---- Mouse -------------------------------------------------------------------------------------------

void CCastTestAnatomicFreeformDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (!m_bActive || !m_pCrown || !m_pView)
        return;
    // No picking happens during a drag, which keeps the region and m_NearPoint fixed until the
    // button is released.
    if (m_bDragging) {
        float p[3];
        UnprojectAt(x, y, p);
        const float d[3] = {p[0] - m_NearPoint[0], p[1] - m_NearPoint[1], p[2] - m_NearPoint[2]};
        ApplyDrag(d);
        m_pView->Redraw();
        return;
    }
    if (flags & (MK_LBUTTON | MK_RBUTTON))
        return;
    const int region = PickRegion(x, y);
    if (region != m_nRegion) {
        m_nRegion = region;
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
    }
}

// Acts on the region found by the last hover; a negative one means there is nothing to grab.
void CCastTestAnatomicFreeformDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    if ((flags & MK_CONTROL) || m_bDragging || m_nRegion < 0 || !m_pCrown || !m_pView)
        return;
    m_bDragging = true;
    m_nSavedMouseMode = m_pView->GetMouseMode();
    m_pView->SetMouseMode(1);
    m_DragList.Clear();
    if (IsDlgButtonChecked(IDC_FREEFORM_CUSPS))
        BuildCuspDragList();
    else if (IsDlgButtonChecked(IDC_FREEFORM_COMPLETE))
        BuildCompleteDragList();
    else
        BuildPartDragList();
}

void CCastTestAnatomicFreeformDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    if (m_pView)
        m_pView->SetMouseMode(m_nSavedMouseMode);
    // The vertices have moved, so the box and the search grid are rebuilt before the snapshot is
    // taken and the next hover casts its ray.
    m_pCrown->CalcBoundingBox();
    m_pCrown->UpdateMeshGrid(m_pCrown->GetAverageEdgeLength());
    // Drops the steps that were undone: with four snapshots and index 2, two remain, the new one
    // becomes the third and the index becomes 3.
    m_History.resize(static_cast<size_t>(m_nHistoryIndex));
    m_History.push_back(*m_pCrown);
    m_nHistoryIndex = static_cast<int>(m_History.size());
    EnableDlgItem(IDC_FREEFORM_BACK, true);
    EnableDlgItem(IDC_FREEFORM_FORWARD, false);
}

// ---- History -------------------------------------------------------------------------------------

void CCastTestAnatomicFreeformDlg::ShowSnapshot(int index)
{
    *m_pCrown = m_History[static_cast<size_t>(index - 1)];
    // Set again after the assignment, so that a snapshot's own visibility cannot bring the mesh
    // back beside the overlay.
    m_pCrown->SetVisible(0);
    m_pCrown->UpdateMeshGrid(m_pCrown->GetAverageEdgeLength());
}

// Step 1 is the lowest, so going back needs an index of at least 2. The snapshots after it stay
// until the next drag ends.
void CCastTestAnatomicFreeformDlg::OnStepBack()
{
    if (!m_pCrown || m_nHistoryIndex < 2)
        return;
    ShowSnapshot(--m_nHistoryIndex);
    EnableDlgItem(IDC_FREEFORM_BACK, m_nHistoryIndex >= 2);
    EnableDlgItem(IDC_FREEFORM_FORWARD, true);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastTestAnatomicFreeformDlg::OnStepForward()
{
    if (!m_pCrown || m_nHistoryIndex >= static_cast<int>(m_History.size()))
        return;
    ShowSnapshot(++m_nHistoryIndex);
    EnableDlgItem(IDC_FREEFORM_FORWARD, m_nHistoryIndex < static_cast<int>(m_History.size()));
    EnableDlgItem(IDC_FREEFORM_BACK, true);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Drawing, OK, closing ------------------------------------------------------------------------

void CCastTestAnatomicFreeformDlg::DrawOverlay()
{
    if (!m_bActive || !m_pCrown)
        return;
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const int c = m_pCrown->GetColor();
    // The colour is packed with red in the lowest byte: 0x0000FF gives (1, 0, 0).
    const float base[3] = {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
    const float light[3] = {base[0] + 0.1f, base[1] + 0.1f, base[2]};
    // A positive region highlights its own part, 0 lightens the whole crown and -1 leaves it in
    // the base colour.
    if (m_nRegion > 0) {
        m_pCrown->DrawShadedTwoColours(m_nRegion, base, light);
    } else {
        const float* colour = m_nRegion == 0 ? light : base;
        glColor3f(colour[0], colour[1], colour[2]);
        m_pCrown->Draw(1, 0);
    }
    glDisable(GL_COLOR_MATERIAL);
}

void CCastTestAnatomicFreeformDlg::OnOK()
{
    if (!m_pCrown || !m_pDoc)
        return;
    auto* wall = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("MinWallThickness"));
    // Stays -1 when there is no wall mesh, so that case takes the same path as a failed pass; only
    // 0 accepts the crown.
    int code = -1;
    if (wall) {
        CQNLWaitCursor wait;
        CCastTelCrown telCrown;
        CObjTriMesh wallCopy(*wall);
        code = telCrown.EnsureWallThickness(m_pCrown, &wallCopy);
    }
    if (code != 0) {
        AfxMessageBox(QnlLoadString(345), MB_OK);
        // The crown shows the current step again, not a half-finished wall pass.
        ShowSnapshot(m_nHistoryIndex);
        m_pDoc->UpdateAllViews(1);
        return;
    }
    // Must be set before DestroyWindow, because PostNcDestroy reads it to decide whether the copy
    // is kept.
    m_bAccepted = true;
    DestroyWindow();
}

void CCastTestAnatomicFreeformDlg::PostNcDestroy()
{
    m_bActive = false;
    if (m_pCrown)
        m_pCrown->SetVisible(1);
    if (!m_bAccepted && m_pDoc && m_pCrown) {
        m_pDoc->m_Undo.Undo();
        m_pDoc->m_Undo.Clear();
        // The undo has taken the copy out of the document, so the pointer must not be used again.
        m_pCrown = nullptr;
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}
