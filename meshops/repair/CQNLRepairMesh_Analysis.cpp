// The repair analysis: the eight detections, their finding lists and the marking of findings
// with rings around them.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

// A triangle whose largest angle exceeds 160 degrees is a needle: its normal says nothing.
constexpr float kNeedleAngle = 2.792527f;
// Neighbours whose normals are more than 150 degrees apart are folded onto each other.
constexpr float kFoldAngle = 2.617994f;
// Only Analyse converts with this factor; FindSpikes itself takes radians, so a spike angle of 90
// degrees arrives there as about 1.5708.
constexpr float kDegrees = 3.1415927f / 180.0f;

// The wait cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor() { QnlUI().BeginWaitCursor(); }
    ~WaitCursor() { QnlUI().EndWaitCursor(); }
    // A copy would call EndWaitCursor a second time for one BeginWaitCursor. Objects do nest,
    // though: AnalyseAll holds one while each Analyse call it makes opens another.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Hands the normal to the math helper by the address of its first component, so the other two must
// follow nx directly in CQNLMeshTri.
const float* Normal(const CQNLMeshTri& t)
{
    return &t.nx;
}

} // namespace

// Overwrites every triangle flag, so part labels left by FindSmallComponents are lost. FindSpikes
// and FindNormalDeviations read flag 0 as "this normal may be compared".
void CQNLRepairMesh::FlagNeedles(CObjTriMesh* mesh) const
{
    const std::vector<CQNLPt>& pts = mesh->m_Points;
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = m_pMath->MaxTriangleAngle(&pts[t.v[0]].x, &pts[t.v[1]].x, &pts[t.v[2]].x) > kNeedleAngle ? -1 : 0;
}

// The ints behind kinds are both selection and result: a 1 is replaced by the count, any other
// value stays as it is. A caller that reuses them must set them again, since a count of 4 left in
// place deselects that kind on the next call, while a count of 1 selects it.
void CQNLRepairMesh::AnalyseAll(CObjTriMesh* mesh, int* kinds[8], float componentArea, float holeLength,
                                float spikeAngle, std::vector<int>& findings)
{
    WaitCursor wait;
    const int timer = m_pMonitor->StartTimer();
    m_pMesh = mesh;
    if (mesh->GetNumTriangles() > 0) {
        const float average = mesh->GetAverageEdgeLength();
        mesh->CalcBoundingBox();
        mesh->UpdateMeshGrid(average);
        mesh->UpdateEdges();
    }
    // The lists hold triangle indices, which mean nothing on another mesh, so the lists of
    // unselected kinds are emptied too.
    for (std::vector<int>& list : m_Findings)
        list.clear();
    for (int kind = 1; kind <= 8; ++kind)
        if (*kinds[kind - 1] == 1)
            *kinds[kind - 1] = Analyse(kind, findings, componentArea, holeLength, spikeAngle);
    // Analyse has already collected after each kind; this call matters when no kind was selected,
    // because findings would otherwise keep the caller's old content.
    CollectAllFindings(findings);
    m_pMonitor->LogElapsed(timer, "Analyse mesh");
}

// Refreshes one kind and leaves the other lists alone, so findings mixes this result with those of
// earlier calls. The stored indices fit only as long as the triangles of the mesh are not
// renumbered in between. Before the first AnalyseAll there is no mesh: the count is 0 and the
// lists are still collected.
int CQNLRepairMesh::Analyse(int kind, std::vector<int>& findings, float componentArea, float holeLength,
                            float spikeAngle)
{
    WaitCursor wait;
    int count = 0;
    if (m_pMesh) {
        switch (kind) {
        case 1: count = FindDegeneratedTriangles(m_pMesh, m_Findings[0]); break;
        case 2: count = FindRedundantTriangles(m_pMesh, m_Findings[1]); break;
        case 3: count = FindNonManifoldEdges(m_pMesh, m_Findings[2]); break;
        case 4: count = FindSpikes(m_pMesh, spikeAngle * kDegrees, m_Findings[3]); break;
        case 5: count = FindSelfIntersectingTriangles(m_pMesh, m_Findings[4]); break;
        case 6: count = FindSmallComponents(m_pMesh, componentArea, m_Findings[5]); break;
        case 7: count = CountSmallHoles(m_pMesh, holeLength); break;
        case 8: count = FindNormalDeviations(m_pMesh, m_Findings[7]); break;
        default: break;
        }
    }
    CollectAllFindings(findings);
    return count;
}

void CQNLRepairMesh::ClearFindings(int kind, std::vector<int>& findings)
{
    if (kind >= 1 && kind <= 8)
        m_Findings[kind - 1].clear();
    CollectAllFindings(findings);
}

