// The mesh-modelling tool's brush: the pick under the cursor, strokes of capsules along the
// mouse path, the smoothing brush, the radius by the wheel and the translucent brush disc.
#include "tools/modelling/CQNLMeshModellingDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"

namespace {

// MK_ flags of the mouse messages.
constexpr unsigned kLeftButton = 1, kRightButton = 2, kShift = 4;
// Smoothing takes vertices whose normals face the viewer within this angle (88 degrees).
constexpr float kFacingLimit = 1.5358899f;

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The first hit of the ray on the mesh's search grid: distance, triangle (-1 none), point.
float FirstHit(const CObjTriMesh* mesh, const float* origin, const float* d, int& triangle, float* hit)
{
    // Callers decide by the triangle, not by the returned distance: a null mesh or one without a
    // search grid reads as a miss, with -1 in both. The hit point has a meaning only when the
    // triangle is 0 or more.
    triangle = -1;
    const CQNLMeshGrid* grid = mesh ? mesh->GetMeshGrid() : nullptr;
    if (!grid)
        return -1.0f;
    return grid->FirstHitOnRay(origin, d, triangle, hit);
}

} // namespace

// Index 0 is the centre and index k + 1 the point at k * 7.2 degrees, so index 1 is (1, 0). The
// circle has radius 1 and is scaled by the brush radius where it is used, so a radius change needs
// no rebuild. Clearing first lets the method run again without doubling the points.
void CQNLMeshModellingDlg::BuildBrushCircle()
{
    m_BrushCircle.Clear();
    m_BrushCircle.AddPoint(CQNLPt{});
    for (int k = 0; k < 50; ++k) {
        const float a = static_cast<float>(k) / 50.0f * 2.0f * 3.1415927f;
        CQNLPt p;
        p.x = std::cos(a);
        p.y = std::sin(a);
        m_BrushCircle.AddPoint(p);
    }
}

bool CQNLMeshModellingDlg::ModelVisible() const
{
    // One shown object is enough, and a null pointer counts as hidden. The picks that ask this
    // then test their rays against m_pModel, whichever of the two is on screen.
    return (m_pModel && m_pModel->IsVisible() == 1) || (m_pFixedModel && m_pFixedModel->IsVisible() == 1);
}

void CQNLMeshModellingDlg::UnProjectCursor(int x, int y, float* W) const
{
    // Without a view the caller gets the world origin instead of uninitialised values.
    W[0] = W[1] = W[2] = 0.0f;
    if (!m_pView)
        return;
    m_pView->MakeCurrent();
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, W[0], W[1], W[2]);
}

// ---- Picking --------------------------------------------------------------------------------

