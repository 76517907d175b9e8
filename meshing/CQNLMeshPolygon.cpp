/*
 * Triangulates a polygon by ear clipping: the points are turned into the XY plane, each vertex is
 * classed as reflex, convex or ear, and vertices are cut off until one triangle is left.
 * MeshPolygon finds the plane, lets TriangulatePlanar fill a local list and touches the mesh only
 * after that has succeeded. The predicates read the planar copy, so MapToPlane must run before
 * InitEars, and InitEars before an ear is chosen or clipped. The vertex ring with its states, the
 * reflex and ear sets and the ear weights describe the same situation and have to be changed
 * together.
 */
#include "meshing/CQNLMeshPolygon.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

CQNLMeshPolygon::~CQNLMeshPolygon()
{
    m_ReflexSet.clear();
    m_EarSet.clear();
}

// Three compare-and-swap steps sort the points by mark, so the determinant is computed from the
// same operands whatever the argument order. Each swap reverses the orientation, hence an odd
// count inverts the answer. For collinear points with marks 0, 1, 2 the result is false; passed as
// 1, 0, 2 there is one swap and the result is true. Marks must differ, since equal ones are not
// swapped and the argument order would decide again.
bool CQNLMeshPolygon::IsLeftTurn(int a, int b, int c)
{
    const CQNLPt* p[3] = {&m_PlanarCloud.m_Points[static_cast<size_t>(a)],
                          &m_PlanarCloud.m_Points[static_cast<size_t>(b)],
                          &m_PlanarCloud.m_Points[static_cast<size_t>(c)]};
    int swaps = 0;
    const auto order = [&](int i, int j) {
        if (p[j]->state < p[i]->state) {
            std::swap(p[i], p[j]);
            ++swaps;
        }
    };
    order(0, 1);
    order(1, 2);
    order(0, 1);
    const float d = (p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[1]->y - p[0]->y) * (p[2]->x - p[0]->x);
    return swaps % 2 == 0 ? d > 0.0f : d <= 0.0f;
}

// Testing the reflex vertices is enough: if a simple polygon has a vertex inside the triangle of a
// convex corner, it also has a reflex one there. The corner b itself is not tested for convexity;
// callers settle that first.
bool CQNLMeshPolygon::IsEar(int a, int b, int c)
{
    for (int p : m_ReflexSet) {
        if (p == a || p == b || p == c)
            continue;
        if (IsLeftTurn(a, b, p) && IsLeftTurn(b, c, p) && IsLeftTurn(c, a, p))
            return false;
    }
    return true;
}

float CQNLMeshPolygon::EarWeight(int a, int b, int c)
{
    return m_pMath->MinTriangleAngle(&m_PlanarCloud.m_Points[static_cast<size_t>(a)].x,
                                     &m_PlanarCloud.m_Points[static_cast<size_t>(b)].x,
                                     &m_PlanarCloud.m_Points[static_cast<size_t>(c)].x);
}

void CQNLMeshPolygon::MapToPlane(CObjPtCloud* polygon, const float* normal)
{
    float centre[3];
    polygon->GetCenter(centre);
    const float origin[3] = {0, 0, 0};
    const float up[3] = {0, 0, 1};
    float R[9];
    float t[3];
    // Moves the centre to the origin and the normal onto +z, so the polygon lies about flat in XY
    // and the predicates can ignore z.
    m_pMath->TransformFromDirections(centre, origin, normal, up, R, t, false);
    CQNLPtCloudFunc func;
    func.TransformCloud(polygon, &m_PlanarCloud, R, t);
    // A left turn counts as convex, which holds only for a counter-clockwise outline. Run
    // clockwise, a convex polygon would have nothing but reflex corners and no ear.
    if (m_bFixOrientation == 1 && !func.IsCounterClockwiseXY(&m_PlanarCloud)) {
        // Mirrored, not reordered: the triangles keep the polygon's own indices.
        for (CQNLPt& p : m_PlanarCloud.m_Points)
            p.x = -p.x;
        if (m_bLogFlip == 1)
            m_pMonitor->Log("2D cloud flipped\n");
    }
}

bool CQNLMeshPolygon::HasSelfIntersection()
{
    const int n = m_PlanarCloud.GetNumPoints();
    const auto pos = [&](int i) { return &m_PlanarCloud.m_Points[static_cast<size_t>(i)].x; };
    for (int i = 0; i + 2 < n; ++i) {
        // Edge k runs from point k to k + 1, and neighbouring edges share a point that must not
        // count as a crossing. So k starts at i + 2, and edge 0 also leaves out the closing edge n
        // - 1. With n = 4 just the pairs 0-2 and 1-3 are compared.
        const int lastK = i == 0 ? n - 2 : n - 1;
        for (int k = i + 2; k <= lastK; ++k) {
            float X[3];
            if (m_pMath->IntersectSegments2D(pos(i), pos(i + 1), pos(k), pos((k + 1) % n), X) == 0) {
                m_pMonitor->Log("Polygon has self-intersection!\n");
                return true;
            }
        }
    }
    return false;
}

