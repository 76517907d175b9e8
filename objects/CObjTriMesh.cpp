// Construction, copying, derived-data rules, cached lengths, centre, box, rigid transforms,
// information text, duplication and the mesh record.
#include "objects/CObjTriMesh.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLMonitor.h"
#include "core/math/CQNLQTrafo.h"
#include "core/model/QnlRawVector.h"
#include "core/services/QnlThreads.h"
#include "platform/CFile.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"

int CObjTriMesh::ThreadCount(size_t elements)
{
    return QnlThreads::For(elements);
}

CObjTriMesh::CObjTriMesh()
{
    m_nType = kTriMesh;
    m_nDisplayMode = kGouraud;
    m_nColor = 0xC0C0C0;
}

// Delegating to the default constructor starts the owned pointers at null, and this body assigns
// none of them. Copying them would have two meshes delete the same edges, grid and reduced mesh.
CObjTriMesh::CObjTriMesh(const CObjTriMesh& source) : CObjTriMesh()
{
    CopyGeometryFrom(source);
    CopyAttributes(&source);
    // Set after CopyAttributes, so the source's id, name and display state stand whatever that
    // call stored. The assignment operator leaves this block out, which is why only the
    // constructor yields an exact clone.
    m_nId = source.m_nId;
    m_nType = source.m_nType;
    m_Name = source.m_Name;
    m_nVisible = source.m_nVisible;
    m_nDisplayMode = source.m_nDisplayMode;
    m_LinkTag = source.m_LinkTag;
    m_Annotation = source.m_Annotation;
    m_fPointSize = source.m_fPointSize;
    m_GroupName = source.m_GroupName;
    m_nColor = source.m_nColor;
    m_nColorIndex = source.m_nColorIndex;
    m_DisplayFlags = source.m_DisplayFlags;
    std::copy(source.m_Center, source.m_Center + 3, m_Center);
    m_bCenterValid = source.m_bCenterValid;
    m_fTransparency = source.m_fTransparency;
    m_nColorMode = source.m_nColorMode;
}

CObjTriMesh& CObjTriMesh::operator=(const CObjTriMesh& source)
{
    // Must come before Clear, which would empty the very vectors about to be copied.
    if (&source == this)
        return *this;
    // Clear goes first because it resets the cached lengths to -1; CopyGeometryFrom then puts the
    // source's lengths in their place.
    Clear();
    CopyGeometryFrom(source);
    CopyAttributes(&source);
    return *this;
}

CObjTriMesh::~CObjTriMesh()
{
    DeleteMeshGrid();
    DeleteEdges();
    ReleaseDisplayList();
    // The reduced mesh is itself a CObjTriMesh, so its own edges, grid and display list are
    // released through this same destructor. Deleting null does nothing.
    delete m_pReducedMesh;
}

void CObjTriMesh::CopyGeometryFrom(const CObjTriMesh& source)
{
    m_Points = source.m_Points;
    m_Triangles = source.m_Triangles;
    // The lengths depend only on the copied points and triangles, so they hold for this mesh too;
    // a -1 arrives as -1 and still means not computed.
    m_fAvgEdgeLength = source.m_fAvgEdgeLength;
    m_fMaxEdgeLength = source.m_fMaxEdgeLength;
    m_bDisplayListStale = true;
}

void CObjTriMesh::DropDerivedData()
{
    DeleteEdges();
    DeleteMeshGrid();
    // Negative marks the lengths as unknown, since a real length is at least 0;
    // GetAverageEdgeLength recomputes on it. The reduced mesh is not touched by this method, so
    // Clear deletes it separately.
    m_fAvgEdgeLength = m_fMaxEdgeLength = -1.0f;
    m_bCenterValid = false;
    m_bDisplayListStale = true;
}

void CObjTriMesh::Clear()
{
    m_Triangles.clear();
    m_Points.clear();
    DropDerivedData();
    delete m_pReducedMesh;
    // The mesh lives on after Clear, so the pointer is nulled to keep the destructor from deleting
    // the same object again.
    m_pReducedMesh = nullptr;
}