int CQNLMeshModellingDlg::PickBrushPoint(int x, int y, const float* d, CQNLPt& out)
{
    if (!m_pPickTarget || m_BrushCircle.m_Points.size() < 51)
        return -1;
    float W[3];
    UnProjectCursor(x, y, W);
    // The centre and every third circle point, in the brush plane at the cursor facing along d.
    const float origin[3] = {0, 0, 0}, down[3] = {0, 0, -1};
    float R[9], t[3];
    m_pMath->TransformFromDirections(origin, W, down, d, R, t, false);
    std::vector<CQNLPt> candidates;
    const bool modelHides = m_pModel && ModelVisible();
    // Sample 0 is the centre; samples 1 to 17 read the indices 1, 4, 7 up to 49, which are 21.6
    // degrees apart. The sample number is kept with the candidate because the rim test needs to
    // know which rays were neighbours.
    for (int sample = 0; sample < 18; ++sample) {
        const CQNLPt& c = m_BrushCircle.m_Points[sample == 0 ? 0 : static_cast<size_t>(1 + 3 * (sample - 1))];
        const float local[3] = {m_fRadius * c.x, m_fRadius * c.y, 0.0f};
        float start[3];
        m_pMath->TransformPoint(local, start, R, t);
        int triangle = -1;
        float hit[3];
        const float distance = FirstHit(m_pPickTarget, start, d, triangle, hit);
        if (triangle < 0)
            continue;
        if (modelHides) {
            int modelTriangle = -1;
            float modelHit[3];
            const float modelDistance = FirstHit(m_pModel, start, d, modelTriangle, modelHit);
            // A nearer model drops this one ray and not the whole pick, so a brush that is partly
            // behind the model still picks with its remaining rays.
            if (modelTriangle >= 0 && modelDistance < distance)
                continue;
        }
        float position[3] = {hit[0], hit[1], hit[2]};
        if (sample == 0) {
            // The centre lies on the plane fitted to the surface around the hit.
            ProjectOntoFittedPlane(hit, position);
        } else {
            // The cursor's own line of sight at the depth of this ray's hit.
            const float e[3] = {hit[0] - W[0], hit[1] - W[1], hit[2] - W[2]};
            // The depth is measured along d from the cursor point. Removal goes one radius deeper:
            // with a hit 40 mm deep, radius 2 and depth 0.5 the pick lies at 42, and
            // ApplyVolumeOperation then moves it 1.5 back towards the viewer, to 40.5. When
            // adding, the pick stays at 40.
            const float s = Dot(e, d) + (m_nOperation == kRemoveMaterial ? m_fRadius : 0.0f);
            for (int k = 0; k < 3; ++k)
                position[k] = W[k] + s * d[k];
        }
        CQNLPt candidate;
        candidate.x = position[0];
        candidate.y = position[1];
        candidate.z = position[2];
        const float e[3] = {position[0] - W[0], position[1] - W[1], position[2] - W[2]};
        // The normal slots carry other data here: nx is the depth along the ray and ny the sample
        // number, while state is the hit triangle. ChooseBrushCandidate and HasDepthJump rely on
        // this and on the candidates being stored in sample order.
        candidate.nx = Dot(e, d);
        candidate.ny = static_cast<float>(sample);
        candidate.state = triangle;
        candidates.push_back(candidate);
    }
    if (candidates.empty())
        return -1;
    const CQNLPt& chosen = candidates[static_cast<size_t>(ChooseBrushCandidate(candidates))];
    out.x = chosen.x;
    out.y = chosen.y;
    out.z = chosen.z;
    return chosen.state;
}

void CQNLMeshModellingDlg::ProjectOntoFittedPlane(const float* hit, float* position)
{
    // The hit is the result from the start, so a failed fit leaves it in place.
    for (int k = 0; k < 3; ++k)
        position[k] = hit[k];
    m_FitVertices.clear();
    if (CQNLMeshGrid* grid = m_pPickTarget ? m_pPickTarget->GetMeshGrid() : nullptr)
        grid->GetVerticesInRadius(hit[0], hit[1], hit[2], m_FitVertices, 2.5f * m_pPickTarget->GetAverageEdgeLength());
    float centre[3], normal[3];
    if (CCalcFitPlane().FitPlanePtrs(m_FitVertices, centre, normal) == 0) {
        const float e[3] = {hit[0] - centre[0], hit[1] - centre[1], hit[2] - centre[2]};
        // Signed distance of the hit from the plane. The fit may return the normal pointing either
        // way: 0.2 along the normal becomes -0.2 along the flipped one, and the product subtracted
        // below is the same.
        const float s = Dot(e, normal);
        for (int k = 0; k < 3; ++k)
            position[k] = hit[k] - s * normal[k];
    }
}

// The list must not be empty. Besides the index, the choice is left in m_bCentrePick, from which
// PerformAtPickPoint decides whether to work along the surface normal or along the view axis.
int CQNLMeshModellingDlg::ChooseBrushCandidate(const std::vector<CQNLPt>& candidates)
{
    // When the centre ray missed or was hidden, the front entry is a circle sample with ny of 1 or
    // more, and the nearest circle hit is taken without a rim test.
    const bool centreFirst = !candidates.empty() && candidates.front().ny == 0.0f;
    if (centreFirst && !HasDepthJump(candidates)) {
        m_bCentrePick = 1;
        return 0;
    }
    // The nearest circle candidate (the first of equal depths); the centre takes no part.
    size_t best = centreFirst ? 1 : 0;
    for (size_t i = best + 1; i < candidates.size(); ++i)
        if (candidates[i].nx < candidates[best].nx)
            best = i;
    m_bCentrePick = 0;
    return best < candidates.size() ? static_cast<int>(best) : 0;
}

