// The bridge tool's operations on whole crowns and on the ends of a connector: glueing a
// crown's cement and coping layers, the claw rings pushed into an element, flat caps beyond the
// end rings, the ten end rings replaced by one band, which end lies in an element and the axis.
#include <cmath>
#include <vector>

#include "coping/CVorlo_CrossingMend.h"
#include "coping/CVorlo_GlueTool.h"
#include "coping/CVorlo_Tools.h"
#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "fitting/CCalcFitLine.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingStructured.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// The size word m_nScanId packs a ring grid: meridians in the low 16 bits, rings in the high 16.
// 30 rings of 64 meridians give (30 << 16) + 64 = 1966144. Point j of ring r then sits at index r
// * M + j, the layout the index arithmetic below relies on.
int MeridiansOf(const CQNLObject* o) { return o->m_nScanId & 0xFFFF; }
int RingsOf(const CQNLObject* o) { return (o->m_nScanId >> 16) & 0xFFFF; }

// R x M vertices of the grid size word, and at least one ring.
bool IsConnectorMesh(const CObjTriMesh* mesh)
{
    const int M = MeridiansOf(mesh), R = RingsOf(mesh);
    return M > 0 && R > 0 && mesh->GetNumPoints() == static_cast<long long>(R) * M;
}

// An open shape has R - 1 full rings and one single point instead of the remaining ring: 100
// meridians and 20 rings make 1901 points, where a connector would have 2000. The second test only
// matters for M = 1, where both counts are equal and the mesh must not pass as open.
bool IsOpenShapeMesh(const CObjTriMesh* mesh)
{
    const int M = MeridiansOf(mesh), R = RingsOf(mesh);
    return M > 0 && R > 1 && mesh->GetNumPoints() == static_cast<long long>(M) * (R - 1) + 1 &&
           mesh->GetNumPoints() != static_cast<long long>(M) * R;
}

// Writes the position only. The normal, colour and state of p stay as they were, so a caller that
// needs them must copy them itself. The shift is s long only if n has unit length.
void Move(CQNLPt& p, const CQNLPt& from, float s, const float* n)
{
    p.x = from.x + s * n[0];
    p.y = from.y + s * n[1];
    p.z = from.z + s * n[2];
}

// Centre of the box of ring r's points.
void RingBoxCentre(const CObjTriMesh* mesh, int r, int M, float* c)
{
    // The box starts inverted, so the first point sets both bounds. The box centre, unlike a mean,
    // is not drawn towards the side where the ring's points lie closer together.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int j = 0; j < M; ++j) {
        const float* p = &mesh->m_Points[r * M + j].x;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], p[k]);
            hi[k] = std::fmax(hi[k], p[k]);
        }
    }
    for (int k = 0; k < 3; ++k)
        c[k] = 0.5f * (lo[k] + hi[k]);
}

} // namespace

// Returns 0, -1 for a layer that is no open shape or a failed stitching, or kQnlStopped. After a
// stop the result holds an unfinished coping and must not be used. The cement layer is stitched as
// a copy and stays unchanged, but the coping's triangle flags are overwritten.
int CVorlo_GlueTool::GlueCrownLayers(CObjTriMesh* cement, CObjTriMesh* coping, CObjTriMesh* result, bool refineBand)
{
    if (!IsOpenShapeMesh(cement) || !IsOpenShapeMesh(coping))
        return -1;
    // The cement layer faces the stump; in the closed coping it must face the hollow. The
    // stitching appends the attached mesh turned over, which is exactly that reversal.
    CObjTriMesh inner(*cement);
    // The last 2 * M triangles are the quads between the last two rings, two per meridian. They
    // are marked so that the copy leaves them out and the stitching makes the band there. For M =
    // 100 and 3700 triangles, numbers 3500 to 3699 are marked.
    const int M = MeridiansOf(coping);
    const int n = coping->GetNumTriangles();
    for (int t = 0; t < n; ++t)
        coping->m_Triangles[t].flag = t >= n - 2 * M ? -1 : 0;
    // The bar moves before and after the stitching; ESC there stops the glueing.
    CQNLProgressSteps progress;
    result->Clear();
    coping->CopyUnmarkedTo(result);
    result->CalcBoundingBox();
    result->BuildEdges();
    result->CalcNormals();
    if (progress.Show(1, 3))
        return kQnlStopped;
    CQNLStitchMeshes stitch;
    stitch.m_bRefineStrip = refineBand ? 1 : 0;
    if (stitch.ConnectLongestBorders(&inner, result) != 0)
        return -1;
    if (progress.Show(2, 3))
        return kQnlStopped;
    // The stitching added geometry, so the box, edges and normals made for the bare coping no
    // longer fit.
    result->CalcBoundingBox();
    result->BuildEdges();
    result->CalcNormals();
    return 0;
}