void CObjTriMesh::Append(const CObjTriMesh* other)
{
    if (other->m_Points.empty() && other->m_Triangles.empty())
        return;
    // Copies first, so that appending a mesh to itself reads what it held before.
    const std::vector<CQNLPt> points = other->m_Points;
    std::vector<CQNLMeshTri> triangles = other->m_Triangles;
    // Read before the points are inserted, because it is the index the first appended point will
    // get. With 100 points already here, an appended triangle (0, 1, 2) becomes (100, 101, 102).
    const int shift = GetNumPoints();
    for (CQNLMeshTri& t : triangles)
        for (int& v : t.v)
            v += shift;
    m_Points.insert(m_Points.end(), points.begin(), points.end());
    m_Triangles.insert(m_Triangles.end(), triangles.begin(), triangles.end());
    DropDerivedData();
}

void CObjTriMesh::Swap(CObjTriMesh* other)
{
    // Swapping with itself would pass overlapping ranges to swap_ranges, which the standard does
    // not allow, and would drop the edges and grid for nothing.
    if (other == this)
        return;
    m_Triangles.swap(other->m_Triangles);
    m_Points.swap(other->m_Points);
    std::swap_ranges(m_Box, m_Box + 6, other->m_Box);
    std::swap(m_fAvgEdgeLength, other->m_fAvgEdgeLength);
    std::swap(m_fMaxEdgeLength, other->m_fMaxEdgeLength);
    // Edges and grids are dropped on both sides, not exchanged, and have to be built again before
    // use. Each display list still shows the triangles that have just moved to the other mesh.
    for (CObjTriMesh* mesh : {this, other}) {
        mesh->DeleteEdges();
        mesh->DeleteMeshGrid();
        mesh->m_bDisplayListStale = true;
    }
}

void CObjTriMesh::SetReducedMesh(CObjTriMesh* reduced)
{
    // Without this test, passing the current reduced mesh again would delete it and then store the
    // dangling pointer. Passing null simply drops the present one.
    if (reduced == m_pReducedMesh)
        return;
    delete m_pReducedMesh;
    m_pReducedMesh = reduced;
}

// ---- Cached lengths ------------------------------------------------------------------------

float CObjTriMesh::GetAverageEdgeLength()
{
    if (m_fAvgEdgeLength < 0.0f)
        CalcAvgEdgeLength();
    return m_fAvgEdgeLength;
}

void CObjTriMesh::CalcAvgEdgeLength()
{
    // Returning 1 avoids the 0 / 0 of the division below and gives callers a positive length.
    if (m_Triangles.empty()) {
        m_fAvgEdgeLength = 1.0f;
        return;
    }
    // Each triangle's three lengths are single precision; the running sum is double so that a
    // mesh of millions of triangles does not lose its small contributions to rounding. The
    // triangles' sums are formed in parallel and added to the running sum in triangle order on
    // this thread: the same additions as one pass, on any thread count.
    const CQNLPt* p = m_Points.data();
    const CQNLMeshTri* tris = m_Triangles.data();
    const long long m = GetNumTriangles();
    QnlRawVector<float> perimeters(static_cast<size_t>(m));
    float* perimeter = perimeters.data();
#pragma omp parallel for schedule(static) num_threads(ThreadCount(static_cast<size_t>(m)))
    for (long long i = 0; i < m; ++i) {
        const CQNLMeshTri& t = tris[i];
        // SquaredDistance gets the address of x and reads the position from there, so x, y and z
        // must stay adjacent floats in CQNLPt.
        const float* A = &p[t.v[0]].x;
        const float* B = &p[t.v[1]].x;
        const float* C = &p[t.v[2]].x;
        perimeter[i] = std::sqrt(m_pMath->SquaredDistance(A, B)) + std::sqrt(m_pMath->SquaredDistance(B, C)) +
                       std::sqrt(m_pMath->SquaredDistance(C, A));
    }
    double sum = 0.0;
    for (long long i = 0; i < m; ++i)
        sum += perimeter[i];
    // Averages over triangle sides, so an edge shared by two triangles counts twice. A single
    // triangle with sides 3, 4 and 5 gives 12 / 3 = 4.
    m_fAvgEdgeLength = static_cast<float>(sum / (3.0 * static_cast<double>(m_Triangles.size())));
}

