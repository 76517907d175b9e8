/*
 * Closes the holes of a mesh with patches that use only the border's own points. FillBorders
 * drives the work: FindBorders lists the borders by area, TriangulateBorder solves one at a time
 * by dynamic programming, AddPatchTriangles turns the stored splits into triangles, and
 * AppendPatchMesh joins the patches to the target. The best patch has the smallest worst angle
 * between neighbouring triangles, and area decides ties. Current border, patch and tables are
 * members shared by these steps. A border point's state holds 3 x triangle + corner, linking it to
 * the mesh until the patch is joined.
 */
#include "coping/CVorlo_MATriangulation.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

constexpr float kDegrees = 180.0f / 3.14159265358979f;

// Grows a vector's room for extra more elements, by at least half its capacity, so that many
// appends in a row stay linear.
template <class T> void ReserveFor(std::vector<T>& v, size_t extra)
{
    // With size and capacity both 100, room for one more element reserves 150, so the next appends
    // need no reallocation.
    if (v.size() + extra > v.capacity())
        v.reserve(std::max(v.size() + extra, v.capacity() + v.capacity() / 2));
}

} // namespace

CVorlo_MATriangulation::~CVorlo_MATriangulation()
{
    DeleteBorders();
}

// The records own their border polylines and any patch not yet appended. FillBorders calls this
// before FindBorders, whose clear drops records without freeing what they point to.
void CVorlo_MATriangulation::DeleteBorders()
{
    for (CBorderRecord& record : m_Borders) {
        delete record.m_pBorder;
        delete record.m_pPatch;
    }
    m_Borders.clear();
}

int CVorlo_MATriangulation::FindBorders(CObjTriMesh* mesh)
{
    m_pTarget = mesh;
    mesh->UpdateEdges();
    m_Borders.clear();
    std::vector<CObjPtCloud*> polylines;
    CQNLMeshFunc().GetBorders(mesh, polylines);
    if (polylines.empty())
        return 0;
    CQNLPtCloudFunc cloudFunc;
    for (CObjPtCloud* polyline : polylines)
        m_Borders.push_back({cloudFunc.AreaOfClosedPolyline(polyline), polyline, nullptr});
    // Ascending order puts the largest border last, which FillBorders relies on to recognise it.
    // The stable sort leaves equal areas in the order found.
    std::stable_sort(m_Borders.begin(), m_Borders.end(),
                     [](const CBorderRecord& a, const CBorderRecord& b) { return a.m_fArea < b.m_fArea; });
    // Numbered after sorting, so name and id agree with the index in m_Borders.
    for (size_t i = 0; i < m_Borders.size(); ++i) {
        m_Borders[i].m_pBorder->SetGroupName(StrFormat("Boundary %d", static_cast<int>(i)));
        m_Borders[i].m_pBorder->m_nScanId = static_cast<int>(i);
    }
    return static_cast<int>(m_Borders.size());
}

// Fetches the stored normal of the mesh triangle at the border edge that starts at this point.
// Returns false, leaving the normal unset, if there is no target or the state names no triangle in
// it.
bool CVorlo_MATriangulation::BorderTriangleNormal(int point, float* normal) const
{
    const int state = m_pCurrentBorder->m_Points[static_cast<size_t>(point)].state;
    if (!m_pTarget || state < 0 || state / 3 >= m_pTarget->GetNumTriangles())
        return false;
    const CQNLMeshTri& t = m_pTarget->m_Triangles[static_cast<size_t>(state / 3)];
    normal[0] = t.nx;
    normal[1] = t.ny;
    normal[2] = t.nz;
    return true;
}