// Expects the centre at index 0, as the caller ensures, and therefore starts at 1: the centre's
// depth was measured after the plane fit and takes no part in the comparison.
bool CQNLMeshModellingDlg::HasDepthJump(const std::vector<CQNLPt>& candidates) const
{
    const size_t m = candidates.size();
    if (m < 3)
        return false;
    for (size_t i = 1; i < m; ++i) {
        const CQNLPt& a = candidates[i];
        const CQNLPt& b = candidates[i + 1 < m ? i + 1 : 1];
        // Depths are compared between rays with consecutive sample numbers. If rays 4, 5 and 7
        // hit, 4 is compared with 5 but 5 not with 7, because the gap already separates them.
        // Depths of 20 and 23.5 make a rim, 20 and 23 do not.
        if (b.ny == a.ny + 1.0f && std::fabs(b.nx - a.nx) > kDepthJump)
            return true;
    }
    return false;
}

// A single ray decides here, so a nearer model rejects the whole pick. The output point is left
// unchanged on a miss.
int CQNLMeshModellingDlg::PickSmoothingPoint(int x, int y, const float* d, CQNLPt& out)
{
    float W[3], hit[3];
    UnProjectCursor(x, y, W);
    int triangle = -1;
    const float distance = FirstHit(m_pPickTarget, W, d, triangle, hit);
    if (triangle < 0)
        return -1;
    if (m_pModel && ModelVisible()) {
        int modelTriangle = -1;
        float modelHit[3];
        const float modelDistance = FirstHit(m_pModel, W, d, modelTriangle, modelHit);
        if (modelTriangle >= 0 && modelDistance < distance)
            return -1;
    }
    out.x = hit[0];
    out.y = hit[1];
    out.z = hit[2];
    return triangle;
}

// ---- Mouse ----------------------------------------------------------------------------------

int CQNLMeshModellingDlg::HoverHit(int x, int y, unsigned flags, float spacing, CQNLPt& hit, float* v)
{
    if (m_nActive != 0 || !m_pView)
        return -1;
    const bool cameraMoves = (flags & (kLeftButton | kRightButton)) && !(flags & kShift);
    int triangle = -1;
    if (!cameraMoves) {
        m_pView->m_OpenGLFunc.GetViewDirection(v);
        const float d[3] = {-v[0], -v[1], -v[2]};
        triangle = PickSmoothingPoint(x, y, d, hit);
    }
    if (triangle < 0) {
        // While the camera moves the view is redrawn at every call; otherwise just once, when an
        // existing pick is lost, so that moving over empty space costs no redraw.
        if (cameraMoves || m_PickPoint.state >= 0) {
            m_PickPoint.state = -1;
            m_PreviousOperationPoint.state = -1;
            Redraw();
        }
        return -1;
    }
    // The start value of 1e30 lets the first hit through: its square overflows to infinity, which
    // is not below the spacing. A hit that is too close also returns -1 but keeps the current
    // pick, so callers must not read -1 as a lost surface.
    const float e[3] = {hit.x - m_LastPick[0], hit.y - m_LastPick[1], hit.z - m_LastPick[2]};
    if (Dot(e, e) < spacing * spacing)
        return -1;
    m_LastPick[0] = hit.x;
    m_LastPick[1] = hit.y;
    m_LastPick[2] = hit.z;
    return triangle;
}