void CObjTriMesh::CalcMaxEdgeLength()
{
    // Leaves the cached maximum as it stands, unlike the average, which becomes 1 for a mesh
    // without triangles.
    if (m_Triangles.empty())
        return;
    const CQNLPt* p = m_Points.data();
    const CQNLMeshTri& first = m_Triangles.front();
    // Squared lengths are compared and one root is taken at the end; the longest edge is the same
    // either way.
    float maximum = m_pMath->SquaredDistance(&p[first.v[0]].x, &p[first.v[1]].x);
    for (const CQNLMeshTri& t : m_Triangles)
        for (int k = 0; k < 3; ++k)
            maximum = std::max(maximum, m_pMath->SquaredDistance(&p[t.v[k]].x, &p[t.v[(k + 1) % 3]].x));
    m_fMaxEdgeLength = std::sqrt(maximum);
}

// ---- Centre, box and transforms ---------------------------------------------------------------

int CObjTriMesh::CalcCenter()
{
    CalcCenterOfPoints(m_Points);
    return 0;
}

void CObjTriMesh::CalcBoundingBox()
{
    if (m_Points.empty()) {
        SetBoundingBox(0, 0, 0, 0, 0, 0);
        return;
    }
    // The box one pass from the first point gives, on any thread count: the first chunk starts
    // at the first point, the others empty (infinite), and the chunks' boxes are taken in order
    // with the same std::min/max (a NaN coordinate counts only as the very first value).
    const size_t n = m_Points.size();
    const int threads = ThreadCount(n / 4);
    std::vector<std::array<float, 6>> boxes(static_cast<size_t>(threads));
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    // The loop runs over chunks, not thread numbers, so every chunk is still handled if OpenMP
    // grants fewer threads than requested.
    for (int c = 0; c < threads; ++c) {
        // Neighbouring chunks share the same rounded bound, so no point is skipped or read twice.
        // For 10 points in 4 chunks the bounds are 0, 2, 5, 7 and 10.
        const size_t begin = n * static_cast<size_t>(c) / static_cast<size_t>(threads);
        const size_t end = n * static_cast<size_t>(c + 1) / static_cast<size_t>(threads);
        const CQNLPt& f = m_Points[0];
        constexpr float kInf = std::numeric_limits<float>::infinity();
        std::array<float, 6> b = {kInf, -kInf, kInf, -kInf, kInf, -kInf};
        if (c == 0)
            b = {f.x, f.x, f.y, f.y, f.z, f.z};
        for (size_t i = begin; i < end; ++i) {
            const CQNLPt& p = m_Points[i];
            b[0] = std::min(b[0], p.x), b[1] = std::max(b[1], p.x);
            b[2] = std::min(b[2], p.y), b[3] = std::max(b[3], p.y);
            b[4] = std::min(b[4], p.z), b[5] = std::max(b[5], p.z);
        }
        boxes[static_cast<size_t>(c)] = b;
    }
    // The loop below meets the first box again, which changes nothing, and a chunk without points
    // leaves the result as it is because its bounds are infinite.
    std::array<float, 6> b = boxes[0];
    for (const std::array<float, 6>& q : boxes) {
        b[0] = std::min(b[0], q[0]), b[1] = std::max(b[1], q[1]);
        b[2] = std::min(b[2], q[2]), b[3] = std::max(b[3], q[3]);
        b[4] = std::min(b[4], q[4]), b[5] = std::max(b[5], q[5]);
    }
    SetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
}

