/*
 * Intersects two meshes and builds a new one from the pieces they are cut into, either as a plain
 * union or as a connector glued in along chosen curves. The union runs in one call, while glueing
 * takes two: the first finds the curves and leaves meshes, points and curves in the object, and
 * the second works on that state. Glueing then reduces the curves to the chosen ones, splits both
 * meshes along them, picks one connector piece and the element pieces that border it, and joins
 * these. Pieces are passed between the steps as pointers into m_Parts, so those vectors must not
 * change until the join and the final copy are done.
 */
#include "coping/CQNLGlueing.h"

#include <algorithm>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

namespace {

struct Box {
    float lo[3], hi[3];
};

// Each caller runs CalcBoundingBox on the object first, so that the box matches its present
// points.
Box BoxOf(const CQNLObject& o)
{
    Box b;
    o.GetBoundingBox(b.lo[0], b.hi[0], b.lo[1], b.hi[1], b.lo[2], b.hi[2]);
    return b;
}

// The intersection-point indices of a triangle edge's ends, or false when it is no curve edge.
bool CurveEdge(const CObjTriMesh& part, int triangle, int edge, std::pair<int, int>& ends)
{
    // A state of zero or more is the point's index among the intersection points, and a negative
    // one marks a point off the curves. The pair keeps the triangle's winding, so the triangle
    // across the edge yields it swapped.
    const CQNLMeshTri& T = part.m_Triangles[triangle];
    const int a = part.m_Points[T.v[edge]].state, b = part.m_Points[T.v[(edge + 1) % 3]].state;
    if (a < 0 || b < 0)
        return false;
    ends = {a, b};
    return true;
}

} // namespace

void CQNLGlueing::CurvePolylines(std::vector<CObjPtCloud>& out) const
{
    out.assign(m_Curves[0].size(), CObjPtCloud());
    for (size_t c = 0; c < m_Curves[0].size(); ++c) {
        const Curve& curve = m_Curves[0][c];
        // A closed curve repeats its first index at the end: 5, 8, 9, 5 gives three points, not
        // four.
        size_t n = curve.size();
        if (n > 1 && curve.front() == curve.back())
            --n;
        for (size_t i = 0; i < n; ++i)
            out[c].AddPoint(PtOfIsecPoint(m_Points[static_cast<size_t>(curve[i])]));
        out[c].CalcBoundingBox();
    }
}

int CQNLGlueing::IntersectionCurves(const CObjTriMesh* A, const CObjTriMesh* B, CObjTriMesh* result,
                                    std::vector<CObjPtCloud>& curves)
{
    SetMeshes(A, B, result);
    if (Intersect() != 0)
        return -1;
    CurvePolylines(curves);
    return 0;
}

int CQNLGlueing::Unite(CObjTriMesh* result, const CObjTriMesh* A, const CObjTriMesh* B)
{
    SetMeshes(A, B, result);
    if (Intersect() != 0)
        return -1;
    if (SplitAndClassify(true) != 0)
        return -1;
    // With no curve there is no cut to tell inside from outside by, so whole meshes have to be
    // classified another way.
    if (m_Curves[0].empty())
        ClassifyWithoutCurves();
    // The steps that can return -1 all come before this one.
    AssembleResult(1);
    m_pResult->CalcBoundingBox();
    m_pResult->CalcNormals();
    return 0;
}

int CQNLGlueing::KeepCurves(int first, int second)
{
    std::vector<Curve>& curves = m_Curves[0];
    for (size_t c = 0; c < curves.size(); ++c) {
        if (static_cast<int>(c) == first || static_cast<int>(c) == second)
            continue;
        for (int p : curves[c]) {
            const CQNLIsecPoint& r = m_Points[static_cast<size_t>(p)];
            // The map entry goes, but m_Points keeps its size, so the indices held by the kept
            // curves stay valid.
            m_PointMap.erase(CQNLIsecKey(r.edgeMesh, r.v1, r.v2, r.tri));
        }
    }
    // The kept curves are renumbered: first becomes 0 and second becomes 1. An index out of range,
    // such as -1 for no second curve, is passed over.
    std::vector<Curve> kept;
    if (first >= 0 && first < static_cast<int>(curves.size()))
        kept.push_back(curves[first]);
    if (second >= 0 && second < static_cast<int>(curves.size()))
        kept.push_back(curves[second]);
    curves = std::move(kept);
    return 0;
}

