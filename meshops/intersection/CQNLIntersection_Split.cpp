// Cutting both work meshes along the curves into connected parts, and labelling each part
// inner or outer with respect to the other mesh.

#include <algorithm>
#include <cmath>
#include <set>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/intersection/CQNLIntersection.h"

namespace {

// Label 0 is inner; any other value prints as outer.
const char* LabelName(int label)
{
    return label == 0 ? "QNL_ISEC_INNER" : "QNL_ISEC_OUTER";
}

} // namespace

// Runs the whole cut in its fixed order: curves, their vertices, the crossings, the subdivision,
// the parts. Labelling needs at least one closed mesh, because counting ray hits means nothing
// against an open surface. With neither closed it returns -1, although the parts have been built
// by then. Without classify, each part's m_nScanId stays at the index of its mesh.
int CQNLIntersection::SplitAndClassify(bool classify)
{
    if (StoreCurves() != 0)
        return -1;
    AddCurveVertices();
    if (BuildCrossings() != 0 || SubdivideTriangles() != 0 || SplitIntoParts() != 0)
        return -1;
    if (!classify)
        return 0;
    if (m_bClosed[0] && m_bClosed[1]) {
        ClassifyPartsByRay(&m_Mesh[1], m_Parts[0], 1);
        ClassifyPartsByRay(&m_Mesh[0], m_Parts[1], 2);
    } else if (m_bClosed[0]) {
        // With one closed mesh, the open mesh's parts are labelled by rays first. The closed
        // mesh's parts are then derived from them, so these two calls cannot change places.
        ClassifyPartsByRay(&m_Mesh[0], m_Parts[1], 2);
        ClassifyPartsByConnection(m_Parts[1], m_Parts[0], 1, 2);
    } else if (m_bClosed[1]) {
        ClassifyPartsByRay(&m_Mesh[1], m_Parts[0], 1);
        ClassifyPartsByConnection(m_Parts[0], m_Parts[1], 2, 1);
    } else {
        return -1;
    }
    return 0;
}

// Splits each work mesh into the regions bounded by the curves and copies every region into a mesh
// of its own. The flag of a triangle changes meaning on the way: -1 for unassigned, then the part
// number, and in the copy the index of the work triangle it came from.
int CQNLIntersection::SplitIntoParts()
{
    const int timer = m_pMonitor->StartTimer();
    for (int m = 0; m < 2; ++m) {
        CObjTriMesh& M = m_Mesh[m];
        m_pMonitor->LogFormat("Splitting mesh %d with %d curve(s)\n", m, static_cast<int>(m_Curves[m].size()));
        M.BuildEdges();
        for (CQNLMeshTri& T : M.m_Triangles)
            T.flag = -1;
        std::vector<std::pair<int, int>> cut;
        for (size_t c = 0; c < m_Curves[m].size(); ++c) {
            const Curve& curve = m_Curves[m][c];
            m_pMonitor->LogFormat("  Curve %d with %d points\n", static_cast<int>(c), static_cast<int>(curve.size()));
            for (size_t k = 0; k + 1 < curve.size(); ++k) {
                const int a = m_Points[static_cast<size_t>(curve[k])].vertex[m];
                const int b = m_Points[static_cast<size_t>(curve[k + 1])].vertex[m];
                // Edges are stored with the smaller vertex first, so the lookup works from either
                // adjoining triangle: vertices 12 and 7 give (7, 12). Sorting is required by the
                // binary search in FloodFillPart.
                cut.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
        std::sort(cut.begin(), cut.end());
        cut.erase(std::unique(cut.begin(), cut.end()), cut.end());
        int parts = 0;
        std::vector<int> stack;
        for (int t = 0; t < M.GetNumTriangles(); ++t) {
            if (M.m_Triangles[static_cast<size_t>(t)].flag != -1)
                continue;
            stack.assign(1, t);
            M.m_Triangles[static_cast<size_t>(t)].flag = parts;
            FloodFillPart(&M, cut, parts, stack);
            ++parts;
        }
        M.DeleteEdges();
        m_pMonitor->LogFormat("  Splitting result: %d part(s)\n", parts);
        std::vector<CObjTriMesh>& list = m_Parts[m];
        list.resize(static_cast<size_t>(parts));
        std::vector<int> counts(static_cast<size_t>(parts), 0);
        for (const CQNLMeshTri& T : M.m_Triangles)
            ++counts[static_cast<size_t>(T.flag)];
        for (int p = 0; p < parts; ++p)
            list[static_cast<size_t>(p)].m_Triangles.reserve(static_cast<size_t>(counts[static_cast<size_t>(p)]));
        for (int t = 0; t < M.GetNumTriangles(); ++t) {
            CQNLMeshTri copy = M.m_Triangles[static_cast<size_t>(t)];
            const int p = copy.flag;
            // The link back to the work triangle lets BuildPartPoints find the original corners
            // after it has renumbered those of the copy.
            copy.flag = t;
            list[static_cast<size_t>(p)].AddTriangle(copy);
        }
        // BuildPartPoints expects -1 in all point states and restores it for each part, so one
        // reset serves the whole list.
        for (CQNLPt& P : M.m_Points)
            P.state = -1;
        for (CObjTriMesh& part : list) {
            BuildPartPoints(&M, &part, m);
            part.CalcBoundingBox();
            part.BuildEdges();
            part.CalcNormals();
            part.m_nScanId = m;
        }
    }
    m_pMonitor->LogElapsed(timer, "Split");
    return 0;
}

// Spreads the part number across all edges that are not in the cut list, using an explicit stack
// instead of recursion so that large parts cannot exhaust the call stack. A triangle is marked
// when taken off, so it may be stacked more than once, which costs only a repeated visit.
void CQNLIntersection::FloodFillPart(CObjTriMesh* mesh, const std::vector<std::pair<int, int>>& cut, int index,
                                     std::vector<int>& stack)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        CQNLMeshTri& T = mesh->m_Triangles[static_cast<size_t>(t)];
        T.flag = index;
        for (int k = 0; k < 3; ++k) {
            const int nb = edges->GetNeighbourIndex(t, k);
            if (nb < 0 || mesh->m_Triangles[static_cast<size_t>(nb)].flag != -1)
                continue;
            const int a = T.v[k], b = T.v[(k + 1) % 3];
            if (std::binary_search(cut.begin(), cut.end(), std::make_pair(std::min(a, b), std::max(a, b))))
                continue;
            stack.push_back(nb);
        }
    }
}

