// Polyline offset: entries, the working polygon, the segment mesh and the signed distance.
#include "meshops/offset/CQNLOffsetPolyline.h"

#include <cmath>
#include <new>

#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"

namespace {

bool Finite(float v) { return std::isfinite(v); }

// Dereferences the polyline at once, so both callers test the pointer for null before they reach
// this call.
bool FinitePolyline(const CObjPtCloud* polyline)
{
    for (const CQNLPt& p : polyline->m_Points)
        if (!Finite(p.x) || !Finite(p.y) || !Finite(p.z))
            return false;
    return true;
}

} // namespace

// The cell count is rounded up and one node is added for the far edge, so the nodes span at least
// the requested range. From 0 to 10 with cell 3, ceil(3.33) + 1 = 5 nodes reach x = 12.
void CQNLOffsetPolyline::COffsetGrid::Setup(float xmin, float xmax, float ymin, float ymax, float cell)
{
    m_fOriginX = xmin;
    m_fOriginY = ymin;
    m_fCell = cell;
    m_nX = static_cast<int>(std::ceil((xmax - xmin) / cell) + 1);
    m_nY = static_cast<int>(std::ceil((ymax - ymin) / cell) + 1);
    const size_t nodes = static_cast<size_t>(m_nX) * static_cast<size_t>(m_nY);
    m_Values.assign(nodes, 0.0f);
    // Zero is kNotEvaluated, so NodeValue computes a node at its first request after each Setup.
    m_States.assign(nodes, 0);
    m_Heights.assign(nodes, 0.0f);
}

CQNLOffsetPolyline::CQNLOffsetPolyline() = default;

CQNLOffsetPolyline::~CQNLOffsetPolyline() = default;

int CQNLOffsetPolyline::OffsetPolylineInPlane(CObjPtCloud* polyline, float offset, float cell, float spacing,
                                              unsigned char heightFlag, std::vector<CObjPtCloud*>* results)
{
    if (!polyline || !results || polyline->GetNumPoints() < 3 || !FinitePolyline(polyline))
        return -1;
    polyline->CalcBoundingBox();
    float centre[3], normal[3];
    if (CCalcFitPlane().FitPlane(polyline, centre, normal) != 0)
        return -1;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    float R[9], t[3];
    m_pMath->TransformFromDirections(centre, origin, normal, up, R, t, false);
    // The turn into the plane is applied to a copy; the caller's points keep their coordinates.
    CObjPtCloud local(*polyline);
    CQNLPtCloudFunc cloudFunc;
    cloudFunc.TransformCloud(&local, &local, R, t);
    // The list may already hold polylines, so only those from this index on are turned back.
    const size_t first = results->size();
    if (Offset2D(&local, offset, cell, spacing, heightFlag, results) != 0)
        return -1;
    for (size_t i = first; i < results->size(); ++i)
        cloudFunc.InverseTransformCloud((*results)[i], (*results)[i], R, t);
    return 0;
}

int CQNLOffsetPolyline::OffsetPolyline2D(CObjPtCloud* polyline, float offset, float cell, float spacing,
                                         unsigned char heightFlag, CObjPtCloud* result)
{
    std::vector<CObjPtCloud*> contours;
    const int rc = Offset2D(polyline, offset, cell, spacing, heightFlag, &contours);
    // A zero code guarantees at least one contour, which makes front() valid here. The result
    // receives a copy because every contour is deleted below.
    if (rc == 0 && result)
        *result = *contours.front();
    for (CObjPtCloud* contour : contours)
        delete contour;
    return rc;
}

bool CQNLOffsetPolyline::PrepareWorkingPolygon(CObjPtCloud* polyline, float offset, float cell)
{
    const std::vector<CQNLPt>& P = polyline->m_Points;
    const size_t n = P.size();
    m_WorkingPolygon.Clear();
    // Points closer than 0.01 to their successor (the last compared with the first) drop out.
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& p = P[i];
        const CQNLPt& q = P[(i + 1) % n];
        const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
        if (dx * dx + dy * dy + dz * dz > 0.0001f)
            m_WorkingPolygon.AddPoint(p);
    }
    m_WorkingPolygon.CalcBoundingBox();
    CQNLPtCloudFunc cloudFunc;
    // The direction is taken before any reversal and returned, so that TraceContour can give the
    // contours the input's direction although the working polygon is always counter-clockwise.
    const bool ccw = cloudFunc.IsCounterClockwiseXY(&m_WorkingPolygon);
    if (!ccw)
        m_WorkingPolygon.ReverseOrder();

    m_pPolygon = &m_WorkingPolygon;
    m_fOffset = offset;
    // Nodes beyond this radius get no value. With offset 5 and cell 0.5 the radius is 11, well
    // past the level set at distance 5, while nodes deep inside a large polygon stay without one.
    m_fSearchRadius = 2.0f * std::fabs(offset) + 2.0f * cell;
    m_fZeroGuard = 0.01f * cell;
    m_PolygonX.clear();
    m_PolygonY.clear();
    for (const CQNLPt& p : m_WorkingPolygon.m_Points) {
        m_PolygonX.push_back(p.x);
        m_PolygonY.push_back(p.y);
    }
    // The coordinate arrays repeat the first vertex to close the outline, so they are one longer
    // than the working polygon, whose users wrap the index instead.
    if (!m_WorkingPolygon.m_Points.empty()) {
        m_PolygonX.push_back(m_WorkingPolygon.m_Points.front().x);
        m_PolygonY.push_back(m_WorkingPolygon.m_Points.front().y);
    }
    float zmin, zmax;
    m_WorkingPolygon.GetBoundingBox(m_Box[0], m_Box[1], m_Box[2], m_Box[3], zmin, zmax);
    return ccw;
}