// Angle in degrees between a candidate triangle's normal n and whatever lies across its edge from
// a to b, with a < b. An edge without a known mesh triangle yields 0 and so does not influence the
// choice.
float CVorlo_MATriangulation::EdgeNeighbourAngle(const float* n, int a, int b) const
{
    float other[3];
    if (b == a + 1) {
        // A border edge: the mesh triangle beyond it.
        if (!BorderTriangleNormal(a, other))
            return 0.0f;
    } else {
        // A diagonal: the patch triangle on its far side, (P_b, P_m, P_a).
        const int m = b == a + 2 ? a + 1 : m_Split[Cell(a, b)];
        const std::vector<CQNLPt>& p = m_pCurrentBorder->m_Points;
        m_pMath->TriangleNormal(&p[static_cast<size_t>(b)].x, &p[static_cast<size_t>(m)].x, &p[static_cast<size_t>(a)].x,
                                other);
    }
    return m_pMath->AngleBetween(n, other) * kDegrees;
}

// Rates the triangle i, k, j, where i < k < j. The edge from i to j is not rated here, as the
// triangle beyond it is not chosen yet; it is rated later, when that triangle is tried.
void CVorlo_MATriangulation::TriangleWeight(int i, int k, int j, float& worst, float& area)
{
    const std::vector<CQNLPt>& p = m_pCurrentBorder->m_Points;
    const float* Pi = &p[static_cast<size_t>(i)].x;
    const float* Pk = &p[static_cast<size_t>(k)].x;
    const float* Pj = &p[static_cast<size_t>(j)].x;
    area = m_pMath->TriangleArea(Pi, Pk, Pj);
    float n[3];
    // The corners go in falling order, as in AddPatchTriangles and EdgeNeighbourAngle, so two
    // triangles lying flat against each other give 0 degrees.
    m_pMath->TriangleNormal(Pj, Pk, Pi, n);
    worst = std::max(0.0f, EdgeNeighbourAngle(n, i, k));
    worst = std::max(worst, EdgeNeighbourAngle(n, k, j));
    float closing[3];
    // Only the triangle on the first and last points contains the edge that closes the loop, so
    // the mesh triangle beyond that edge is included here.
    if (i == 0 && j == static_cast<int>(m_nPoints) - 1 && BorderTriangleNormal(j, closing))
        worst = std::max(worst, m_pMath->AngleBetween(n, closing) * kDegrees);
}

// Cell (i, j) describes the best patch for the chain of points i to j: its worst angle, its area
// and the point where it splits. Memory grows with the square of the point count and time with its
// cube, so the border size limit in FillBorders matters.
int CVorlo_MATriangulation::TriangulateBorder()
{
    const int n = m_pCurrentBorder->GetNumPoints();
    m_pMonitor->LogFormat("Border has %d points\n", n);
    const int timer = m_pMonitor->StartTimer();
    m_nPoints = static_cast<size_t>(n);
    m_Worst.assign(m_nPoints * m_nPoints, 0.0f);
    m_Area.assign(m_nPoints * m_nPoints, 0.0f);
    m_Split.assign(m_nPoints * m_nPoints, -1);
    for (int i = 0; i + 2 < n; ++i)
        TriangleWeight(i, i + 1, i + 2, m_Worst[Cell(i, i + 2)], m_Area[Cell(i, i + 2)]);
    // Spans grow from short to long, so both parts of each split are finished before they are
    // needed.
    for (int g = 3; g < n; ++g)
        for (int i = 0; i + g < n; ++i) {
            const int j = i + g;
            float bestWorst = 0.0f, bestArea = 0.0f;
            int bestSplit = -1;
            for (int k = i + 1; k < j; ++k) {
                float w = 0.0f, a = 0.0f;
                TriangleWeight(i, k, j, w, a);
                // Neighbouring points have no patch between them; their cells keep the initial 0
                // and add nothing.
                const float u = std::max({m_Worst[Cell(i, k)], m_Worst[Cell(k, j)], w});
                const float s = m_Area[Cell(i, k)] + m_Area[Cell(k, j)] + a;
                // The worst angle comes first: 30 degrees with area 5 beats 40 degrees with area
                // 1. Area counts only when the angles are exactly equal, and the first split found
                // stays on a full tie.
                if (bestSplit < 0 || u < bestWorst || (u == bestWorst && s < bestArea)) {
                    bestWorst = u;
                    bestArea = s;
                    bestSplit = k;
                }
            }
            m_Worst[Cell(i, j)] = bestWorst;
            m_Area[Cell(i, j)] = bestArea;
            m_Split[Cell(i, j)] = bestSplit;
        }
    if (n >= 3) {
        m_pMonitor->LogFormat("Best weight: %f/%f\n", static_cast<double>(m_Worst[Cell(0, n - 1)]),
                              static_cast<double>(m_Area[Cell(0, n - 1)]));
        // The points are copied in border order, so table indices serve directly as patch vertex
        // indices. Their states come along, which AppendPatchMesh needs to find the matching mesh
        // vertices.
        m_pCurrentPatch->m_Points.insert(m_pCurrentPatch->m_Points.end(), m_pCurrentBorder->m_Points.begin(),
                                         m_pCurrentBorder->m_Points.end());
        AddPatchTriangles(0, n - 1);
    }
    m_Worst.clear();
    m_Area.clear();
    m_Split.clear();
    m_pMonitor->LogElapsed(timer, "BestWeight-Triangulation");
    return 0;
}

