/*
 * Lets the user drag the chosen point of one slice and remeshes the result when that point
 * changes. OnInitDialog builds m_Markers with one point per slice, so a marker index is also a
 * slice index; PickSlice relies on this, and its answer is kept in m_nPickedSlice for OnRightDrag
 * to hand to MovePoint. MovePoint updates the chosen indices, the markers and the neighbours
 * before the triangulation remeshes. PostNcDestroy tidies the result and gives the view back.
 */
#include "tools/framework/CMovePLPointDlg.h"

#include <algorithm>
#include <cmath>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "meshing/CStructuredTriangulation.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"

CMovePLPointDlg::CMovePLPointDlg(std::unique_ptr<CStructuredTriangulation> triangulation, CObjTriangCloud* result)
    : CInteractionDlg(357), m_pTriangulation(std::move(triangulation)), m_pResult(result)
{
}

CMovePLPointDlg::~CMovePLPointDlg() = default;

bool CMovePLPointDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    const auto& slices = m_pTriangulation->m_Slices;
    const auto& chosen = m_pTriangulation->m_PLIndices;
    if (m_pView) {
        // Paired with the call in PostNcDestroy that allows clearing again.
        m_pView->EnableMarkerClearing(false);
        for (const auto& slice : slices)
            for (const CQNLPoint* q : slice->m_Points) {
                const float p[3] = {q->x, q->y, q->z};
                m_pView->AddMarkerPoint(p, 1.0f, 15);
            }
    }
    for (size_t s = 0; s < slices.size() && s < chosen.size(); ++s) {
        const int k = chosen[s];
        // An index outside the slice still adds a marker, at the origin, because skipping it would
        // shift every later marker away from its slice number.
        const CQNLPoint* q = k >= 0 && k < slices[s]->GetNumPoints() ? slices[s]->GetPoint(k) : nullptr;
        m_Markers.AddPoint(q ? q->x : 0.0f, q ? q->y : 0.0f, q ? q->z : 0.0f);
    }
    m_Markers.SetColor(255);
    m_Markers.SetPointSize(4.0f);
    m_Markers.CalcBoundingBox();
    ShowMarkers();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    if (m_pView)
        m_pView->SetInteractionState(CQNLView::kStateShiftTool);
    return true;
}

void CMovePLPointDlg::ShowMarkers()
{
    if (!m_pView)
        return;
    // Clearing first keeps the marker cloud from being added again on top of the last one at each
    // drag step.
    m_pView->ClearDebugObjects();
    m_pView->AddDebugPointsOfCloud(&m_Markers, -1.0f, -1);
}

// Leaves P untouched when there is no view, so callers must give it a value first.
void CMovePLPointDlg::UnProjectCursor(int x, int y, float* P) const
{
    if (!m_pView)
        return;
    m_pView->MakeCurrent();
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, P[0], P[1], P[2]);
}

int CMovePLPointDlg::PickSlice(const float* P) const
{
    if (!m_pView)
        return -1;
    float point[3], distance = 0;
    int index = -1;
    auto* markers = const_cast<CObjPointCloud*>(&m_Markers);
    if (!m_pView->m_OpenGLFunc.NearestCloudPointToRay(markers, P, point, index, distance))
        return -1;
    return index;
}

void CMovePLPointDlg::OnShiftLButtonDown(int x, int y)
{
    float P[3] = {0, 0, 0};
    UnProjectCursor(x, y, P);
    m_nPickedSlice = PickSlice(P);
    // Forgetting the last slice and point makes the first drag after a pick remesh even if it
    // lands on the point already chosen.
    m_nLastSlice = -1;
    m_nLastPoint = -1;
}

void CMovePLPointDlg::OnRightDrag(int x, int y, unsigned)
{
    float P[3] = {0, 0, 0};
    UnProjectCursor(x, y, P);
    MovePoint(m_nPickedSlice, P);
}

// Must run before MovePLPoint edits the result, since it copies the mesh as it stands. The flag
// keeps later drags from opening a second step; without a document or result nothing is marked as
// started.
void CMovePLPointDlg::BeginUndoOnce()
{
    if (m_bUndoStarted || !m_pDoc || !m_pResult)
        return;
    m_bUndoStarted = true;
    // The meshed result as it was before the first drag goes into the step; Undo puts it back
    // in place of the edited one.
    auto* before = new CObjTriangCloud(0, true);
    m_pResult->CopyTo(before);
    before->SetName(m_pResult->GetName());
    before->SetGroupName(m_pResult->GetGroupName());
    before->SetColor(m_pResult->GetColor());
    before->SetColorIndex(m_pResult->GetColorIndex());
    before->SetDisplayMode(m_pResult->GetDisplayMode());
    before->SetVisible(m_pResult->IsVisible());
    before->CalcBoundingBox();
    m_pDoc->m_Undo.Begin("Move Prepline Point");
    m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned>(m_pResult->GetId()));
    m_pDoc->m_Undo.StoreObject(before);
}