int CQNLOffsetPolyline::Offset2D(CObjPtCloud* polyline, float offset, float cell, float spacing,
                                 unsigned char heightFlag, std::vector<CObjPtCloud*>* results)
{
    if (!polyline || !results || polyline->GetNumPoints() < 3)
        return -1;
    if (!FinitePolyline(polyline) || !Finite(offset) || !Finite(cell) || !(cell > 0.0f) || !Finite(spacing))
        return -1;
    const int total = m_pMonitor->StartTimer();
    const bool ccw = PrepareWorkingPolygon(polyline, offset, cell);
    // Dropping close points can leave fewer than three even when the input had enough, hence the
    // second count.
    if (m_WorkingPolygon.GetNumPoints() < 3)
        return -1;

    // The margin holds an outward contour with one cell to spare, so that it can close inside the
    // grid.
    const float grow = std::fabs(offset) + cell;
    // Counted in double before Setup casts to int and allocates. A 100 x 100 box with offset 5
    // needs about 1.2 million nodes at cell 0.1, but about 121 million at cell 0.01, which is
    // refused.
    const double nodes = (std::ceil((m_Box[1] - m_Box[0] + 2.0 * grow) / cell) + 1.0) *
                         (std::ceil((m_Box[3] - m_Box[2] + 2.0 * grow) / cell) + 1.0);
    // Written as a negation so that a NaN count is refused too.
    if (!(nodes <= kMaxGridNodes)) {
        m_pMonitor->LogFormat("Offset grid of %.0f nodes refused\n", nodes);
        return -1;
    }
    m_Grid.Setup(m_Box[0] - grow, m_Box[1] + grow, m_Box[2] - grow, m_Box[3] + grow, cell);
    m_pMonitor->LogFormat("Grid size = %d x %d\n", m_Grid.m_nX, m_Grid.m_nY);

    const int timer = m_pMonitor->StartTimer();
    BuildSegmentMesh();
    m_pMonitor->LogElapsed(timer, "Grid");

    const size_t first = results->size();
    // Each call continues on the node states left by the previous one. The first failure ends the
    // loop and is the normal way out; it counts as an error only if no contour was appended.
    for (int k = 0; k < kMaxContours; ++k) {
        auto* contour = new CObjPtCloud;
        if (TraceContour(&m_WorkingPolygon, ccw, spacing, heightFlag, contour) != 0) {
            delete contour;
            break;
        }
        results->push_back(contour);
    }
    m_pMonitor->LogElapsed(total, "Total 2D Offset");
    return results->size() > first ? 0 : -1;
}