void CQNLRepairMesh::CollectAllFindings(std::vector<int>& findings) const
{
    findings.clear();
    for (const std::vector<int>& list : m_Findings)
        findings.insert(findings.end(), list.begin(), list.end());
}

const std::vector<int>& CQNLRepairMesh::GetFindings(int kind) const
{
    // Gives the reference something to refer to when the kind is out of range. For a valid kind
    // the caller sees the live list, which the next analysis or ClearFindings changes.
    static const std::vector<int> none;
    return kind >= 1 && kind <= 8 ? m_Findings[kind - 1] : none;
}

// Compares coordinates exactly, without a tolerance. A triangle is listed when two corners share
// an index or lie on the same position; three distinct points on one line are not caught here.
int CQNLRepairMesh::FindDegeneratedTriangles(CObjTriMesh* mesh, std::vector<int>& list)
{
    list.clear();
    const std::vector<CQNLPt>& pts = mesh->m_Points;
    auto same = [&pts](int a, int b) {
        return a == b || (pts[a].x == pts[b].x && pts[a].y == pts[b].y && pts[a].z == pts[b].z);
    };
    for (int t = 0; t < mesh->GetNumTriangles(); ++t) {
        const int* v = mesh->m_Triangles[t].v;
        if (same(v[0], v[1]) || same(v[1], v[2]) || same(v[0], v[2]))
            list.push_back(t);
    }
    return static_cast<int>(list.size());
}

// Compares the triangles around each vertex pairwise, with the flag as a marker: -1 is undecided,
// 0 is settled. Settled triangles are skipped at their other corners, so none is listed twice. The
// caller's flags are put back at the end.
int CQNLRepairMesh::FindRedundantTriangles(CObjTriMesh* mesh, std::vector<int>& list)
{
    list.clear();
    std::vector<CQNLMeshTri>& tris = mesh->m_Triangles;
    if (tris.empty())
        return 0;
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<int> saved(tris.size());
    for (size_t t = 0; t < tris.size(); ++t) {
        saved[t] = tris[t].flag;
        tris[t].flag = -1;
    }
    CQNLMeshFunc func;
    for (int v = 0; v < mesh->GetNumPoints(); ++v) {
        const int* ring;
        const int n = edges->GetVertexTriangleIndices(v, ring);
        for (int a = 0; a < n; ++a) {
            CQNLMeshTri& i = tris[ring[a]];
            if (i.flag >= 0)
                continue;
            // Of several equal triangles all but one are listed: the first stays.
            for (int b = 0; b < n; ++b) {
                // The partner's flag is deliberately not tested. With three equal triangles A, B,
                // C in ring order, A matches B, A is listed and both are settled; C then matches
                // the settled A and is listed as well, which leaves B as the one not listed.
                CQNLMeshTri& j = tris[ring[b]];
                if (b != a && func.SameTriangle(&i, &j, mesh)) {
                    list.push_back(ring[a]);
                    i.flag = 0;
                    j.flag = 0;
                    break;
                }
            }
        }
    }
    for (size_t t = 0; t < tris.size(); ++t)
        tris[t].flag = saved[t];
    return static_cast<int>(list.size());
}

// Returns the number of edges, not of triangles: one edge shared by three triangles counts 1 and
// lists three. Going through the marks keeps the list ascending and names a triangle once even if
// it lies on several such edges.
int CQNLRepairMesh::FindNonManifoldEdges(CObjTriMesh* mesh, std::vector<int>& list)
{
    list.clear();
    const std::vector<CQNLMeshTri>& tris = mesh->m_Triangles;
    if (tris.empty())
        return 0;
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<int> marked(tris.size(), 0);
    int count = 0;
    std::map<int, int> uses;
    for (int v = 0; v < mesh->GetNumPoints(); ++v) {
        const int* ring;
        const int n = edges->GetVertexTriangleIndices(v, ring);
        uses.clear();
        for (int a = 0; a < n; ++a)
            for (int w : tris[ring[a]].v)
                if (w != v)
                    ++uses[w];
        // Each edge once, from its lower end (the triangles on it are the same from both).
        for (const auto& [w, k] : uses) {
            // One use is an open edge and two an ordinary inner one. For edge 4-9 with three
            // triangles, vertex 4 sees 9 used three times and counts it; vertex 9 skips it because
            // 4 is lower.
            if (w < v || k < 3)
                continue;
            ++count;
            for (int a = 0; a < n; ++a) {
                const int* c = tris[ring[a]].v;
                if (c[0] == w || c[1] == w || c[2] == w)
                    marked[ring[a]] = 1;
            }
        }
    }
    for (size_t t = 0; t < tris.size(); ++t)
        if (marked[t])
            list.push_back(static_cast<int>(t));
    return count;
}

