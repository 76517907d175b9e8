// Uncovering a preparation line: the stretch of the line that an element hides as seen along
// the insertion direction, a closed body along it (from the line sideways to an offset or to a
// neighbouring line, and 5 mm down) lofted through its curves, and that body cut out of the
// element by a Boolean difference.
#include <algorithm>
#include <cmath>
#include <vector>

#include "coping/CVorlo_GlueTool.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshing/CQNLMeshPolygon.h"
#include "meshops/intersection/CQNLBoole.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// The curve's points moved by s x direction.
CObjPtCloud Moved(const CObjPtCloud& curve, float s, const float* direction)
{
    // Starting from a full copy keeps the point count and order, so point k of the moved curve
    // still matches point k of the original, as LoftCurves needs.
    CObjPtCloud out(curve);
    for (CQNLPt& p : out.m_Points) {
        p.x += s * direction[0];
        p.y += s * direction[1];
        p.z += s * direction[2];
    }
    out.CalcBoundingBox();
    return out;
}

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

} // namespace

// Treats the points as a closed loop and appends the hidden stretch to the section. Returns 0 with
// nothing added if no point is hidden, and -1 if all are, since the stretch then has no ends.
int CVorlo_GlueTool::FindHiddenSection(CObjPtCloud* points, const float* direction, CObjTriMesh* mesh,
                                       CObjPtCloud* section)
{
    const int n = points->GetNumPoints();
    if (n == 0)
        return 0;
    mesh->CalcAvgEdgeLength();
    mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    // The rays run against the direction, and a point counts as hidden when its ray meets the
    // mesh.
    const float down[3] = {-direction[0], -direction[1], -direction[2]};
    std::vector<bool> hidden(n, false);
    std::string line = "Hidden: ";
    for (int i = 0; i < n; ++i) {
        int tri = -1;
        float hit[3];
        grid->FirstHitOnRay(&points->m_Points[i].x, down, tri, hit);
        hidden[i] = tri >= 0;
        if (hidden[i])
            line += StrFormat("%d  ", i);
    }
    m_pMonitor->Log(line + "\n");
    int c = -1;
    // Starting at a visible point that follows a hidden one ensures that no visible run is split
    // by the loop's seam.
    for (int i = 0; i < n; ++i)
        if (hidden[i] && !hidden[(i + 1) % n]) {
            c = (i + 1) % n;
            break;
        }
    // Without such a change all points are alike, so the first one speaks for all.
    if (c < 0)
        return hidden[0] ? -1 : 0;
    auto isHidden = [&](int p) { return hidden[p % n]; };
    int d = -1, e = -1;
    // Walks once round the loop in unwrapped indices and keeps the longest visible run; on a tie
    // the earlier one stays.
    for (int p = c; p < c + n;) {
        const int j = p;
        int k = j;
        while (k + 1 < c + n && !isHidden(k + 1))
            ++k;
        if (d < 0 || k - j > e - d) {
            d = j;
            e = k;
        }
        p = k + 1;
        while (p < c + n && isHidden(p))
            ++p;
    }
    // With 10 points of which 3, 4 and 5 are hidden, the run is 6 to 12, so d = 6 and e = 2. The
    // section becomes 2, 3, 4, 5, 6: the hidden points plus a visible one at each end. Shorter
    // visible runs in between are included, which keeps the section in one piece.
    d %= n;
    e %= n;
    m_pMonitor->LogFormat("largest visible part: %d,...,%d\n", d, e);
    m_pMonitor->LogFormat("invisible part: %d,...,%d\n", e, d);
    for (int i = e;; i = (i + 1) % n) {
        section->AddPoint(points->m_Points[i]);
        if (i == d)
            break;
    }
    section->CalcBoundingBox();
    return 0;
}

