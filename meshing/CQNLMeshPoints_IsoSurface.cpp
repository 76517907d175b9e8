// Iso-surface meshing of unstructured clouds: tangent planes, normal orientation, and the
// marching-cube walk over the signed distance to the nearest tangent plane.

#include <cmath>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/graphs/CMinSpanningTree.h"
#include "geometry/graphs/CRiemannianGraph.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshPoints.h"
#include "meshing/mc/CMCGrid.h"
#include "meshing/mc/CMarchingCubes33.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// The diagonal of a unit cube. It sets both the margin around the cloud's box and the largest jump
// allowed across a surface face.
constexpr float kSqrt3 = 1.7320508f;
constexpr int kSeeds = 20;

// Corners of the six faces x-low, x-high, y-low, y-high, z-low, z-high, and the neighbour
// cube across each.
constexpr int kFaces[6][4] = {{0, 3, 4, 7}, {1, 2, 5, 6}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
// Row f must describe the same face as row f of kFaces, since the walk uses one index for both.
constexpr int kAcross[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
// The face table depends on this numbering: corners 0, 3, 4 and 7 all have x offset 0 and so form
// the x-low face.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

void Status(const char* text) { QnlUI().SetStatusText(text, 0); }

// The cloud's neighbour grid of cell 3 x its average point distance.
void EnsureGrid(CObjPtCloud& cloud)
{
    const float cell = 3.0f * cloud.GetAvgPointDistance();
    if (!cloud.GetGrid() || std::fabs(cloud.GetGrid()->GetCubeSize() - cell) > 0.001f)
        cloud.UpdateGrid(cell);
}

} // namespace

CQNLMeshPoints::CQNLMeshPoints() = default;

// The grid is owned here. BuildTriangles sets the pointer to null after freeing it, so it is not
// deleted twice.
CQNLMeshPoints::~CQNLMeshPoints() { delete m_pGrid; }

// Fits a tangent plane at every source point, makes the normals agree, then walks the cubes along
// the sign change of the distance to those planes. m_Cloud holds the planes between the stages and
// is empty again on return. Returns 0, or the result of m_Failure.Fail when there is no plane or
// no triangle.
int CQNLMeshPoints::CalcIsoSurface(CObjPtCloud* source, CObjTriMesh* mesh, float riemannRadius, float planeRadius,
                                   float projectionRadius, float cubeSize, float smoothing)
{
    const int timer = m_pMonitor->StartTimer();
    Status("Calculating iso-surfaces....");
    m_Failure.Clear();
    m_Cloud.Clear();
    source->CalcBoundingBox();
    EnsureGrid(*source);
    const int n = source->GetNumPoints();
    int invalid = 0;
    std::vector<CQNLPt*> neighbours;
    CCalcFitPlane fit;
    for (int p = 0; p < n; ++p) {
        // Progress runs in thousandths. The product is widened because p * 1000 would overflow 32
        // bits from p = 2,147,484 on.
        QnlProgress().SetProgress(static_cast<int>(static_cast<long long>(p) * 1000 / n));
        const CQNLPt& s = source->m_Points[p];
        neighbours.clear();
        source->GetGrid()->GetPointsInRadius(s.x, s.y, s.z, neighbours, planeRadius);
        float centre[3], normal[3];
        // Points without a plane are left out, so indices in m_Cloud need not match those in the
        // source.
        if (fit.FitPlanePtrs(neighbours, centre, normal) != 0) {
            ++invalid;
            continue;
        }
        CQNLPt t;
        // Smoothing 0 keeps the point and 1 moves it to the plane's centre: with s.x = 10, centre
        // 10.4 and smoothing 0.5 the result is 10.2.
        t.x = s.x + smoothing * (centre[0] - s.x);
        t.y = s.y + smoothing * (centre[1] - s.y);
        t.z = s.z + smoothing * (centre[2] - s.z);
        t.nx = normal[0];
        t.ny = normal[1];
        t.nz = normal[2];
        t.colour = 0xC0C0C0;
        t.state = 0;
        m_Cloud.AddPoint(t);
    }
    float box[6];
    source->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    m_Cloud.SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    m_Cloud.m_fAvgPointDistance = source->GetAvgPointDistance();
    m_Cloud.m_bHasNormals = true;
    m_pMonitor->Log("** CalcIsoSurface Statistics **\n");
    m_pMonitor->LogFormat("Number of points: %d\n", n);
    m_pMonitor->LogFormat("Invalid normals: %d\n", invalid);
    QnlProgress().SetProgress(0);
    // Nothing to mesh without a single tangent plane.
    if (m_Cloud.GetNumPoints() == 0) {
        Status("Ready");
        return m_Failure.Fail(StrFormat("no point has neighbours enough within the plane radius of %.4g mm to fit "
                                        "its tangent plane",
                                        static_cast<double>(planeRadius)));
    }

    Status("Building riemannian graph....");
    {
        EnsureGrid(m_Cloud);
        CRiemannianGraph graph(&m_Cloud, riemannRadius, false, true);
        Status("Building minimal spannning tree....");
        CMinSpanningTree tree;
        tree.Build(graph, true);
        Status("Orientating normals....");
        // A plane fit leaves the sign of each normal open. Neighbouring normals must agree before
        // the walk, because GetNodeValue takes the sign of the distance from them and a change of
        // sign marks the surface.
        tree.OrientNormals();
    }

    Status("Running marching cube....");
    const int result = BuildTriangles(mesh, cubeSize, projectionRadius);
    // The planes can go only now, as the walk computes corner values from them on demand.
    m_Cloud.Clear();
    // The walk can succeed and still add no triangle, when every cube it reaches lacks a corner
    // value, so the count is tested as well.
    if (result != 0 || mesh->GetNumTriangles() == 0) {
        mesh->Clear();
        Status("Ready");
        return m_Failure.Fail(StrFormat("the marching cubes of %.4g mm found no surface within the projection "
                                        "radius of %.4g mm",
                                        static_cast<double>(cubeSize), static_cast<double>(projectionRadius)));
    }
    mesh->CalcBoundingBox();
    CQNLMeshFunc().CheckOrientation(mesh);
    Status("Calculating normals...");
    mesh->BuildEdges();
    mesh->CalcNormals();
    Status("Ready");
    m_pMonitor->Log("\n** Triangulation statistics **\n");
    m_pMonitor->LogElapsed(timer, "Total Triangulation Time");
    m_pMonitor->LogFormat("Number of points in original point cloud:   %i\n", n);
    m_pMonitor->LogFormat("Number of triangles in resulting triang cloud: %i\n", mesh->GetNumTriangles());
    return 0;
}

// Returns the record of a grid corner, computing its value on first use. The same record stands
// for the cube whose lowest corner this is. Null means that no tangent plane lies within the
// projection radius or that no record could be added; callers treat the corner as unknown.
CMCGridCell* CQNLMeshPoints::GetNodeValue(int i, int j, int k)
{
    if (CMCGridCell* cell = m_pGrid->FindCell(i, j, k))
        return cell;
    float node[3];
    m_pGrid->CellToPoint(i, j, k, node);
    const CQNLPt* p = m_Cloud.GetGrid()->FindNearestPoint(node[0], node[1], node[2], m_fProjectionRadius);
    if (!p)
        return nullptr;
    // Signed distance from the corner to the nearest point's plane: for a point at the origin with
    // normal (0, 0, 1), the corner (0.2, 0, 0.3) gets 0.3.
    float value = (node[0] - p->x) * p->nx + (node[1] - p->y) * p->ny + (node[2] - p->z) * p->nz;
    // No corner value is ever 0: values are pushed half a percent of the cube away from it.
    const float least = 0.005f * m_fCubeSize;
    // With a cube of 2 the least size is 0.01, so -0.004 becomes -0.01, while 0 counts as positive
    // and becomes 0.01.
    if (value < 0.0f && value > -least)
        value = -least;
    else if (value >= 0.0f && value < least)
        value = least;
    CMCGridCell* cell = m_pGrid->AddCell(i, j, k);
    if (cell)
        cell->value = value;
    return cell;
}

bool CQNLMeshPoints::IsSurfaceFace(const float* values, const bool* known) const
{
    float largestNegative = 0.0f, smallestPositive = 0.0f;
    bool negative = false, positive = false;
    for (int c = 0; c < 4; ++c) {
        if (!known[c])
            return false;
        if (values[c] < 0.0f) {
            // The first negative value is taken as it is, because a maximum with the initial 0
            // would stay 0.
            largestNegative = negative ? std::max(largestNegative, values[c]) : values[c];
            negative = true;
        } else {
            smallestPositive = positive ? std::min(smallestPositive, values[c]) : values[c];
            positive = true;
        }
    }
    // A jump by more than a cube diagonal joins values of different parts of the surface.
    return negative && positive && smallestPositive - largestNegative <= kSqrt3 * m_fCubeSize;
}

// Gathers the eight corners in kCorner order and returns how many are known. It may create
// records, so a record pointer obtained before the call must be fetched again.
int CQNLMeshPoints::CornerValues(int i, int j, int k, float* values, bool* known)
{
    int count = 0;
    for (int c = 0; c < 8; ++c) {
        // A record may move the array when another is created: read values as they come.
        CMCGridCell* cell = GetNodeValue(i + kCorner[c][0], j + kCorner[c][1], k + kCorner[c][2]);
        known[c] = cell != nullptr;
        // The 0 is only a filler: the face test rejects unknown corners first, and cubes with
        // fewer than eight known corners are not polygonised.
        values[c] = cell ? cell->value : 0.0f;
        count += known[c] ? 1 : 0;
    }
    return count;
}

bool CQNLMeshPoints::IsSurfaceCube(int i, int j, int k)
{
    float values[8];
    bool known[8];
    CornerValues(i, j, k, values, known);
    for (const auto& face : kFaces) {
        float v[4];
        bool kn[4];
        for (int c = 0; c < 4; ++c) {
            v[c] = values[face[c]];
            kn[c] = known[face[c]];
        }
        if (IsSurfaceFace(v, kn))
            return true;
    }
    return false;
}

// Finds starting cubes for the walk from points spread through the cloud, so that separate parts
// of the surface can each get a seed. From each sample it scans along x, first upwards and then
// downwards, and stops at the first surface cube. Returns -1 if no seed was found.
int CQNLMeshPoints::FindSeedCubes(int count, std::vector<int>& list)
{
    const int n = m_Cloud.GetNumPoints();
    bool found = false;
    for (int s = 0; s < count && n > 0; ++s) {
        // With 1000 points and a count of 20, samples fall at 0, 47, 95 and so on up to 904. Small
        // clouds repeat samples, which the mark test in the scan absorbs.
        const int sample = std::min(n - 1, static_cast<int>(static_cast<double>(n) / (count + 1) * s));
        const CQNLPt& p = m_Cloud.m_Points[sample];
        const float position[3] = {p.x, p.y, p.z};
        int i0, j0, k0;
        if (m_pGrid->PointToCell(position, i0, j0, k0) != 0)
            continue;
        // 1: a new seed appended, -1: a known one met, 0: nothing on this side.
        auto scan = [&](int i) {
            // The lowest corner needs its own check: a cube can pass through a face without that
            // corner, and would then have no record to mark or list.
            if (!GetNodeValue(i, j0, k0) || !IsSurfaceCube(i, j0, k0))
                return 0;
            const int index = m_pGrid->FindCellIndex(i, j0, k0);
            CMCGridCell* cell = m_pGrid->GetCell(index);
            if (cell->mark != 0)
                return -1;
            cell->mark = 1;
            list.push_back(index);
            found = true;
            return 1;
        };
        int outcome = 0;
        for (int i = i0; i < m_pGrid->m_nDim[0] && outcome == 0; ++i)
            outcome = scan(i);
        if (outcome == 0)
            for (int i = i0 - 1; i >= 0 && outcome == 0; --i)
                outcome = scan(i);
    }
    return found ? 0 : -1;
}

// Floods from the seed cubes through faces the surface crosses, adding each complete cube's
// triangles to the mesh. A mark of 0 means not yet queued, 1 queued, 2 polygonised. The work list
// holds indices rather than pointers because records can move as the grid grows.
int CQNLMeshPoints::BuildTriangles(CObjTriMesh* mesh, float cubeSize, float projectionRadius)
{
    EnsureGrid(m_Cloud);
    float box[6];
    m_Cloud.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float widen = kSqrt3 * cubeSize;
    const float lo[3] = {box[0] - widen, box[2] - widen, box[4] - widen};
    const float hi[3] = {box[1] + widen, box[3] + widen, box[5] + widen};
    delete m_pGrid;
    m_pGrid = new CMCGrid(lo, hi, cubeSize);
    m_fCubeSize = cubeSize;
    m_fProjectionRadius = projectionRadius;
    std::vector<int> work;
    work.reserve(100000);
    std::vector<CQNLPt> cubePoints;
    std::vector<CQNLMeshTri> cubeTriangles;
    cubePoints.reserve(12);
    cubeTriangles.reserve(4);
    // Every exit after the grid is created goes through here, so the grid does not outlive the
    // walk.
    auto done = [this](int result) {
        delete m_pGrid;
        m_pGrid = nullptr;
        return result;
    };
    if (FindSeedCubes(kSeeds, work) != 0)
        return done(-1);
    CMarchingCubes33 mc;
    mc.SetCellSize(cubeSize);
    int shown = 0;
    while (!work.empty()) {
        const int index = work.back();
        work.pop_back();
        // The position is copied out before CornerValues can add records and move this one.
        const int i = m_pGrid->GetCell(index)->i, j = m_pGrid->GetCell(index)->j, k = m_pGrid->GetCell(index)->k;
        float values[8];
        bool known[8];
        const int count = CornerValues(i, j, k, values, known);
        for (int f = 0; f < 6; ++f) {
            float v[4];
            bool kn[4];
            for (int c = 0; c < 4; ++c) {
                v[c] = values[kFaces[f][c]];
                kn[c] = known[kFaces[f][c]];
            }
            if (!IsSurfaceFace(v, kn))
                continue;
            const int ni = i + kAcross[f][0], nj = j + kAcross[f][1], nk = k + kAcross[f][2];
            // A neighbour is listed by the record of its lowest corner. Across a low face that
            // corner lies off the shared face, so it may be unknown even though the face passed.
            if (!GetNodeValue(ni, nj, nk))
                continue;
            CMCGridCell* next = m_pGrid->FindCell(ni, nj, nk);
            // Marking on push rather than on pop keeps a cube reached through several faces from
            // being queued twice.
            if (next->mark == 0) {
                next->mark = 1;
                work.push_back(m_pGrid->FindCellIndex(ni, nj, nk));
            }
        }
        // Polygonising needs all eight values. The test follows the neighbour loop so that an
        // incomplete cube still passes the walk on.
        if (count < 8)
            continue;
        m_pGrid->GetCell(index)->mark = 2;
        cubePoints.clear();
        cubeTriangles.clear();
        float corner0[3];
        m_pGrid->CellToPoint(i, j, k, corner0);
        mc.PolygoniseCube(corner0, values, cubePoints, cubeTriangles);
        MergeCube(mesh, i, j, k, cubePoints, cubeTriangles);
        if (mesh->GetNumTriangles() > shown + 136) {
            shown = mesh->GetNumTriangles();
            QnlUI().SetStatusText(StrFormat("Building Triangles: %d", shown), 0);
        }
    }
    return done(0);
}

// Adds one cube's triangles to the mesh, sharing vertices with cubes merged earlier. The grid
// remembers the mesh vertex on each cube edge, and m_VertexMap translates the cube's own vertex
// numbers into mesh indices.
void CQNLMeshPoints::MergeCube(CObjTriMesh* mesh, int i, int j, int k, const std::vector<CQNLPt>& points,
                               const std::vector<CQNLMeshTri>& triangles)
{
    m_VertexMap.assign(points.size(), -1);
    for (size_t v = 0; v < points.size(); ++v) {
        const int candidate = mesh->GetNumPoints();
        const int answer = m_pGrid->EdgeVertex(i, j, k, points[v].state, candidate);
        // The candidate is the index the next added point will get. If the mesh has 100 points, an
        // answer of 100 means the edge is new and the point is appended; an answer of 57 reuses
        // vertex 57.
        if (answer == candidate)
            mesh->AddPoint(points[v]);
        m_VertexMap[v] = answer;
    }
    for (const CQNLMeshTri& t : triangles) {
        CQNLMeshTri mapped = t;
        bool valid = true;
        for (int& v : mapped.v) {
            // A triangle naming a vertex the cube did not make is dropped.
            valid = valid && v >= 0 && v < static_cast<int>(m_VertexMap.size()) && m_VertexMap[v] >= 0;
            if (valid)
                v = m_VertexMap[v];
        }
        if (valid)
            mesh->AddTriangle(mapped);
    }
}