namespace {

// Rings left out after one that did not lower the glued coping's crossings: its layer's margin
// lies further beyond the cement layer's than a ring.
constexpr int kRingsWithoutGain = 2;

} // namespace

// Glues trial after trial, each with one more margin ring dropped from a fresh copy of the coping,
// and keeps the one with the fewest self crossings. It returns 0 even when crossings remain; only
// the log tells. A stop in a later trial returns kQnlStopped with the best trial so far in result.
int CVorlo_GlueTool::GlueCrownUncrossed(CObjTriMesh* cement, const CObjTriMesh* coping, CObjTriMesh* result)
{
    // -1 means that no trial has been glued yet. It differs from 0, so the refined pass also runs
    // if the plain pass yielded nothing.
    int fewest = -1;
    // The plain band first; the refined one where every plain trial still crosses.
    for (int refined = 0; refined < 2 && fewest != 0; ++refined) {
        // The count of idle trials restarts with each gain. With 5, 3, 3 and 4 crossings for one
        // to four dropped rings, the third and fourth trials are idle, the pass ends and the
        // glueing with two dropped rings is kept.
        for (int rings = 1, idle = 0; idle < kRingsWithoutGain; ++rings) {
            CObjTriMesh trimmed(*coping);
            // Fewer rings dropped than asked for means that the layer has none left to give, so
            // further trials would be pointless.
            if (vorlo::DropMarginRings(trimmed, rings) != rings)
                break;
            CObjTriMesh glued;
            const int rc = GlueCrownLayers(cement, &trimmed, &glued, refined == 1);
            if (rc != 0) {
                // A failure of the very first trial is passed on as the function's own error. A
                // later failure only ends the current pass, since a usable result may already
                // exist, while a stop by the user always gets through.
                if ((rings == 1 && refined == 0) || rc == kQnlStopped)
                    return rc;
                break;
            }
            // Mending comes before counting, so that trials are compared by the crossings that
            // would really remain in the kept mesh.
            vorlo::MendSelfCrossings(glued);
            CObjPtCloud crossings;
            const int count = CQNLMeshFunc().FindSelfIntersections(&glued, &crossings);
            if (fewest < 0 || count < fewest) {
                fewest = count;
                *result = glued;
                idle = 0;
            } else {
                ++idle;
            }
            // Nothing can beat zero crossings. The outer loop sees fewest == 0 and skips the
            // refined pass too.
            if (count == 0)
                break;
        }
    }
    if (fewest < 0)
        return -1;
    if (fewest > 0)
        m_pMonitor->LogFormat("Glued coping: %d self intersections left\n", fewest);
    return 0;
}