void CQNLMeshModellingDlg::StartBrushTool()
{
    // The circle and the cleared picks come before m_nActive = 0, since that value is what lets
    // the mouse handlers and the overlay work with them.
    BuildBrushCircle();
    m_PickPoint.state = -1;
    m_PreviousOperationPoint.state = -1;
    SetStatus(201);
    m_nActive = 0;
    m_HelpTexts.clear();
    for (unsigned id : {207u, 208u, 288u})
        m_HelpTexts.push_back(QnlLoadString(id));
    SetStatus(289, 1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CQNLMeshModellingDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (m_nActive != 0 || !m_pView)
        return;
    if ((flags & (kLeftButton | kRightButton)) && !(flags & kShift)) {
        // The user moves the camera: no pick until the cursor rests on the surface again.
        m_PickPoint.state = -1;
        // Forgetting the last operation point makes the next capsule start at its own pick instead
        // of bridging the distance the cursor has jumped.
        m_PreviousOperationPoint.state = -1;
        Redraw();
        return;
    }
    float v[3];
    m_pView->m_OpenGLFunc.GetViewDirection(v);
    const float d[3] = {-v[0], -v[1], -v[2]};
    CQNLPt hit;
    int triangle = -1;
    if (m_nOperation == kSmoothing) {
        triangle = PickSmoothingPoint(x, y, d, hit);
    } else if (m_nOperation == kApplyThickness) {
        // Thickness is picked on the model itself, without comparing depths with the casting, so
        // the model is hit even where the casting covers it. With no model shown the triangle
        // stays -1 and the pick is dropped.
        if (m_pModel && ModelVisible()) {
            float W[3], at[3];
            UnProjectCursor(x, y, W);
            FirstHit(m_pModel, W, d, triangle, at);
            hit.x = at[0];
            hit.y = at[1];
            hit.z = at[2];
        }
    } else {
        triangle = PickBrushPoint(x, y, d, hit);
    }
    if (triangle < 0) {
        if (m_PickPoint.state < 0)
            return;
        m_PickPoint.state = -1;
        // The stroke stays active, but its next capsule starts afresh where the surface is hit
        // again, so no material is added or removed across the gap.
        m_PreviousOperationPoint.state = -1;
    } else {
        const float e[3] = {hit.x - m_LastPick[0], hit.y - m_LastPick[1], hit.z - m_LastPick[2]};
        // The distance counts from the last accepted pick, not from the last mouse position, so
        // slow drags still advance: with steps of 0.25 mm along a line the third one, at 0.75, is
        // accepted.
        if (Dot(e, e) < kPickSpacing * kPickSpacing)
            return;
        m_LastPick[0] = hit.x;
        m_LastPick[1] = hit.y;
        m_LastPick[2] = hit.z;
        m_PickPoint.x = hit.x;
        m_PickPoint.y = hit.y;
        m_PickPoint.z = hit.z;
        // The normal slot holds the axis towards the viewer, not a surface normal. It orients the
        // brush disc, the smoothing cylinder and the capsules of rim picks.
        m_PickPoint.nx = v[0];
        m_PickPoint.ny = v[1];
        m_PickPoint.nz = v[2];
        m_PickPoint.state = triangle;
        if (m_bStrokeActive && PerformAtPickPoint() == 1)
            return;
    }
    Redraw();
}

void CQNLMeshModellingDlg::OnLButtonDown(int /*x*/, int /*y*/, unsigned flags)
{
    // The stroke starts at the pick left by the last mouse move, which is why the click position
    // is not used and a click without a pick does nothing.
    if (m_PickPoint.state < 0 || !(flags & kShift) || m_bStrokeActive || m_nActive != 0)
        return;
    m_bStrokeActive = 1;
    m_bStrokeChanged = false;
    // A history step in mid-stroke would exchange the mesh and volume being edited, so both
    // buttons stay locked until FinishStroke sets them again.
    EnableDlgItem(IDC_MM_STEP_BACK, false);
    EnableDlgItem(IDC_MM_STEP_FORWARD, false);
    if (m_pView) {
        m_nSavedMouseMode = m_pView->GetMouseMode();
        m_pView->SetMouseMode(CQNLView::kModeNothing);
    }
    StartStroke();
}

void CQNLMeshModellingDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    if (m_bStrokeActive) {
        m_bStrokeActive = 0;
        if (m_pView)
            m_pView->SetMouseMode(m_nSavedMouseMode);
        FinishStroke();
    }
    // Runs after the stroke flag is cleared and the pick mesh refreshed: the move then updates the
    // pick on the edited surface without applying another operation.
    OnMouseMove(x, y, flags);
}

void CQNLMeshModellingDlg::StartStroke()
{
    // With no previous point the first capsule starts and ends at the same place, so a plain click
    // works as a single sphere.
    m_PreviousOperationPoint.state = -1;
    if (m_PickPoint.state >= 0)
        PerformAtPickPoint();
    Redraw();
}

int CQNLMeshModellingDlg::PerformAtPickPoint()
{
    if (m_PickPoint.state < 0)
        return 0;
    if (m_nOperation == kSmoothing) {
        const int empty = SmoothAtPickPoint();
        if (!empty) {
            // Smoothing moves the mesh and leaves m_Volume as it was; the state records that the
            // mesh is now the newer of the two.
            m_nMeshState = kMeshSmoothed;
            m_bStrokeChanged = true;
        }
        return empty;
    }
    float n[3] = {m_PickPoint.nx, m_PickPoint.ny, m_PickPoint.nz};
    // A centre pick lies on the surface, so the normal around its triangle is used. A rim pick
    // lies on the cursor's line of sight, away from the triangle that gave its depth, so it keeps
    // the view axis.
    if (m_bCentrePick == 1)
        NeighbourNormal(m_PickPoint.state, n);
    const float p[3] = {m_PickPoint.x, m_PickPoint.y, m_PickPoint.z};
    // A capsule that failed changed nothing: state and history stay as they were.
    if (ApplyVolumeOperation(p, n) == 0) {
        m_nMeshState = kVolumeEdited;
        m_bStrokeChanged = true;
    }
    return 0;
}