void CQNLOffsetPolyline::BuildSegmentMesh()
{
    const std::vector<CQNLPt>& P = m_WorkingPolygon.m_Points;
    const int n = static_cast<int>(P.size());
    if (m_WorkingPolygon.m_fAvgPointDistance < 0.0f)
        m_WorkingPolygon.CalcAvgPointDistance();
    const float h = m_WorkingPolygon.m_fAvgPointDistance;

    m_SegmentMesh.Clear();
    m_SegmentMesh.m_Triangles.reserve(2 * static_cast<size_t>(n));
    m_SegmentMesh.m_Points.reserve(static_cast<size_t>(n));
    // The base points are flattened to z = 0; the source heights stay in the working polygon,
    // where SignedDistance reads them.
    for (int i = 0; i < n; ++i) {
        CQNLPt p = P[static_cast<size_t>(i)];
        p.z = 0.0f;
        float bx = 0.0f, by = 0.0f;
        m_pMath->Bisector2D(&P[static_cast<size_t>((i + n - 1) % n)].x, &P[static_cast<size_t>(i)].x,
                            &P[static_cast<size_t>((i + 1) % n)].x, &bx, &by);
        p.nx = bx;
        p.ny = by;
        p.nz = 0.0f;
        m_SegmentMesh.AddPoint(p);
    }
    for (int i = 0; i < n; ++i) {
        const CQNLPt& a = P[static_cast<size_t>(i)];
        const CQNLPt& b = P[static_cast<size_t>((i + 1) % n)];
        CQNLPt m;
        m.x = 0.5f * (a.x + b.x);
        m.y = 0.5f * (a.y + b.y);
        m.z = h;
        // This is the segment direction turned left, which points into a counter-clockwise
        // polygon: from (0, 0) to (1, 0) it gives (0, 1).
        m.nx = a.y - b.y;
        m.ny = b.x - a.x;
        m.nz = 0.0f;
        m_pMath->Normalize(m.nx, m.ny, m.nz);
        m_SegmentMesh.AddPoint(m);
    }
    // Triangle i must stay at index i, and its first two corners must follow the segment's
    // direction, because SignedDistance derives the segment and the position along it from them.
    for (int i = 0; i < n; ++i) {
        CQNLMeshTri tri;
        tri.v[0] = i;
        tri.v[1] = (i + 1) % n;
        tri.v[2] = n + i;
        m_SegmentMesh.AddTriangle(tri);
        float normal[3];
        m_SegmentMesh.CalcTriangleNormal(i, normal);
        CQNLMeshTri& added = m_SegmentMesh.m_Triangles.back();
        added.nx = normal[0];
        added.ny = normal[1];
        added.nz = normal[2];
    }
    m_SegmentMesh.CalcBoundingBox();
    m_SegmentMesh.UpdateMeshGrid(2.0f * h);
    m_SegmentMesh.UpdateEdges();
}

int CQNLOffsetPolyline::SignedDistance(float x, float y, float& distance, float& height, float* weight) const
{
    const CQNLMeshGrid* grid = m_SegmentMesh.GetMeshGrid();
    if (!grid)
        return -1;
    const float query[3] = {x, y, 0.0f};
    float s = 0.0f, t = 0.0f, d = 0.0f;
    int code = 0;
    // The query lies at z = 0 and each triangle stands upright on its segment, so the closest
    // point falls on the base edge and d is the plane distance to the polyline.
    const CQNLMeshTri* tri = grid->FindClosestTriangle(query, m_fSearchRadius, s, t, d, code, 1);
    if (!tri)
        return -1;
    distance = std::fabs(d);
    // The search yields only a magnitude; the side comes from this separate test.
    if (m_pMath->PointInPolygon(x, y, m_PolygonX, m_PolygonY, m_Box[0], m_Box[1], m_Box[2], m_Box[3]))
        distance = -distance;
    // The triangle's position in the array is the segment's index.
    const int segment = static_cast<int>(tri - m_SegmentMesh.m_Triangles.data());
    const std::vector<CQNLPt>& P = m_WorkingPolygon.m_Points;
    const CQNLPt& a = P[static_cast<size_t>(segment)];
    const CQNLPt& b = P[(static_cast<size_t>(segment) + 1) % P.size()];
    // With end heights 2 and 4 and s = 0.25 the height is 2.5.
    height = (1.0f - s) * a.z + s * b.z;
    if (weight)
        *weight = s;
    return segment;
}

int CQNLOffsetPolyline::NodeValue(int col, int row)
{
    const size_t i = m_Grid.Index(col, row);
    // A reference into the grid, so assigning it below stores the outcome. Failed searches are
    // remembered as well and not repeated.
    int& state = m_Grid.m_States[i];
    if (state != COffsetGrid::kNotEvaluated)
        return state;
    const float x = m_Grid.m_fOriginX + static_cast<float>(col) * m_Grid.m_fCell;
    const float y = m_Grid.m_fOriginY + static_cast<float>(row) * m_Grid.m_fCell;
    float d = 0.0f, height = 0.0f;
    if (SignedDistance(x, y, d, height) < 0) {
        state = COffsetGrid::kNoValue;
        return state;
    }
    // Values next to zero are pushed off it, so that no crossing falls on a node; exact zero
    // counts as inside.
    float v = d - m_fOffset;
    // With offset 2 and cell 1 the guard is 0.01: distance 2.004 becomes +0.01 and distance 2
    // becomes -0.01. Larger differences pass unchanged.
    if (v > 0.0f && v <= m_fZeroGuard)
        v = m_fZeroGuard;
    else if (v <= 0.0f && v >= -m_fZeroGuard)
        v = -m_fZeroGuard;
    m_Grid.m_Values[i] = v;
    m_Grid.m_Heights[i] = height;
    state = COffsetGrid::kValued;
    return state;
}