// Builds a grid of R + 2 rings: the connector's rings with a copy of the first in front and a copy
// of the last behind. The two copies are then pushed below the element's surface, and the grid is
// meshed as a connector. The return value is that of MeshConnector, or -1.
int CVorlo_GlueTool::BuildClawRing(CObjTriMesh* connector, CObjTriMesh* element, CObjTriMesh* result)
{
    if (!IsConnectorMesh(connector)) {
        m_pMonitor->Log("Adding claw ring failed: wrong type\n");
        return -1;
    }
    const int M = MeridiansOf(connector), R = RingsOf(connector);
    CObjPtCloud grid;
    // The points must go in ring by ring, because the mesher reads the grid by index. Ring r of
    // the connector becomes ring r + 1 here.
    for (int j = 0; j < M; ++j)
        grid.AddPoint(connector->m_Points[j]);
    for (const CQNLPt& p : connector->m_Points)
        grid.AddPoint(p);
    for (int j = 0; j < M; ++j)
        grid.AddPoint(connector->m_Points[(R - 1) * M + j]);
    grid.m_nScanId = M + ((R + 2) << 16);
    element->CalcAvgEdgeLength();
    element->UpdateMeshGrid(3.0f * element->GetAverageEdgeLength());
    element->UpdateEdges();
    const CQNLMeshGrid* search = element->GetMeshGrid();
    for (int end = 0; end < 2; ++end)
        for (int j = 0; j < M; ++j) {
            // The source index counts in the connector's R rings, the target index in the grid's R
            // + 2. For M = 64 and R = 10 the last ring starts at 576 in the connector and its copy
            // at 704 in the grid.
            const int copied = end == 0 ? j : (R - 1) * M + j;
            CQNLPt& claw = grid.m_Points[end == 0 ? j : (R + 1) * M + j];
            const CQNLPt& v = connector->m_Points[copied];
            float s = 0, t = 0, d = 0;
            int code = 0;
            // Vertices of both end rings need a triangle of the element within 2.0. A single one
            // without it fails the whole operation.
            const CQNLMeshTri* T = search->FindClosestTriangle(&v.x, 2.0f, s, t, d, code, 1);
            if (!T) {
                m_pMonitor->Log("Adding claw ring failed: no foot point\n");
                return -1;
            }
            float f[3];
            m_pMath->BarycentricPoint(&element->m_Points[T->v[0]].x, &element->m_Points[T->v[1]].x,
                                      &element->m_Points[T->v[2]].x, s, t, f);
            const float n[3] = {T->nx, T->ny, T->nz};
            // A vertex that lies outside, on the surface or less than 0.1 deep is placed 0.1 below
            // its foot point, so d = 0.3 and d = -0.03 both end at that depth. A vertex already
            // deeper keeps its place but for 0.01 more along the reversed normal, so it is never
            // pulled back up.
            if (d >= 0.0f || d > -0.1f) {
                claw.x = f[0] - 0.1f * n[0];
                claw.y = f[1] - 0.1f * n[1];
                claw.z = f[2] - 0.1f * n[2];
            } else {
                Move(claw, v, -0.01f, n);
            }
        }
    CVorlo_Tools tools;
    return tools.MeshConnector(&grid, result);
}