// Gives a part its own compact point list and renumbers its corners. The state of the work points
// serves as the map from work vertex to part vertex. On return the part's points hold the index of
// their curve point in state, or -1 away from the curves.
int CQNLIntersection::BuildPartPoints(CObjTriMesh* work, CObjTriMesh* part, int meshIndex)
{
    int distinct = 0;
    // A first pass counts distinct corners for the reservation, marking them with 0; the marks are
    // removed before the map is built.
    for (const CQNLMeshTri& T : part->m_Triangles)
        for (int k = 0; k < 3; ++k) {
            CQNLPt& P = work->m_Points[static_cast<size_t>(T.v[k])];
            if (P.state == -1) {
                P.state = 0;
                ++distinct;
            }
        }
    part->m_Points.reserve(static_cast<size_t>(distinct));
    for (const CQNLMeshTri& T : part->m_Triangles) {
        const CQNLMeshTri& S = work->m_Triangles[static_cast<size_t>(T.flag)];
        for (int k = 0; k < 3; ++k)
            work->m_Points[static_cast<size_t>(S.v[k])].state = -1;
    }
    for (CQNLMeshTri& T : part->m_Triangles)
        for (int k = 0; k < 3; ++k) {
            CQNLPt& P = work->m_Points[static_cast<size_t>(T.v[k])];
            if (P.state == -1) {
                // The point count before adding is the index the new point will get, and a corner
                // shared by several triangles finds it here again.
                P.state = part->GetNumPoints();
                part->AddPoint(P);
            }
            T.v[k] = P.state;
        }
    for (CQNLPt& P : part->m_Points)
        P.state = -1;
    const int wn = work->GetNumPoints();
    // The same curve list is walked for both meshes, so that their parts carry comparable point
    // numbers for ClassifyPartsByConnection. If several records share a vertex, the last one
    // walked stands.
    for (const Curve& curve : m_Curves[0])
        for (int idx : curve) {
            const int v = m_Points[static_cast<size_t>(idx)].vertex[meshIndex];
            if (v >= 0 && v < wn && work->m_Points[static_cast<size_t>(v)].state != -1)
                part->m_Points[static_cast<size_t>(work->m_Points[static_cast<size_t>(v)].state)].state = idx;
        }
    // The part's corners now hold new numbers, so the work vertices to reset are reached through
    // the original triangles.
    for (const CQNLMeshTri& T : part->m_Triangles) {
        CQNLMeshTri& S = work->m_Triangles[static_cast<size_t>(T.flag)];
        for (int k = 0; k < 3; ++k)
            work->m_Points[static_cast<size_t>(S.v[k])].state = -1;
        S.flag = 0;
    }
    return 0;
}