// Takes the widest angle between the normals of any two triangles around a vertex, not just
// adjacent ones. Normals tilted 0, 50 and 100 degrees in one plane give 100, which exceeds a limit
// of 90 although each step is only 50. The count is of vertices, the list of triangles.
int CQNLRepairMesh::FindSpikes(CObjTriMesh* mesh, float angle, std::vector<int>& list)
{
    list.clear();
    std::vector<CQNLMeshTri>& tris = mesh->m_Triangles;
    if (tris.empty())
        return 0;
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    FlagNeedles(mesh);
    std::vector<unsigned char> marked(tris.size(), 0);
    int count = 0;
    for (int v = 0; v < mesh->GetNumPoints(); ++v) {
        const int* ring;
        const int n = edges->GetVertexTriangleIndices(v, ring);
        // Stays negative when fewer than two triangles around the vertex have a usable normal, so
        // such a vertex is not reported for an angle of 0 or more.
        float widest = -1.0f;
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                if (tris[ring[a]].flag == 0 && tris[ring[b]].flag == 0)
                    widest = std::max(widest, m_pMath->AngleBetween(Normal(tris[ring[a]]), Normal(tris[ring[b]])));
        if (widest > angle) {
            ++count;
            // Needles were left out of the measurement but are listed with the rest of the ring.
            for (int a = 0; a < n; ++a)
                marked[ring[a]] = 1;
        }
    }
    for (size_t t = 0; t < tris.size(); ++t)
        if (marked[t])
            list.push_back(static_cast<int>(t));
    return count;
}

// Returns the number of crossing points, which generally differs from the list's length. A failed
// search gives its negative code with an empty list, and AnalyseAll passes that code on as the
// kind's count.
int CQNLRepairMesh::FindSelfIntersectingTriangles(CObjTriMesh* mesh, std::vector<int>& list)
{
    list.clear();
    if (mesh->GetNumTriangles() == 0)
        return 0;
    CQNLMeshFunc func;
    CObjPtCloud crossings;
    const int points = func.FindSelfIntersections(mesh, &crossings);
    if (points == 0)
        return 0;
    if (points < 0) {
        m_pMonitor->LogFormat("SI-Points: %d\n", points);
        return points;
    }
    const CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<bool> listed(mesh->m_Triangles.size(), false);
    auto add = [&](int t) {
        if (t >= 0 && !listed[t]) {
            listed[t] = true;
            list.push_back(t);
        }
    };
    // The state of a crossing point encodes the piercing edge as triangle * 3 + side: 17 is side 2
    // of triangle 5. Both triangles on that edge are listed; at an open edge the neighbour is
    // negative and add drops it.
    for (const CQNLPt& p : crossings.m_Points) {
        add(p.state / 3);
        add(edges->GetNeighbourIndex(p.state / 3, p.state % 3));
    }
    m_pMonitor->LogFormat("SI-Points: %d, initial SI-Triangles: %d\n", points, static_cast<int>(list.size()));
    return points;
}

// LabelParts leaves a part number in each triangle's flag, which then serves as index into areas.
// With parts of 120, 4 and 6 mm² and a limit of 5, the count is 1 and the list holds all triangles
// of the second part. A part exactly at the limit is kept out.
int CQNLRepairMesh::FindSmallComponents(CObjTriMesh* mesh, float area, std::vector<int>& list)
{
    list.clear();
    if (mesh->GetNumTriangles() == 0)
        return 0;
    CQNLMeshFunc func;
    std::vector<int> sizes;
    func.LabelParts(mesh, sizes);
    const std::vector<CQNLPt>& pts = mesh->m_Points;
    std::vector<double> areas(sizes.size(), 0.0);
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        areas[static_cast<size_t>(t.flag)] += m_pMath->TriangleArea(&pts[t.v[0]].x, &pts[t.v[1]].x, &pts[t.v[2]].x);
    for (size_t t = 0; t < mesh->m_Triangles.size(); ++t)
        if (areas[static_cast<size_t>(mesh->m_Triangles[t].flag)] < area)
            list.push_back(static_cast<int>(t));
    return static_cast<int>(std::count_if(areas.begin(), areas.end(), [area](double a) { return a < area; }));
}