// Extends the grid by two rings at each end: the end ring shifted outwards along its plane normal,
// and beyond it a ring whose M points all coincide in one pole. The quads to the pole ring thus
// form a flat fan that closes the end.
int CVorlo_GlueTool::CloseConnectorEnds(CObjTriMesh* connector, CObjTriMesh* result)
{
    if (!IsConnectorMesh(connector)) {
        m_pMonitor->Log("Adding claw ring failed: wrong type\n");
        return -1;
    }
    const int M = MeridiansOf(connector), R = RingsOf(connector);
    CObjPtCloud grid;
    grid.m_Points.resize(static_cast<size_t>(R + 4) * M);
    // Grid rings 0 and 1 are left free for the front cap, and rings R + 2 and R + 3 for the rear
    // one.
    for (int i = 0; i < R * M; ++i)
        grid.m_Points[2 * M + i] = connector->m_Points[i];
    grid.m_nScanId = ((R + 4) << 16) | M;
    float c0[3], c1[3], n0[3], n1[3];
    CCalcFitPlane fit;
    std::vector<CQNLPt*> first, last;
    for (int j = 0; j < M; ++j) {
        first.push_back(&connector->m_Points[j]);
        last.push_back(&connector->m_Points[(R - 1) * M + j]);
    }
    // Only the normal of each fit is wanted. The centres come from the rings' boxes instead.
    float ignored[3];
    if (fit.FitPlanePtrs(first, ignored, n0) < 0 || fit.FitPlanePtrs(last, ignored, n1) < 0)
        return -1;
    RingBoxCentre(connector, 0, M, c0);
    RingBoxCentre(connector, R - 1, M, c1);
    float sum0 = 0, sum1 = 0;
    // A fitted normal may point either way. The meridians, running from first to last ring, vote
    // on it: n0 has to point against them and n1 along them, so that both caps lie outside.
    // Summing over all meridians keeps a single skewed one from deciding.
    for (int j = 0; j < M; ++j) {
        const CQNLPt& a = connector->m_Points[j];
        const CQNLPt& b = connector->m_Points[(R - 1) * M + j];
        float u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        m_pMath->Normalize(u[0], u[1], u[2]);
        sum0 += n0[0] * u[0] + n0[1] * u[1] + n0[2] * u[2];
        sum1 += n1[0] * u[0] + n1[1] * u[1] + n1[2] * u[2];
    }
    for (int k = 0; k < 3; ++k) {
        if (sum0 > 0)
            n0[k] = -n0[k];
        if (sum1 < 0)
            n1[k] = -n1[k];
    }
    connector->CalcAvgEdgeLength();
    // The cap distance follows the mesh's own resolution: with a mean edge of 0.15 the caps lie
    // 0.3 beyond the end rings.
    const float s = 2.0f * connector->GetAverageEdgeLength();
    for (int k = 0; k < 3; ++k) {
        c0[k] += s * n0[k];
        c1[k] += s * n1[k];
    }
    for (int j = 0; j < M; ++j) {
        // Starting from the ring's point keeps its other fields, and only the position becomes the
        // pole's. The pole is stored M times because each grid ring must have M points.
        CQNLPt pole0 = connector->m_Points[j];
        pole0.x = c0[0];
        pole0.y = c0[1];
        pole0.z = c0[2];
        grid.m_Points[j] = pole0;
        Move(grid.m_Points[M + j], connector->m_Points[j], s, n0);
        grid.m_Points[M + j].state = connector->m_Points[j].state;
        Move(grid.m_Points[(R + 2) * M + j], connector->m_Points[(R - 1) * M + j], s, n1);
        CQNLPt pole1 = connector->m_Points[(R - 1) * M + j];
        pole1.x = c1[0];
        pole1.y = c1[1];
        pole1.z = c1[2];
        grid.m_Points[(R + 3) * M + j] = pole1;
    }
    result->Clear();
    CObjPtCloud companion;
    CVorlo_Tools tools;
    return tools.MeshPontic(&grid, result, &companion);
}