// Picks the centroid lying farthest from its own triangle's nearest corner, which favours large,
// well-shaped triangles and keeps the sample away from the part's border. Corners (0,0,0),
// (3,0,0), (0,3,0) give centroid (1,1,0) with squared distances 2, 5 and 5, so the triangle scores
// 2. A part without triangles yields the origin.
void CQNLIntersection::GetPartSamplePoint(const CObjTriMesh* part, float* out) const
{
    float best = -1.0f;
    out[0] = out[1] = out[2] = 0.0f;
    for (const CQNLMeshTri& T : part->m_Triangles) {
        const CQNLPt& A = part->m_Points[static_cast<size_t>(T.v[0])];
        const CQNLPt& B = part->m_Points[static_cast<size_t>(T.v[1])];
        const CQNLPt& C = part->m_Points[static_cast<size_t>(T.v[2])];
        const float g[3] = {(A.x + B.x + C.x) / 3.0f, (A.y + B.y + C.y) / 3.0f, (A.z + B.z + C.z) / 3.0f};
        float d = INFINITY;
        for (const CQNLPt* P : {&A, &B, &C}) {
            const float p[3] = {P->x, P->y, P->z};
            d = std::min(d, m_pMath->SquaredDistance(g, p));
        }
        if (d >= best) {
            best = d;
            std::copy(g, g + 3, out);
        }
    }
}

// Labels each part by sending a segment from its sample point to a point outside both meshes and
// counting the triangles of the other mesh it meets. An odd count means inside, label 0; an even
// count means outside, label 1. The other mesh must be closed for this to hold.
void CQNLIntersection::ClassifyPartsByRay(CObjTriMesh* other, std::vector<CObjTriMesh>& parts, int meshNumber)
{
    float box[6];
    other->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    int lowest = -1;
    float lowestZ = INFINITY;
    for (size_t i = 0; i < parts.size(); ++i) {
        float b[6];
        parts[i].GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = std::min(box[2 * a], b[2 * a]);
            box[2 * a + 1] = std::max(box[2 * a + 1], b[2 * a + 1]);
        }
        if (b[4] < lowestZ) {
            lowestZ = b[4];
            lowest = static_cast<int>(i);
        }
    }
    // One unit beyond the smallest x of the joint box, hence outside the other mesh whichever part
    // the ray starts from.
    const float far[3] = {box[0] - 1.0f, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
    std::vector<float> samples(3 * parts.size());
    const int threads = CObjTriMesh::ThreadCount(parts.size() * 1000);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (size_t i = 0; i < parts.size(); ++i)
        GetPartSamplePoint(&parts[i], &samples[3 * i]);
    // The rays are looked up in a grid of the other mesh's cube size over only the triangles
    // that come within a cube of some ray (the bounding sphere of a crossed triangle contains
    // the crossing point): it finds what a grid over the whole mesh would find.
    const float size = other->GetAverageEdgeLength();
    const float reach = (size > 0 && std::isfinite(size) ? 2.0f * size : 2.0f) + 0.01f;
    const std::vector<unsigned char> keep =
        TriangleMask(*other, [&](const float* A, const float* B, const float* C) {
            float centre[3], r2 = 0.0f;
            for (int a = 0; a < 3; ++a)
                centre[a] = (A[a] + B[a] + C[a]) / 3.0f;
            for (const float* V : {A, B, C})
                r2 = std::max(r2, m_pMath->SquaredDistance(V, centre));
            // Every point of a triangle lies within its largest centroid-to-corner distance, so
            // adding the reach keeps each triangle near a ray. An average edge length of 0.5 gives
            // a reach of 1.01.
            const double limit = std::sqrt(double(r2)) + reach;
            for (size_t i = 0; i < parts.size(); ++i) {
                float t, closest[3];
                if (m_pMath->PointSegmentDistanceSq(centre, &samples[3 * i], far, &t, closest) <= limit * limit)
                    return true;
            }
            return false;
        });
    const CQNLMeshGrid grid(other, size, keep);
    std::vector<int> labels(parts.size(), 1);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (size_t i = 0; i < parts.size(); ++i) {
        std::vector<CQNLMeshTri*> tris;
        std::vector<int> codes;
        std::vector<float> pts;
        grid.GetTrianglesOnSegmentMT(&samples[3 * i], far, tris, codes, pts);
        labels[i] = tris.size() % 2 == 0 ? 1 : 0;
    }
    // Labels are written and logged after the parallel loop, so the messages come in part order.
    for (size_t i = 0; i < parts.size(); ++i) {
        parts[i].m_nScanId = labels[i];
        m_pMonitor->LogFormat("Part %d-%d: %s\n", meshNumber, static_cast<int>(i), LabelName(labels[i]));
    }
    // Overrides the ray result for the part that reaches lowest in z; of equal parts the first one
    // counts. The line logged above still shows the label from the ray.
    if (m_bDropLowestCurve && lowest >= 0)
        parts[static_cast<size_t>(lowest)].m_nScanId = 0;
}