// The curves are the corners of a closed cross-section, the last being joined to the first. Each
// must have as many points as the first, matched by index. The mesh must arrive empty, because the
// triangles number its vertices from 0.
void CVorlo_GlueTool::LoftCurves(const std::vector<CObjPtCloud*>& curves, std::vector<int>& ringCounts,
                                 CObjTriMesh* mesh)
{
    const int c = static_cast<int>(curves.size());
    ringCounts.assign(c, 0);
    if (c == 0 || curves[0]->GetNumPoints() < 2)
        return;
    const int b = curves[0]->GetNumPoints();
    float length = 0;
    for (int k = 0; k + 1 < b; ++k)
        length += Distance(curves[0]->m_Points[k], curves[0]->m_Points[k + 1]);
    const float meanSegment = length / static_cast<float>(b - 1);
    for (int h = 0; h < c; ++h) {
        const CObjPtCloud& K = *curves[h];
        const CObjPtCloud& next = *curves[(h + 1) % c];
        float gap = 0;
        for (int k = 0; k < b; ++k)
            gap += Distance(K.m_Points[k], next.m_Points[k]);
        gap /= static_cast<float>(b);
        // Rows between two curves are spaced about as far apart as points along the first curve. A
        // mean gap of 5 with segments of 0.5 gives q = 10 and 11 rings; curves closer than half a
        // segment get the minimum of 2.
        const long q = meanSegment > 0 ? std::lround(gap / meanSegment) : 0;
        const int rings = q >= 1 ? static_cast<int>(q) + 1 : 2;
        ringCounts[h] = rings;
        m_pMonitor->LogFormat("numRings = %d\n", rings);
        // The last ring is left out because it coincides with the first ring of the next curve, so
        // no vertices are doubled.
        for (int i = 0; i + 1 < rings; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rings - 1);
            for (int k = 0; k < b; ++k) {
                CQNLPt p;
                p.x = (1 - t) * K.m_Points[k].x + t * next.m_Points[k].x;
                p.y = (1 - t) * K.m_Points[k].y + t * next.m_Points[k].y;
                p.z = (1 - t) * K.m_Points[k].z + t * next.m_Points[k].z;
                p.nx = p.ny = p.nz = 0;
                p.colour = 0xC0C0C0;
                mesh->AddPoint(p);
            }
        }
    }
    const int rows = mesh->GetNumPoints() / b;
    for (int i = 0; i < rows; ++i) {
        // The last row connects back to row 0, which closes the tube around the cross-section.
        const int h = i * b, l = i + 1 < rows ? h + b : 0;
        for (int j = 0; j + 1 < b; ++j) {
            CQNLMeshTri t1, t2;
            t1.v[0] = h + j;
            t1.v[1] = l + j;
            t1.v[2] = l + j + 1;
            t2.v[0] = h + j;
            t2.v[1] = l + j + 1;
            t2.v[2] = h + j + 1;
            mesh->AddTriangle(t1);
            mesh->AddTriangle(t2);
        }
    }
    // The caps: the rows' first vertices (taken in reverse) and their last vertices.
    for (int cap = 0; cap < 2; ++cap) {
        std::vector<int> corners;
        for (int i = 0; i < rows; ++i)
            corners.push_back(i * b + (cap == 0 ? 0 : b - 1));
        // The two ends face opposite ways, so their corner loops must run in opposite senses.
        if (cap == 0)
            std::reverse(corners.begin(), corners.end());
        CObjPtCloud polygon;
        for (int v : corners)
            polygon.AddPoint(mesh->m_Points[v]);
        polygon.CalcBoundingBox();
        CObjTriMesh patch;
        CQNLMeshPolygon mesher;
        if (mesher.MeshPolygon(&polygon, &patch, nullptr) != 0)
            continue;
        for (CQNLMeshTri t : patch.m_Triangles) {
            // Polygon point i is mesh vertex corners[i], so the cap shares the tube's vertices
            // instead of adding its own. This depends on the patch using the polygon's points in
            // their given order.
            for (int k = 0; k < 3; ++k)
                t.v[k] = corners[t.v[k]];
            t.flag = 0;
            mesh->AddTriangle(t);
        }
    }
    mesh->CalcBoundingBox();
    mesh->CalcTriangleNormals();
}

// Returns 0 with the cut element, or with a plain copy if nothing is hidden, and -1 if any step
// fails.
int CVorlo_GlueTool::UncoverLine(CObjTriMesh* element, CObjPtCloud* hidden, const float* direction,
                                 CObjPtCloud* neighbour, float offset, CObjTriMesh* result)
{
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud resampled;
    cloudFunc.ResampleByCount(hidden, &resampled, 1000);
    // From 0.1 above the line, the rays also meet surface lying up to that far above the original
    // points.
    CObjPtCloud lifted = Moved(resampled, 0.1f, direction);
    CObjPtCloud S;
    if (FindHiddenSection(&lifted, direction, element, &S) != 0)
        return -1;
    if (S.GetNumPoints() == 0) {
        *result = *element;
        return 0;
    }
    float w[3] = {0, 0, 0};
    CObjPtCloud D, C;
    if (OffsetCurveInPlane(&S, offset, direction, neighbour, w, &D, &C) != 0)
        return -1;
    // Done after the offset curves are derived, so D and C keep their place and only the near side
    // of the body moves back by 0.5 against w.
    S = Moved(S, -0.5f, w);
    CObjPtCloud& G = neighbour ? C : D;
    CObjPtCloud B = Moved(G, -5.0f, direction);
    CObjPtCloud P = Moved(S, -5.0f, direction);
    // The order runs once round the cross-section: near curve, offset, neighbour's curve if given,
    // then the lowered far and near curves. Lofting the last back to the first forms the near
    // wall; another order would make the walls cross.
    std::vector<CObjPtCloud*> curves = {&S, &D};
    if (neighbour)
        curves.push_back(&C);
    curves.push_back(&B);
    curves.push_back(&P);
    CObjTriMesh body;
    std::vector<int> rings;
    LoftCurves(curves, rings, &body);
    CQNLBoole boole;
    boole.m_nTries = 10;
    return boole.Difference(element, &body, result) == 0 ? 0 : -1;
}