void CQNLMeshPolygon::InitEars()
{
    const int n = m_PlanarCloud.GetNumPoints();
    m_ReflexSet.clear();
    m_EarSet.clear();
    m_VertexLinks.assign(3 * static_cast<size_t>(n), 0);
    if (m_bSimpleEarOrder != 1)
        m_EarWeights.assign(static_cast<size_t>(n), -1.0f);
    for (int i = 0; i < n; ++i) {
        Prev(i) = i == 0 ? n - 1 : i - 1;
        Next(i) = i == n - 1 ? 0 : i + 1;
        if (IsLeftTurn(Prev(i), i, Next(i))) {
            State(i) = kConvex;
        } else {
            State(i) = kReflex;
            m_ReflexSet.insert(i);
        }
    }
    // A second pass is needed because IsEar looks through the reflex set, which is complete only
    // after every vertex has been classified.
    for (int j = 0; j < n; ++j) {
        if (State(j) != kConvex || !IsEar(Prev(j), j, Next(j)))
            continue;
        State(j) = kEar;
        m_EarSet.insert(j);
        if (m_bSimpleEarOrder != 1)
            m_EarWeights[static_cast<size_t>(j)] = EarWeight(Prev(j), j, Next(j));
    }
}

// Gives the largest ear weight that would be available after clipping X, without changing the
// ring. Cutting X makes D and C neighbours, so their corners are judged as (E, D, C) and (D, C,
// F). A corner that is already convex stays convex when X goes; only a reflex one needs the turn
// test.
float CQNLMeshPolygon::LookAheadScore(int X)
{
    const int D = Prev(X);
    const int E = Prev(D);
    const int C = Next(X);
    const int F = Next(C);
    float score = -1.0f;
    if ((State(D) != kReflex || IsLeftTurn(E, D, C)) && IsEar(E, D, C))
        score = EarWeight(E, D, C);
    if ((State(C) != kReflex || IsLeftTurn(D, C, F)) && IsEar(D, C, F))
        score = std::max(score, EarWeight(D, C, F));
    // Runs from F round to E. The stored weights of D, X and C are left out, as they belong to the
    // ring before the cut.
    for (int v = F; v != D; v = Next(v))
        score = std::max(score, m_EarWeights[static_cast<size_t>(v)]);
    return score;
}

int CQNLMeshPolygon::ChooseEar(int remaining)
{
    // The look-ahead needs two ears to compare and a ring of at least four. Without any ear the
    // lowest reflex vertex is taken so that clipping can go on; -1 means that neither set has a
    // vertex left.
    if (m_bSimpleEarOrder == 1 || remaining < 4 || m_EarSet.size() < 2) {
        if (!m_EarSet.empty())
            return *m_EarSet.begin();
        return m_ReflexSet.empty() ? -1 : *m_ReflexSet.begin();
    }
    int best = -1;
    int second = -1;
    const auto weight = [&](int v) { return m_EarWeights[static_cast<size_t>(v)]; };
    for (int ear : m_EarSet) {
        if (best < 0) {
            best = ear;
        } else if (weight(ear) > weight(best)) {
            second = best;
            best = ear;
        } else if (second < 0 || weight(ear) > weight(second)) {
            second = ear;
        }
    }
    // An ear is worth no more than what it leaves behind. With weights 40 and 35 and look-ahead
    // scores 10 and 30, the values are 10 and 30 and the second ear wins; on a tie the second is
    // taken as well.
    const float bestValue = std::min(weight(best), LookAheadScore(best));
    const float secondValue = std::min(weight(second), LookAheadScore(second));
    return bestValue > secondValue ? best : second;
}

void CQNLMeshPolygon::UpdateConvex(int v)
{
    const int oldState = State(v);
    const bool ear = IsEar(Prev(v), v, Next(v));
    State(v) = ear ? kEar : kConvex;
    // Recomputed even when the vertex stays an ear, because one of its neighbours in the ring has
    // changed and with it the triangle.
    if (m_bSimpleEarOrder != 1)
        m_EarWeights[static_cast<size_t>(v)] = ear ? EarWeight(Prev(v), v, Next(v)) : -1.0f;
    if (oldState != kEar && ear)
        m_EarSet.insert(v);
    else if (oldState == kEar && !ear)
        m_EarSet.erase(v);
}