int CQNLGlueing::SelectConnectorPart(std::vector<CObjTriMesh*>& parts)
{
    const int timer = m_pMonitor->StartTimer();
    CObjTriMesh& A = m_Mesh[0];
    A.CalcBoundingBox();
    m_Mesh[1].CalcBoundingBox();
    const Box a = BoxOf(A), b = BoxOf(m_Mesh[1]);
    // O lies one unit below the lowest x of both boxes, so it is outside both meshes and can end
    // every parity segment.
    const float O[3] = {std::min(a.lo[0], b.lo[0]) - 1.0f, (std::min(a.lo[1], b.lo[1]) + std::max(a.hi[1], b.hi[1])) / 2,
                        (std::min(a.lo[2], b.lo[2]) + std::max(a.hi[2], b.hi[2])) / 2};
    A.UpdateMeshGrid(A.GetAverageEdgeLength());
    CQNLMeshGrid* grid = A.GetMeshGrid();
    for (CQNLMeshTri& t : A.m_Triangles)
        t.flag = 0;
    // Starting at -1 lets a part with no outside triangle still win, so best stays -1 only when
    // there are no parts.
    int best = -1, bestOutside = -1;
    std::vector<CQNLMeshTri*> crossed;
    std::vector<int> codes;
    std::vector<float> pts;
    for (size_t i = 0; i < m_Parts[1].size(); ++i) {
        CObjTriMesh& part = m_Parts[1][i];
        part.UpdateEdges();
        const CQNLMeshEdges* edges = part.GetEdges();
        int outside = 0, border = 0;
        for (int t = 0; t < part.GetNumTriangles(); ++t) {
            // A triangle with a neighbour on all three sides is interior; only those along the cut
            // or an open border are counted.
            if (edges->GetNeighbourIndex(t, 0) >= 0 && edges->GetNeighbourIndex(t, 1) >= 0 &&
                edges->GetNeighbourIndex(t, 2) >= 0)
                continue;
            ++border;
            float c[3];
            part.GetTriangleCenter(t, c);
            crossed.clear();
            codes.clear();
            pts.clear();
            grid->GetTrianglesOnSegment(c, O, crossed, codes, pts);
            // The segment ends outside A, so an even number of crossings, zero included, puts the
            // centroid outside: 2 crossings count, 3 do not.
            outside += crossed.size() % 2 == 0 ? 1 : 0;
        }
        m_pMonitor->LogFormat("Connector part %d: %d/%d neighbors outside\n", static_cast<int>(i), outside, border);
        if (outside > bestOutside) {
            bestOutside = outside;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0)
        parts.push_back(&m_Parts[1][static_cast<size_t>(best)]);
    m_pMonitor->LogElapsed(timer, "Connector part classification");
    return 0;
}

int CQNLGlueing::SelectCrownParts(std::vector<CObjTriMesh*>& parts)
{
    CObjTriMesh* connector = parts.front();
    CQNLMeshFunc meshFunc;
    std::vector<CObjPtCloud*> borders;
    meshFunc.GetBorders(connector, borders);
    std::vector<std::pair<int, int>> wanted;
    for (CObjPtCloud* border : borders) {
        // Each border gives at most one edge, its first with both ends on a curve, and two edges
        // are enough for a connector's two ends.
        if (wanted.size() == 2)
            break;
        for (const CQNLPt& p : border->m_Points) {
            std::pair<int, int> ends;
            // A border point's state encodes its edge as 3 * triangle + edge, so 7 means edge 1 of
            // triangle 2.
            if (p.state >= 0 && CurveEdge(*connector, p.state / 3, p.state % 3, ends)) {
                // The element's side of the curve runs the other way.
                wanted.emplace_back(ends.second, ends.first);
                break;
            }
        }
    }
    // GetBorders hands over the clouds, which are freed here before any return.
    for (CObjPtCloud* border : borders)
        delete border;
    if (wanted.empty())
        return -1;
    const size_t before = parts.size();
    for (CObjTriMesh& part : m_Parts[0]) {
        bool meets = false;
        for (int t = 0; t < part.GetNumTriangles() && !meets; ++t)
            for (int e = 0; e < 3 && !meets; ++e) {
                std::pair<int, int> ends;
                // The match needs the same direction as well as the same ends, which leaves out a
                // part lying on the connector's side of the edge.
                meets = CurveEdge(part, t, e, ends) && std::find(wanted.begin(), wanted.end(), ends) != wanted.end();
            }
        if (meets)
            parts.push_back(&part);
    }
    const int found = static_cast<int>(parts.size() - before);
    m_pMonitor->LogFormat("%d/%d crown parts\n", found, static_cast<int>(m_Parts[0].size()));
    return found == 1 || found == 2 ? 0 : -1;
}

bool CQNLGlueing::PassesBoxTest(const std::vector<CObjTriMesh*>& elementParts)
{
    m_Mesh[0].CalcBoundingBox();
    const Box old = BoxOf(m_Mesh[0]);
    // The inverted start makes the first part set every side; with no parts it stays inverted and
    // the test fails.
    Box joint{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (CObjTriMesh* part : elementParts) {
        part->CalcBoundingBox();
        const Box b = BoxOf(*part);
        for (int k = 0; k < 3; ++k) {
            joint.lo[k] = std::min(joint.lo[k], b.lo[k]);
            joint.hi[k] = std::max(joint.hi[k], b.hi[k]);
        }
    }
    const char* format = "%s BBox: [%.2f,%.2f] x [%.2f,%.2f] x [%.2f,%.2f]\n";
    m_pMonitor->LogFormat(format, "old", old.lo[0], old.hi[0], old.lo[1], old.hi[1], old.lo[2], old.hi[2]);
    m_pMonitor->LogFormat(format, "new", joint.lo[0], joint.hi[0], joint.lo[1], joint.hi[1], joint.lo[2], joint.hi[2]);
    const float t = 0.1f;
    for (int k = 0; k < 3; ++k)
        if (joint.lo[k] > old.lo[k] + t || old.hi[k] - t > joint.hi[k]) {
            m_pMonitor->Log("Error: new bbox to small (plausibility test)!\n");
            return false;
        }
    return true;
}

int CQNLGlueing::GlueConnector(int first, int second, CObjTriMesh* connectorPart)
{
    KeepCurves(first, second);
    if (SplitAndClassify(false) != 0)
        return -1;
    std::vector<CObjTriMesh*> parts;
    // The connector part must be chosen first: SelectCrownParts reads it as the front entry, and
    // the box test skips that entry. An empty list is the only sign that nothing was chosen, as
    // the return value is 0 either way.
    SelectConnectorPart(parts);
    if (parts.empty())
        return -1;
    if (SelectCrownParts(parts) != 0)
        return -1;
    if (!PassesBoxTest(std::vector<CObjTriMesh*>(parts.begin() + 1, parts.end())))
        return -1;
    JoinParts(parts, std::vector<bool>(parts.size(), false));
    // The edges are built anew on the joined mesh, where one edge without a neighbour means that
    // the pieces do not close along the curves.
    m_pResult->BuildEdges();
    const CQNLMeshEdges* edges = m_pResult->GetEdges();
    for (int t = 0; t < m_pResult->GetNumTriangles(); ++t)
        for (int e = 0; e < 3; ++e)
            if (edges->GetNeighbourIndex(t, e) < 0) {
                m_pMonitor->Log("Found open edge!\n");
                return -1;
            }
    if (ReduceIntersectionArea() != 0)
        return -1;
    // The connector copy is made last, so connectorPart is untouched on every -1.
    m_pResult->CalcBoundingBox();
    m_pResult->CalcNormals();
    *connectorPart = *parts.front();
    return 0;
}