void CQNLMeshModellingDlg::FinishStroke()
{
    m_pWorkingMesh->CalcBoundingBox();
    // Picks during the stroke hit the surface as it was before the stroke, so the brush does not
    // climb on its own new material. From here on the edited surface is picked.
    RefreshPickMesh();
    // An unchanged stroke must not be stored, as a copy of the current state would overwrite the
    // older one. Stored in slot 1, a stroke flips the index to 0; the next changing stroke
    // overwrites slot 0, so the latest state and the one before it remain.
    if (m_bStrokeChanged) {
        m_StepMeshes[m_nStepIndex] = *m_pWorkingMesh;
        m_StepVolumes[m_nStepIndex] = m_Volume;
        m_nStepIndex = 1 - m_nStepIndex;
        m_bStepsConsistent = 1;
    }
    // The step back is offered when a state before this one is kept.
    EnableDlgItem(IDC_MM_STEP_BACK, m_bStrokeChanged || m_bHasHistory);
    EnableDlgItem(IDC_MM_STEP_FORWARD, false);
    m_bHasHistory = m_bHasHistory || m_bStrokeChanged;
}

void CQNLMeshModellingDlg::NeighbourNormal(int triangle, float* n)
{
    // The triangle index is valid just for the mesh it was picked on: the model when applying
    // thickness, else the pick target. An index out of range gives a zero vector, with which
    // ApplyVolumeOperation works at the pick without a shift.
    CObjTriMesh* mesh = m_nOperation == kApplyThickness ? m_pModel : m_pPickTarget;
    n[0] = n[1] = n[2] = 0.0f;
    if (!mesh || triangle < 0 || triangle >= mesh->GetNumTriangles())
        return;
    mesh->UpdateEdges();
    std::vector<CQNLMeshTri*> neighbours;
    mesh->GetEdges()->GetTriangleNeighbours(triangle, neighbours);
    for (const CQNLMeshTri* t : neighbours)
        if (t) {
            n[0] += t->nx;
            n[1] += t->ny;
            n[2] += t->nz;
        }
    m_pMath->Normalize(n[0], n[1], n[2]);
}

int CQNLMeshModellingDlg::ApplyVolumeOperation(const float* p, const float* n)
{
    // Places the sphere's centre so that it reaches m_fDepth past the surface. With radius 2 and
    // depth 0.5, removal puts it 1.5 outside along n and cuts 0.5 deep; adding puts it 1.5 inside
    // and builds up 0.5.
    const float shift = m_nOperation == kRemoveMaterial ? m_fRadius - m_fDepth : m_fDepth - m_fRadius;
    CQNLPt q;
    q.x = p[0] + shift * n[0];
    q.y = p[1] + shift * n[1];
    q.z = p[2] + shift * n[2];
    q.state = 0;
    if (m_PreviousOperationPoint.state < 0)
        m_PreviousOperationPoint = q;
    const float from[3] = {m_PreviousOperationPoint.x, m_PreviousOperationPoint.y, m_PreviousOperationPoint.z};
    const float to[3] = {q.x, q.y, q.z};
    const int timer = m_pMonitor->StartTimer();
    int result = -1;
    int firstNew = 0;
    {
        CQNLMonitorSilence silence;
        if (m_nOperation == kRemoveMaterial) {
            // An empty grid stands for no protected volume. It is passed by pointer and so has to
            // live until the call returns.
            CQNLExtMCGrid unrestricted;
            CQNLExtMCGrid* kept = m_pProtectedVolume ? m_pProtectedVolume : &unrestricted;
            result = m_Volume.DifferenceAndUpdateMesh(kept, from, to, m_fRadius, &m_ToolVolume, m_pWorkingMesh, &firstNew);
        } else {
            CQNLExtMCGrid* restriction = m_nOperation == kApplyThickness ? &m_ModelInnerVolume : &m_CastingInnerVolume;
            result = m_Volume.UnionAndUpdateMesh(restriction, from, to, m_fRadius, &m_ToolVolume, n, m_pWorkingMesh,
                                                 &firstNew);
        }
    }
    if (result != 0) {
        m_pMonitor->Log("Operation failed!\n");
        return -1;
    }
    m_pWorkingMesh->InvalidateDisplayList();
    // Moved on after success alone: when a capsule fails in mid-stroke, the next one starts at the
    // end of the last good one and closes the gap.
    m_PreviousOperationPoint = q;
    m_pMonitor->LogElapsed(timer, "MODELLING");
    m_pMonitor->Log("\n");
    return 0;
}