namespace {

// n = R n (or R^T n), in double, stored as float.
inline void Rotate(const CQNLQTrafo& q, bool transpose, float& x, float& y, float& z)
{
    const double v[3] = {x, y, z};
    double r[3];
    // Swapping the indices of R applies the transpose, which for a rotation is its inverse.
    // Results collect in r, so x, y and z are written only once all three are known.
    for (int i = 0; i < 3; ++i)
        r[i] = transpose ? q.R(0, i) * v[0] + q.R(1, i) * v[1] + q.R(2, i) * v[2]
                         : q.R(i, 0) * v[0] + q.R(i, 1) * v[1] + q.R(i, 2) * v[2];
    x = static_cast<float>(r[0]), y = static_cast<float>(r[1]), z = static_cast<float>(r[2]);
}

// Every point, triangle and crease normal n becomes R n (transpose: R^T n).
void RotateNormals(CObjTriMesh& mesh, const CQNLQTrafo& trafo, bool transpose)
{
    const long long n = mesh.GetNumPoints(), m = mesh.GetNumTriangles();
    CQNLPt* p = mesh.m_Points.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(n))
    for (long long i = 0; i < n; ++i)
        Rotate(trafo, transpose, p[i].nx, p[i].ny, p[i].nz);
    CQNLMeshTri* t = mesh.m_Triangles.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(m))
    for (long long i = 0; i < m; ++i)
        Rotate(trafo, transpose, t[i].nx, t[i].ny, t[i].nz);
    std::vector<float>& crease = mesh.m_CreaseNormals;
    // Writing i + 2 < size keeps the unsigned arithmetic from wrapping on an empty vector and
    // skips an incomplete last triple.
    for (size_t i = 0; i + 2 < crease.size(); i += 3)
        Rotate(trafo, transpose, crease[i], crease[i + 1], crease[i + 2]);
}

} // namespace

void CObjTriMesh::Transform(const CQNLQTrafo& trafo)
{
    const long long n = GetNumPoints();
    CQNLPt* p = m_Points.data();
#pragma omp parallel for schedule(static) num_threads(ThreadCount(n))
    for (long long i = 0; i < n; ++i) {
        // All three old coordinates are saved first because each row needs them. With a quarter
        // turn about z and tx = 5, (1, 0, 0) becomes (5, 1, 0); reading the already updated x
        // would give y = 5.
        const double x = p[i].x, y = p[i].y, z = p[i].z;
        p[i].x = static_cast<float>(trafo.R(0, 0) * x + trafo.R(0, 1) * y + trafo.R(0, 2) * z + trafo.tx);
        p[i].y = static_cast<float>(trafo.R(1, 0) * x + trafo.R(1, 1) * y + trafo.R(1, 2) * z + trafo.ty);
        p[i].z = static_cast<float>(trafo.R(2, 0) * x + trafo.R(2, 1) * y + trafo.R(2, 2) * z + trafo.tz);
    }
    // Normals are directions, so they take the rotation without the translation.
    RotateNormals(*this, trafo, false);
    m_bDisplayListStale = true;
}

void CObjTriMesh::TransformInverse(const CQNLQTrafo& trafo)
{
    const long long n = GetNumPoints();
    CQNLPt* p = m_Points.data();
    const float t0 = static_cast<float>(trafo.tx), t1 = static_cast<float>(trafo.ty), t2 = static_cast<float>(trafo.tz);
#pragma omp parallel for schedule(static) num_threads(ThreadCount(n))
    for (long long i = 0; i < n; ++i) {
        // The translation must come off before the rotation is undone: with the same quarter turn
        // and tx = 5, (5, 1, 0) becomes (0, 1, 0) and then (1, 0, 0). The subtraction is in float
        // while Transform adds in double, so a round trip can differ by rounding.
        p[i].x -= t0, p[i].y -= t1, p[i].z -= t2;
        Rotate(trafo, true, p[i].x, p[i].y, p[i].z);
    }
    RotateNormals(*this, trafo, true);
    m_bDisplayListStale = true;
}

// ---- Duplication -------------------------------------------------------------------------------

int CObjTriMesh::Duplicate()
{
    // Tested before the allocation, so a mesh without a document returns -1 and leaks nothing.
    if (!m_pDoc)
        return -1;
    // Default construction plus assignment is deliberate: the copy constructor would also clone
    // this mesh's id.
    CObjTriMesh* copy = new CObjTriMesh;
    *copy = *this;
    QnlDocCalls(m_pDoc)->AddObject(this, copy, 1);
    copy->SetGroupName("Copied");
    // Assignment leaves the display mode alone, so without this call the copy would keep the
    // constructor's Gouraud mode.
    copy->SetDisplayMode(GetDisplayMode());
    return 0;
}