// Follows the splits recursively; a side between neighbouring points ends the descent. For five
// points with split 2 at the top it emits (2,1,0), (4,2,0) and (4,3,2), three triangles as
// expected for n - 2. A lopsided split can make the recursion almost as deep as the border is
// long.
void CVorlo_MATriangulation::AddPatchTriangles(int i, int j)
{
    const auto emit = [this](int a, int b, int c) {
        CQNLMeshTri t;
        t.v[0] = a;
        t.v[1] = b;
        t.v[2] = c;
        m_pCurrentPatch->AddTriangle(t);
        const int index = m_pCurrentPatch->GetNumTriangles() - 1;
        CQNLMeshTri& added = m_pCurrentPatch->m_Triangles.back();
        m_pCurrentPatch->CalcTriangleNormal(index, &added.nx);
    };
    if (j == i + 2) {
        emit(j, i + 1, i);
        return;
    }
    const int k = m_Split[Cell(i, j)];
    if (k != i + 1)
        AddPatchTriangles(i, k);
    emit(j, k, i);
    if (j != k + 1)
        AddPatchTriangles(k, j);
}

// Returns how many borders were considered but could not be triangulated because of their point
// count. Borders skipped on request are not counted. A negative maxPoints means no limit; with 50,
// a border of 49 points is filled and one of 50 is not.
int CVorlo_MATriangulation::FillBorders(CObjTriMesh* src, CObjTriMesh* dst, int maxPoints, unsigned char keepLargestOpen)
{
    DeleteBorders();
    if (dst != src)
        *dst = *src;
    const int borders = FindBorders(dst);
    const int timer = m_pMonitor->StartTimer();
    int considered = 0, computed = 0;
    std::vector<int> leftOpen;
    {
        // This object lives only for the block, so the borders left open are collected here and
        // logged after it.
        CQNLMonitorSilence silence(m_pMonitor);
        for (int i = 0; i < borders; ++i) {
            CBorderRecord& record = m_Borders[static_cast<size_t>(i)];
            const int points = record.m_pBorder->GetNumPoints();
            if (record.m_pPatch || (i == borders - 1 && keepLargestOpen == 1) || (maxPoints >= 0 && points >= maxPoints))
                continue;
            ++considered;
            if (!m_pTarget || points >= kMaxBorderPoints || points < 3) {
                leftOpen.push_back(i);
                continue;
            }
            m_pCurrentBorder = record.m_pBorder;
            m_pCurrentPatch = new CObjTriMesh;
            TriangulateBorder();
            m_pCurrentPatch->CalcBoundingBox();
            m_pCurrentPatch->BuildEdges();
            m_pCurrentPatch->CalcNormals();
            m_pCurrentPatch->SetDisplayMode(m_pTarget->GetDisplayMode());
            // The id becomes the flag of the patch's triangles when they are appended, so they can
            // be traced to their border; -2 stands for the largest border.
            m_pCurrentPatch->m_nScanId = i == borders - 1 ? -2 : i;
            record.m_pPatch = m_pCurrentPatch;
            ++computed;
        }
    }
    m_pCurrentPatch = nullptr;
    m_pMonitor->LogElapsed(timer, StrFormat("MA triangulation: calculated %d/%d patches", computed, considered));
    for (int i : leftOpen)
        m_pMonitor->LogFormat("MA triangulation: border %d with %d points left open\n", i,
                              m_Borders[static_cast<size_t>(i)].m_pBorder->GetNumPoints());
    if (computed > 0) {
        const int appendTimer = m_pMonitor->StartTimer();
        const int points = dst->GetNumPoints(), triangles = dst->GetNumTriangles();
        // Edges and grid describe the mesh before the new triangles, so they are dropped before it
        // grows and are not rebuilt here.
        dst->DeleteEdges();
        dst->DeleteMeshGrid();
        size_t newTriangles = 0, newPoints = 0;
        // Only patch points with a negative state become new vertices; the others reuse a vertex
        // of the mesh, so just the former need room.
        for (const CBorderRecord& record : m_Borders)
            if (record.m_pPatch) {
                newTriangles += record.m_pPatch->m_Triangles.size();
                newPoints += static_cast<size_t>(std::count_if(record.m_pPatch->m_Points.begin(), record.m_pPatch->m_Points.end(),
                                                               [](const CQNLPt& p) { return p.state < 0; }));
            }
        dst->m_Triangles.reserve(dst->m_Triangles.size() + newTriangles);
        dst->m_Points.reserve(dst->m_Points.size() + newPoints);
        for (CBorderRecord& record : m_Borders)
            if (record.m_pPatch) {
                AppendPatchMesh(record.m_pPatch);
                record.m_pBorder->Clear();
                delete record.m_pPatch;
                record.m_pPatch = nullptr;
            }
        m_pMonitor->LogElapsed(appendTimer, StrFormat("MA triangulation: added %d pts, %d tris", dst->GetNumPoints() - points,
                                                      dst->GetNumTriangles() - triangles));
        dst->CalcBoundingBox();
        m_pMonitor->LogFormat("MA triangulation: %d border(s), calculated %d of %d patch(es)\n", borders, computed,
                              considered);
    }
    return static_cast<int>(leftOpen.size());
}