// ---- Smoothing ------------------------------------------------------------------------------

void CQNLMeshModellingDlg::CollectBrushVertices(std::vector<int>& vertices)
{
    CObjTriMesh& mesh = m_PickMesh;
    const int triangle = m_PickPoint.state;
    if (triangle < 0 || triangle >= mesh.GetNumTriangles())
        return;
    const float pick[3] = {m_PickPoint.x, m_PickPoint.y, m_PickPoint.z};
    const float direction[3] = {m_PickPoint.nx, m_PickPoint.ny, m_PickPoint.nz};
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    float R[9], t[3];
    m_pMath->TransformFromDirections(pick, origin, direction, up, R, t, false);
    // Inside the brush cylinder around the line of sight through the pick, at any depth.
    const size_t n = mesh.m_Points.size();
    std::vector<char> inside(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const float p[3] = {mesh.m_Points[i].x, mesh.m_Points[i].y, mesh.m_Points[i].z};
        float q[3];
        m_pMath->TransformPoint(p, q, R, t);
        // The transform puts the pick at the origin and the view axis on z, so x and y give the
        // distance from the line of sight. With radius 2, a vertex at (1.2, 1.5, 30) has 3.69 < 4
        // and is inside despite its depth.
        inside[i] = q[0] * q[0] + q[1] * q[1] < m_fRadius * m_fRadius;
    }
    const auto within = [&](const CQNLMeshTri& tri) {
        return inside[static_cast<size_t>(tri.v[0])] && inside[static_cast<size_t>(tri.v[1])] &&
               inside[static_cast<size_t>(tri.v[2])];
    };
    // The connected patch of such triangles around the picked one.
    mesh.UpdateEdges();
    const CQNLMeshEdges* edges = mesh.GetEdges();
    std::vector<char> patch(mesh.m_Triangles.size(), 0);
    std::vector<int> stack;
    // If the picked triangle itself does not fit into the brush, the patch stays empty, no vertex
    // is returned and SmoothAtPickPoint reports 1.
    if (within(mesh.m_Triangles[static_cast<size_t>(triangle)])) {
        patch[static_cast<size_t>(triangle)] = 1;
        stack.push_back(triangle);
    }
    // Spreading over shared edges keeps out surfaces that lie in the cylinder but are not
    // connected inside it, such as the far side of a wall. Triangles are marked when pushed, so
    // none is stacked twice.
    while (!stack.empty()) {
        const int tri = stack.back();
        stack.pop_back();
        for (int k = 0; k < 3; ++k) {
            const int u = edges->GetNeighbourIndex(tri, k);
            if (u >= 0 && !patch[static_cast<size_t>(u)] && within(mesh.m_Triangles[static_cast<size_t>(u)])) {
                patch[static_cast<size_t>(u)] = 1;
                stack.push_back(u);
            }
        }
    }
    // Vertices facing the viewer, on triangles facing the viewer; the patch's rim stays.
    float v[3] = {0, 0, 1};
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(v);
    std::vector<char> mark(n, 0);
    for (size_t i = 0; i < patch.size(); ++i) {
        if (!patch[i])
            continue;
        const CQNLMeshTri& tri = mesh.m_Triangles[i];
        const float tn[3] = {tri.nx, tri.ny, tri.nz};
        if (m_pMath->AngleBetween(tn, v) > kFacingLimit)
            continue;
        for (int c : tri.v) {
            const CQNLPt& p = mesh.m_Points[static_cast<size_t>(c)];
            const float pn[3] = {p.nx, p.ny, p.nz};
            if (m_pMath->AngleBetween(pn, v) < kFacingLimit)
                mark[static_cast<size_t>(c)] = 1;
        }
    }
    // The triangles are collected first and their corners cleared afterwards. Clearing in the same
    // pass would give neighbouring triangles new unmarked corners, and the loss would spread
    // through the patch in index order.
    std::vector<size_t> rim;
    for (size_t i = 0; i < patch.size(); ++i)
        if (patch[i])
            for (int c : mesh.m_Triangles[i].v)
                if (!mark[static_cast<size_t>(c)]) {
                    rim.push_back(i);
                    break;
                }
    for (size_t i : rim)
        for (int c : mesh.m_Triangles[i].v)
            mark[static_cast<size_t>(c)] = 0;
    for (size_t i = 0; i < n; ++i)
        if (mark[i])
            vertices.push_back(static_cast<int>(i));
}