int CQNLRepairMesh::CountSmallHoles(CObjTriMesh* mesh, float length)
{
    if (mesh->GetNumTriangles() == 0)
        return 0;
    // On a copy without the triangles of edges shared by more than two and without single
    // vertex connections, whose border loops are then simple.
    CQNLMeshFunc func;
    CObjTriMesh scratch;
    func.RemoveMultiEdges(mesh, &scratch);
    func.ClearSingleVertexConnections(&scratch, &scratch, 0);
    scratch.BuildEdges();
    std::vector<CObjPtCloud*> loops;
    CQNLMeshBoundaries boundaries;
    boundaries.GetBoundaries(&scratch, loops);
    int count = 0;
    for (CObjPtCloud* loop : loops) {
        const int n = loop->GetNumPoints();
        // The outline of a free triangle or pair of triangles is no hole.
        std::vector<int> sides(static_cast<size_t>(std::max(n, 1)));
        // Only loops of three or four points are tested, because a lone triangle has three border
        // points and two triangles joined at an edge have four.
        const bool island = (n == 3 || n == 4) && func.CountRepeatedBorderTriangles(&scratch, loop, sides.data()) > 1;
        if (!island) {
            float closed = 0.0f;
            for (int i = 0; i < n; ++i) {
                const CQNLPt& a = loop->m_Points[i];
                // The modulo adds the side from the last point back to the first. A square outline
                // of side 2 measures 8, so it counts at a limit of 8.1 but not at 8.
                const CQNLPt& b = loop->m_Points[(i + 1) % n];
                closed += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
            }
            count += closed < length;
        }
        // GetBoundaries hands over the loops as raw pointers; they are released here, islands
        // included.
        delete loop;
    }
    return count;
}

// Counts folded edges and lists both triangles of each, so a triangle with two folded edges
// appears twice. Needles are skipped on either side of the edge.
int CQNLRepairMesh::FindNormalDeviations(CObjTriMesh* mesh, std::vector<int>& list)
{
    list.clear();
    std::vector<CQNLMeshTri>& tris = mesh->m_Triangles;
    if (tris.empty())
        return 0;
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    FlagNeedles(mesh);
    std::set<std::pair<int, int>> folded;
    int count = 0;
    for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
        if (tris[t].flag != 0)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int n = edges->GetNeighbourIndex(t, k);
            // Written as a negated "greater than" so that an angle that is not a number also skips
            // the pair; a plain "less or equal" would let it through as a fold.
            if (n < 0 || tris[n].flag != 0 || !(m_pMath->AngleBetween(Normal(tris[t]), Normal(tris[n])) > kFoldAngle))
                continue;
            // Side k runs from corner k to the next one. Each inner edge is met from both
            // triangles, so the key is ordered: 7-3 and 3-7 both become 3-7, and the second
            // meeting is skipped.
            const int a = tris[t].v[k], b = tris[t].v[(k + 1) % 3];
            if (!folded.insert({std::min(a, b), std::max(a, b)}).second)
                continue;
            list.push_back(t);
            list.push_back(n);
            ++count;
        }
    }
    return count;
}

// Grows the marks breadth first across shared edges; a triangle that touches a finding only at a
// corner is not reached in the first ring. With rings 0 just the listed triangles are marked.
void CQNLRepairMesh::MarkFindings(CObjTriMesh* mesh, const std::vector<int>& list, int rings,
                                  unsigned char protectBorder)
{
    std::vector<CQNLMeshTri>& tris = mesh->m_Triangles;
    for (CQNLMeshTri& t : tris)
        t.flag = 0;
    std::vector<int> front;
    // Indices outside the mesh are ignored, and the flag test drops repeats, which a collected
    // list may contain.
    for (int t : list)
        if (t >= 0 && t < static_cast<int>(tris.size()) && tris[t].flag == 0) {
            tris[t].flag = 1;
            front.push_back(t);
        }
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<int> next;
    for (int r = 0; r < rings; ++r) {
        // New triangles go into a separate list; pushed onto front they would be expanded in the
        // same pass, and the marks would spread over the whole part instead of by one ring.
        next.clear();
        while (!front.empty()) {
            const int t = front.back();
            front.pop_back();
            for (int k = 0; k < 3; ++k) {
                const int n = edges->GetNeighbourIndex(t, k);
                if (n >= 0 && tris[n].flag == 0) {
                    tris[n].flag = 1;
                    next.push_back(n);
                }
            }
        }
        front.swap(next);
    }
    if (protectBorder != 1)
        return;
    // The border vertices are gathered over the whole mesh before a flag is cleared, since a
    // triangle may touch the border with one corner while the open edges there belong to other
    // triangles. Listed triangles lose their mark here as well, not only those added by the rings.
    std::vector<unsigned char> border(mesh->m_Points.size(), 0);
    for (int t = 0; t < static_cast<int>(tris.size()); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0)
                border[tris[t].v[k]] = border[tris[t].v[(k + 1) % 3]] = 1;
    for (CQNLMeshTri& t : tris)
        if (border[t.v[0]] || border[t.v[1]] || border[t.v[2]])
            t.flag = 0;
}