void CQNLMeshPolygon::ClipEar(int A, int X, int B)
{
    Next(A) = B;
    Prev(B) = A;
    m_EarSet.erase(X);
    if (m_bSimpleEarOrder != 1)
        m_EarWeights[static_cast<size_t>(X)] = -1.0f;
    // A reflex vertex clipped as a last resort is retired too, so it is never chosen again.
    m_ReflexSet.erase(X);
    State(X) = kClipped;
    // Both neighbours leave the reflex set, where they have turned convex, before either is tested
    // as an ear. Otherwise the test of A could still be blocked by B, although B is no longer
    // reflex.
    const int P = Prev(A);
    const int N = Next(B);
    if (State(A) == kReflex && IsLeftTurn(P, A, B)) {
        State(A) = kConvex;
        m_ReflexSet.erase(A);
    }
    if (State(B) == kReflex && IsLeftTurn(A, B, N)) {
        State(B) = kConvex;
        m_ReflexSet.erase(B);
    }
    if (State(A) != kReflex)
        UpdateConvex(A);
    if (State(B) != kReflex)
        UpdateConvex(B);
}

int CQNLMeshPolygon::ShowStep(CObjPtCloud* polygon, const std::vector<CQNLMeshTri>& triangles)
{
    CQNLViewMarkers& view = QnlViewMarkers();
    view.ClearMarkers();
    const auto pos = [&](int i) { return &polygon->m_Points[static_cast<size_t>(i)].x; };
    for (int v : m_ReflexSet)
        view.AddMarkerPoint(pos(v), 5.0f, 3);
    for (int v : m_EarSet)
        view.AddMarkerPoint(pos(v), 5.0f, 1);
    for (size_t t = 0; t < triangles.size(); ++t) {
        const int colour = t + 1 == triangles.size() ? 2 : 0;
        const int* v = triangles[t].v;
        for (int e = 0; e < 3; ++e)
            view.AddMarkerLine(pos(v[e]), pos(v[(e + 1) % 3]), 1.0f, colour);
    }
    view.RedrawAll();
    return QnlUI().MessageBox("Continue?", MB_YESNO) == IDNO ? -1 : 0;
}

int CQNLMeshPolygon::TriangulatePlanar(CObjPtCloud* polygon, const float* normal,
                                       std::vector<CQNLMeshTri>& triangles)
{
    const int n = polygon ? polygon->GetNumPoints() : 0;
    if (n < 3)
        return -1;
    const size_t before = triangles.size();
    triangles.reserve(before + static_cast<size_t>(n - 2));
    MapToPlane(polygon, normal);
    if (m_bCheckSelfIntersection == 1 && HasSelfIntersection())
        return -1;
    InitEars();
    int remaining = n;
    int X = ChooseEar(remaining);
    while (X >= 0) {
        CQNLMeshTri tri;
        tri.v[0] = Prev(X);
        tri.v[1] = X;
        tri.v[2] = Next(X);
        triangles.push_back(tri);
        if (m_bShowSteps == 1 && ShowStep(polygon, triangles) == -1) {
            triangles.clear();
            return -1;
        }
        // The last three vertices form the final triangle and need no clipping. For n = 5
        // triangles are added at 5, 4 and 3 remaining vertices, which makes n - 2 = 3.
        if (remaining == 3) {
            for (size_t t = before; t < triangles.size(); ++t) {
                triangles[t].nx = normal[0];
                triangles[t].ny = normal[1];
                triangles[t].nz = normal[2];
            }
            return 0;
        }
        ClipEar(Prev(X), X, Next(X));
        --remaining;
        X = ChooseEar(remaining);
    }
    // Reached when ChooseEar finds no vertex. The triangles of this attempt are dropped and those
    // the caller already had are kept.
    triangles.resize(before);
    return -1;
}

int CQNLMeshPolygon::MeshPolygon(CObjPtCloud* polygon, CObjTriMesh* mesh, const float* normal)
{
    float plane[3];
    if (normal) {
        std::copy(normal, normal + 3, plane);
    } else {
        CCalcFitPlane fit;
        float centre[3];
        polygon->CalcBoundingBox();
        if (polygon->GetNumPoints() < 3 || fit.FitPlane(polygon, centre, plane) != 0)
            return -1;
    }
    std::vector<CQNLMeshTri> triangles;
    if (TriangulatePlanar(polygon, plane, triangles) != 0)
        return -1;
    // Taken before the points are appended, as the offset from polygon to mesh indices: with 100
    // points in the mesh, corner 2 becomes 102.
    const int v = mesh->GetNumPoints();
    for (CQNLPt p : polygon->m_Points) {
        p.nx = plane[0];
        p.ny = plane[1];
        p.nz = plane[2];
        mesh->AddPoint(p);
    }
    for (CQNLMeshTri tri : triangles) {
        for (int& corner : tri.v)
            corner += v;
        mesh->AddTriangle(tri);
    }
    // Edges or a grid built before would no longer match the triangles.
    mesh->DropDerivedData();
    mesh->CalcBoundingBox();
    return 0;
}