int CQNLMeshModellingDlg::SmoothAtPickPoint()
{
    if (m_pView)
        m_pView->ClearAllMarkers();
    m_SmoothingVertices.clear();
    CollectBrushVertices(m_SmoothingVertices);
    // The indices were collected on m_PickMesh but are applied to the working mesh, so both must
    // number their vertices alike throughout the stroke. An intensity of 50 is passed as 0.5.
    CQNLSmoother().SmoothMeshImplicit(m_pWorkingMesh, m_SmoothingVertices, static_cast<float>(m_nIntensity) / 100.0f);
    m_pWorkingMesh->InvalidateDisplayList();
    return m_SmoothingVertices.empty() ? 1 : 0;
}

// ---- Radius and drawing ---------------------------------------------------------------------

int CQNLMeshModellingDlg::OnMouseWheel(unsigned flags, int delta, int /*screenX*/, int /*screenY*/)
{
    if (!(flags & kShift) || m_nActive != 0)
        return 0;
    // During a stroke the wheel is taken but has no effect, so the radius stays the same along the
    // stroke. The cast to short restores the sign of a 16-bit delta; one usual notch of 120
    // changes the radius by 0.1.
    if (!m_bStrokeActive)
        ChangeRadius(static_cast<float>(static_cast<short>(delta)) / 1200.0f);
    return 1;
}

void CQNLMeshModellingDlg::RadiusLimits(float& lo, float& hi) const
{
    // Follows the resolution of the current volume: at 0.1187 mm the range is 0.1187 to 5.935 mm.
    lo = m_Volume.m_fResolution;
    hi = 50.0f * lo;
}

void CQNLMeshModellingDlg::ChangeRadius(float delta)
{
    float lo, hi;
    RadiusLimits(lo, hi);
    // A radius already outside the limits is not changed by a step further out, while a step back
    // brings it to the limit: with an upper limit of 5.935, 7 stays at +0.1 and becomes 5.935 at
    // -0.1.
    if ((m_fRadius < lo && delta < 0) || (m_fRadius > hi && delta > 0))
        return;
    m_fRadius = std::clamp(m_fRadius + delta, lo, hi);
    SetDlgItemText(IDC_MM_RADIUS, StrFormat("%3.2f", m_fRadius));
    Redraw();
}

void CQNLMeshModellingDlg::DrawOverlay()
{
    if (m_nActive != 0)
        return;
    if (m_PickPoint.state >= 0)
        DrawBrushDisc();
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
}

void CQNLMeshModellingDlg::DrawBrushDisc()
{
    if (m_BrushCircle.m_Points.size() < 51)
        return;
    const float origin[3] = {0, 0, 0}, down[3] = {0, 0, -1};
    const float at[3] = {m_PickPoint.x, m_PickPoint.y, m_PickPoint.z};
    const float direction[3] = {m_PickPoint.nx, m_PickPoint.ny, m_PickPoint.nz};
    float R[9], t[3];
    m_pMath->TransformFromDirections(origin, at, down, direction, R, t, false);
    // The saved group covers the depth test and the depth mask, which glPopAttrib restores.
    // Blending is not part of it and is switched off by hand. Without the depth test the disc also
    // shows where the surface would cover it.
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glColor4f(1.0f, 1.0f, 0.0f, 0.33f);
    glBegin(GL_TRIANGLE_FAN);
    glNormal3fv(direction);
    // The centre, the 50 circle points and the first circle point again.
    for (int i = 0; i <= 51; ++i) {
        const int k = i == 51 ? 1 : i;
        const CQNLPt& c = m_BrushCircle.m_Points[static_cast<size_t>(k)];
        // The scale changes the drawn disc alone; the edits use m_fRadius.
        const float r = m_fDiscScale * m_fRadius;
        const float local[3] = {r * c.x, r * c.y, 0.0f};
        float p[3];
        m_pMath->TransformPoint(local, p, R, t);
        glVertex3fv(p);
    }
    glEnd();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glPopAttrib();
}