// Labels parts by how they join the outer parts of the other mesh along a shared curve edge. It
// relies on the point states set by BuildPartPoints and on reference parts that are already
// labelled. One matching edge decides for the whole part.
int CQNLIntersection::ClassifyPartsByConnection(std::vector<CObjTriMesh>& reference, std::vector<CObjTriMesh>& parts,
                                                int meshNumber, int referenceNumber)
{
    for (size_t i = 0; i < parts.size(); ++i) {
        CObjTriMesh& part = parts[i];
        part.m_nScanId = -1;
        part.UpdateEdges();
        const CQNLMeshEdges* edges = part.GetEdges();
        int e = -1, d = -1;
        // Takes the first border edge whose first corner is a curve point. Otherwise e stays -1
        // and the search goes on.
        for (int t = 0; t < part.GetNumTriangles() && e < 0; ++t)
            for (int k = 0; k < 3; ++k)
                if (edges->GetNeighbourIndex(t, k) < 0) {
                    const CQNLMeshTri& T = part.m_Triangles[static_cast<size_t>(t)];
                    e = part.m_Points[static_cast<size_t>(T.v[k])].state;
                    d = part.m_Points[static_cast<size_t>(T.v[(k + 1) % 3])].state;
                    break;
                }
        int matched = -1;
        if (e >= 0) {
            for (size_t r = 0; r < reference.size() && matched < 0; ++r) {
                const CObjTriMesh& ref = reference[r];
                if (ref.m_nScanId == 0)
                    continue;
                for (const CQNLMeshTri& T : ref.m_Triangles) {
                    for (int k = 0; k < 3; ++k) {
                        const int g = ref.m_Points[static_cast<size_t>(T.v[k])].state;
                        const int h = ref.m_Points[static_cast<size_t>(T.v[(k + 1) % 3])].state;
                        // Consistently oriented surfaces run along a common edge in opposite
                        // directions. For a part edge 4 to 9, an outer reference edge 9 to 4
                        // continues the surface and makes the part outer, while 4 to 9 makes it
                        // inner.
                        if (g == e && h == d)
                            part.m_nScanId = 0;
                        else if (g == d && h == e)
                            part.m_nScanId = 1;
                        else
                            continue;
                        matched = static_cast<int>(r);
                        break;
                    }
                    if (matched >= 0)
                        break;
                }
            }
        }
        // Reached by a part with no usable border edge and by one that meets no outer reference
        // part; both count as outer.
        if (part.m_nScanId == -1) {
            part.m_nScanId = 1;
            m_pMonitor->LogFormat("Part %d-%d: not connected, set to %s\n", meshNumber, static_cast<int>(i), LabelName(1));
        } else {
            m_pMonitor->LogFormat("Part %d-%d: %s, connected to part %d-%d (outer)\n", meshNumber, static_cast<int>(i),
                                  LabelName(part.m_nScanId), referenceNumber, matched);
        }
    }
    return 0;
}