bool CMovePLPointDlg::MovePoint(int s, const float* P)
{
    auto& slices = m_pTriangulation->m_Slices;
    auto& chosen = m_pTriangulation->m_PLIndices;
    // Only slices that also have a chosen index count. The slices are treated as a ring of this
    // size, so the steps below wrap around at both ends.
    const int o = static_cast<int>(std::min(slices.size(), chosen.size()));
    if (!m_pView || o < 4 || s < 0 || s >= o)
        return false;
    float point[3], distance = 0;
    int k = -1;
    if (!m_pView->m_OpenGLFunc.NearestCloudPointToRay(slices[s].get(), P, point, k, distance))
        return false;
    chosen[s] = k;
    auto setMarker = [&](int slice, const CQNLPoint* q) {
        CQNLPoint* m = m_Markers.GetPoint(slice);
        m->x = q->x, m->y = q->y, m->z = q->z;
    };
    const CQNLPoint* F = slices[s]->GetPoint(k);
    setMarker(s, F);
    // The neighbours follow the lines from F to the chosen points four slices away.
    auto chosenPoint = [&](int slice) { return slices[slice]->GetPoint(chosen[slice]); };
    // Adding o before the second modulo keeps the index from going negative: for s = 1 and o = 10,
    // -3 becomes 7.
    const CQNLPoint* Pm = chosenPoint(((s - 4) % o + o) % o);
    const CQNLPoint* Pp = chosenPoint((s + 4) % o);
    float g[3] = {Pm->x - F->x, Pm->y - F->y, Pm->z - F->z};
    float h[3] = {Pp->x - F->x, Pp->y - F->y, Pp->z - F->z};
    // The distance from a line needs its unit direction.
    for (float* dir : {g, h}) {
        const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        // With exactly 4 slices the points four away are F itself, so the length is 0. The
        // direction then stays zero and follow looks for the point nearest to F.
        if (length > 0)
            for (int c = 0; c < 3; ++c)
                dir[c] /= length;
    }
    // Picks the slice point nearest to the line through F along dir. The offset d is split into
    // its part along dir and the remainder r, and squared lengths of r are compared, which gives
    // the same order without a root. For dir (1, 0, 0) and d (3, 4, 0), along is 3, r is (0, 4, 0)
    // and dist is 16.
    auto follow = [&](int slice, const float* dir) {
        const CObjPointCloud& points = *slices[slice];
        int best = -1;
        float bestDistance = 0;
        for (int i = 0; i < points.GetNumPoints(); ++i) {
            const CQNLPoint* p = points.GetPoint(i);
            const float d[3] = {p->x - F->x, p->y - F->y, p->z - F->z};
            const float along = d[0] * dir[0] + d[1] * dir[1] + d[2] * dir[2];
            const float r[3] = {d[0] - along * dir[0], d[1] - along * dir[1], d[2] - along * dir[2]};
            const float dist = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
            if (best < 0 || dist < bestDistance) {
                best = i;
                bestDistance = dist;
            }
        }
        // A slice without points keeps its chosen index and its marker.
        if (best >= 0) {
            chosen[slice] = best;
            setMarker(slice, points.GetPoint(best));
        }
    };
    // On a small ring the two sides meet: with 6 slices, s - 3 and s + 3 are the same slice, and
    // the later call with h decides.
    for (int i = 1; i <= 3; ++i) {
        follow(((s - i) % o + o) % o, g);
        follow((s + i) % o, h);
    }
    m_Markers.CalcBoundingBox();
    ShowMarkers();
    // Drag steps that stay on the same slice point skip the remeshing.
    if (s != m_nLastSlice || k != m_nLastPoint) {
        BeginUndoOnce();
        m_pTriangulation->MovePLPoint(m_pResult, chosen);
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    m_nLastSlice = s;
    m_nLastPoint = k;
    return true;
}

void CMovePLPointDlg::PostNcDestroy()
{
    if (m_pResult) {
        // Points that no triangle uses any more are marked and deleted.
        constexpr int kUnused = -7;
        for (CSTLDuplexPoint* p : m_pResult->GetPoints())
            if (p->triangles.empty())
                p->flag = kUnused;
        m_pResult->DeletePointsWithFlag(kUnused);
    }
    m_pTriangulation.reset();
    if (m_pView) {
        m_pView->EnableMarkerClearing(true);
        m_pView->EndInteractionState(true);
        m_pView->ClearAllMarkers();
        m_pView->ClearDebugObjects();
    }
    if (m_pHiddenSource)
        m_pHiddenSource->SetVisible(1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}