// Finds for each point of A a partner on or next to B, by meshing a strip between the two and
// looking at the triangles around A's points. The partners are appended to out in A's order. The
// states of both A and B are overwritten, so callers should pass copies.
int CVorlo_GlueTool::MatchPolylineByStrip(CObjPtCloud* A, CObjPtCloud* B, CObjPtCloud* out)
{
    // The states travel with the points into the strip. There a value of 0 or more names the point
    // of A, and -1 marks a point of B.
    for (int i = 0; i < A->GetNumPoints(); ++i)
        A->m_Points[i].state = i;
    for (CQNLPt& p : B->m_Points)
        p.state = -1;
    CObjTriMesh strip;
    CQNLMeshingStructured structured;
    if (structured.MeshBetweenPolylines(A, B, &strip, 1, 0) != 0)
        return -1;
    strip.UpdateEdges();
    const CQNLMeshEdges* edges = strip.GetEdges();
    std::vector<CQNLPt> matched(A->GetNumPoints());
    std::vector<CQNLMeshTri*> around, fromB;
    for (int v = 0; v < strip.GetNumPoints(); ++v) {
        const int k = strip.m_Points[v].state;
        if (k < 0 || k >= A->GetNumPoints())
            continue;
        around.clear();
        edges->GetVertexTriangles(v, around);
        if (around.empty())
            continue;
        fromB.clear();
        // Collects the triangles that have an edge on B, which means two corners with a negative
        // state.
        for (CQNLMeshTri* t : around) {
            int b = 0;
            for (int c = 0; c < 3; ++c)
                b += strip.m_Points[t->v[c]].state < 0 ? 1 : 0;
            if (b >= 2)
                fromB.push_back(t);
        }
        CQNLPt& q = matched[k];
        if (!fromB.empty()) {
            // The middle triangle of the fan stands for the direction straight across. Of five
            // triangles, number 2 is taken.
            const CQNLMeshTri* t = fromB[fromB.size() / 2];
            // Vertex v belongs to A, so the other two corners are both on B and their midpoint
            // lies on an edge of B.
            float sum[3] = {0, 0, 0};
            int others = 0;
            for (int c = 0; c < 3 && others < 2; ++c)
                if (t->v[c] != v) {
                    sum[0] += strip.m_Points[t->v[c]].x;
                    sum[1] += strip.m_Points[t->v[c]].y;
                    sum[2] += strip.m_Points[t->v[c]].z;
                    ++others;
                }
            q.x = 0.5f * sum[0];
            q.y = 0.5f * sum[1];
            q.z = 0.5f * sum[2];
        } else {
            // Here no triangle around v has an edge on B, so a single corner on B serves instead.
            // Neighbouring points of A may share that corner, and the shift of a thousandth
            // towards each own point keeps their partners apart: 0.002 at a distance of 2.
            const CQNLMeshTri* t = around[0];
            int b = -1;
            for (int c = 0; c < 3; ++c)
                if (strip.m_Points[t->v[c]].state < 0)
                    b = t->v[c];
            if (b < 0)
                continue;
            const CQNLPt& P = strip.m_Points[b];
            const CQNLPt& a = A->m_Points[k];
            q.x = P.x + 0.001f * (a.x - P.x);
            q.y = P.y + 0.001f * (a.y - P.y);
            q.z = P.z + 0.001f * (a.z - P.z);
        }
    }
    for (CQNLPt q : matched) {
        q.nx = q.ny = q.nz = 0;
        q.colour = 0xC0C0C0;
        q.state = 0;
        out->AddPoint(q);
    }
    return 0;
}