void CVorlo_MATriangulation::AppendPatchMesh(CObjTriMesh* patch)
{
    AppendPatchMesh(m_pTarget, patch);
}

// Joins the patch to the target through shared vertices, so no seam of doubled points remains.
// Appending only adds at the end, so the triangle numbers stored in patches still waiting stay
// valid. The patch's states are overwritten, so the same patch cannot be appended twice.
void CVorlo_MATriangulation::AppendPatchMesh(CObjTriMesh* target, CObjTriMesh* patch)
{
    if (!target || !patch)
        return;
    const int hostTriangles = target->GetNumTriangles();
    size_t fresh = 0;
    for (CQNLPt& p : patch->m_Points) {
        // Changes the state from a triangle corner to a vertex index: 3 x 7 + 1 = 22 becomes v[1]
        // of triangle 7. A triangle number beyond the target's count becomes -1, which makes the
        // point a new vertex.
        if (p.state >= 0)
            p.state = p.state / 3 < hostTriangles ? target->m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3] : -1;
        if (p.state < 0)
            ++fresh;
    }
    ReserveFor(target->m_Triangles, patch->m_Triangles.size());
    ReserveFor(target->m_Points, fresh);
    for (const CQNLMeshTri& tri : patch->m_Triangles) {
        CQNLMeshTri added = tri;
        for (int k = 0; k < 3; ++k) {
            CQNLPt& p = patch->m_Points[static_cast<size_t>(tri.v[k])];
            // The first triangle using a new point adds it and stores its index in the state;
            // later triangles then find it there instead of adding it again.
            if (p.state < 0) {
                target->m_Points.push_back(p);
                p.state = target->GetNumPoints() - 1;
            }
            added.v[k] = p.state;
        }
        added.flag = patch->m_nScanId;
        target->m_Triangles.push_back(added);
    }
}