// Replaces the outer ten rings at each end by one ring matched to the first ring kept, so that a
// single band spans the gap. With R = 50, rings 10 to 39 stay and the two matched rings make 32,
// which is the R - 18 written into the size word.
int CVorlo_GlueTool::RemeshConnectorEnds(CObjPtCloud* grid, CObjTriMesh* result)
{
    const int M = MeridiansOf(grid), R = RingsOf(grid);
    // Rings 10 and R - 11 must exist apart from the two end rings.
    if (M < 3 || R < 21 || grid->GetNumPoints() != static_cast<long long>(R) * M)
        return -1;
    CQNLPtCloudFunc cloudFunc;
    // Returns a copy, so the states written by the matching never reach the caller's grid.
    auto ring = [&](int r) {
        CObjPtCloud line;
        line.m_Points.assign(grid->m_Points.begin() + static_cast<long>(r) * M,
                             grid->m_Points.begin() + static_cast<long>(r + 1) * M);
        return line;
    };
    auto matchEnd = [&](int endRing, int innerRing, CObjPtCloud& matched) {
        // The end ring is reduced to R / 2 points and then refined to 5 * R, for R = 50 to 25 and
        // then 250. The dense curve gives the strip many edges to pick partners from.
        CObjPtCloud end = ring(endRing), coarse, fine;
        cloudFunc.ResampleByCount(&end, &coarse, R / 2);
        cloudFunc.ResampleByCount(&coarse, &fine, 5 * R);
        CObjPtCloud inner = ring(innerRing);
        // The inner ring goes in as A, because the result has one point per point of A. That
        // yields exactly M points, as a grid ring needs.
        return MatchPolylineByStrip(&inner, &fine, &matched);
    };
    CObjPtCloud first, last;
    if (matchEnd(0, 10, first) != 0 || matchEnd(R - 1, R - 11, last) != 0)
        return -1;
    CObjPtCloud remeshed;
    remeshed.m_Points = first.m_Points;
    remeshed.m_Points.insert(remeshed.m_Points.end(), grid->m_Points.begin() + 10L * M,
                             grid->m_Points.begin() + static_cast<long>(R - 10) * M);
    remeshed.m_Points.insert(remeshed.m_Points.end(), last.m_Points.begin(), last.m_Points.end());
    remeshed.m_nScanId = ((R - 18) << 16) | M;
    CVorlo_Tools tools;
    return tools.MeshConnector(&remeshed, result) < 0 ? -1 : 0;
}

// Returns 0 if the first ring lies more in the element, 1 for the last ring, and -1 if neither
// does or the grid size is wrong. The test is against the element's bounding box only, so a point
// can count as inside without lying within the surface.
int CVorlo_GlueTool::FindInsideEnd(CObjTriMesh* element, CObjTriMesh* connector)
{
    const int M = MeridiansOf(connector), R = RingsOf(connector);
    if (M <= 0 || R <= 0 || connector->GetNumPoints() < static_cast<long long>(R) * M)
        return -1;
    float lo[3], hi[3];
    element->GetBoundingBox(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
    auto inside = [&](int r) {
        int count = 0;
        for (int j = 0; j < M; ++j) {
            const float* p = &connector->m_Points[r * M + j].x;
            bool in = true;
            for (int k = 0; k < 3; ++k)
                in = in && p[k] > lo[k] && p[k] < hi[k];
            count += in ? 1 : 0;
        }
        return count;
    };
    const int firstCount = inside(0), lastCount = inside(R - 1);
    m_pMonitor->LogFormat("points inside of first ring: %d, of last ring: %d\n", firstCount, lastCount);
    if (firstCount == 0 && lastCount == 0)
        return -1;
    // Equal counts go to the last ring: 12 and 12 give 1.
    return firstCount > lastCount ? 0 : 1;
}

// Fits a line through the centroids of the rings. On a wrong grid or a failed fit the direction is
// left untouched, so the caller has to set a default beforehand. The sign of the direction is not
// tied to the order of the rings.
void CVorlo_GlueTool::CalcConnectorAxis(CObjTriMesh* connector, float* direction)
{
    const int M = MeridiansOf(connector), R = RingsOf(connector);
    if (R < 2 || M <= 0 || connector->GetNumPoints() < static_cast<long long>(R) * M)
        return;
    CObjPtCloud centroids;
    for (int r = 0; r < R; ++r) {
        CQNLPt c;
        c.x = c.y = c.z = 0;
        for (int j = 0; j < M; ++j) {
            c.x += connector->m_Points[r * M + j].x / M;
            c.y += connector->m_Points[r * M + j].y / M;
            c.z += connector->m_Points[r * M + j].z / M;
        }
        centroids.AddPoint(c);
    }
    centroids.CalcBoundingBox();
    CCalcFitLine fit;
    float centre[3], d[3];
    if (fit.FitLine(&centroids, centre, d) >= 0)
        for (int k = 0; k < 3; ++k)
            direction[k] = d[k];
}
