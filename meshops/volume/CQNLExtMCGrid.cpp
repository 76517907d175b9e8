// Storage of the sparse voxel volume: the hash lookup, the sorted chain, copies and the rebuild
// of a volume from the voxels behind selected vertices of a meshing result.

#include "meshops/volume/CQNLExtMCGrid.h"

#include <algorithm>
#include <cstdlib>

// Stores a sparse volume as a flat voxel array with hash chains threaded through it by index.
// Lookups hash the index triple to a bucket and follow bucketNext; new voxels go to the end of the
// array and of their chain. m_CrossingMap runs parallel to the voxels with three entries each, one
// per axis, holding an index into m_Crossings or -1, so code that adds voxels has to extend it as
// well. ExtractVertexVoxels uses all of this to fill a volume from part of another.
int RoundToInt(float x)
{
    int n = static_cast<int>(x); // toward zero
    // The remainder has the sign of x, so halves round away from zero: 2.5 gives 3, -2.5 gives -3,
    // -2.4 gives -2. x must fit an int.
    const float dropped = x - static_cast<float>(n);
    if (x > 0 && dropped >= 0.5f)
        ++n;
    else if (x <= 0 && dropped <= -0.5f)
        --n;
    return n;
}

namespace {

// Lexicographic comparison of two index triples.
bool Before(const int* a, const int* b)
{
    if (a[0] != b[0])
        return a[0] < b[0];
    if (a[1] != b[1])
        return a[1] < b[1];
    return a[2] < b[2];
}

} // namespace

CQNLExtMCGrid::CQNLExtMCGrid()
{
    m_BucketHeads.assign(m_nBuckets, -1);
    // Room reserved up front keeps voxel pointers valid while the array grows within it; a copied
    // volume does not get this reserve.
    m_Voxels.reserve(2000000);
    m_fMargin = 0.01f * m_fResolution;
    ResetUnitCube();
}

CQNLExtMCGrid::CQNLExtMCGrid(const CQNLExtMCGrid& other) : CQNLBase()
{
    *this = other;
}

CQNLExtMCGrid& CQNLExtMCGrid::operator=(const CQNLExtMCGrid& other)
{
    if (this == &other)
        return *this;
    m_fResolution = other.m_fResolution;
    m_fMargin = other.m_fMargin;
    std::copy(other.m_MinIdx, other.m_MinIdx + 3, m_MinIdx);
    std::copy(other.m_Extent, other.m_Extent + 3, m_Extent);
    m_Voxels = other.m_Voxels;
    m_BucketHeads = other.m_BucketHeads;
    m_nBuckets = other.m_nBuckets;
    m_nBucketsPerAxis = other.m_nBucketsPerAxis;
    m_Crossings = other.m_Crossings;
    m_VertexVoxels = other.m_VertexVoxels;
    std::copy(other.m_FirstVoxel, other.m_FirstVoxel + 3, m_FirstVoxel);
    m_CrossingMap = other.m_CrossingMap;
    // The cube is the same for every volume, so it is rebuilt rather than copied. The copy
    // constructor relies on this call to get one.
    ResetUnitCube();
    return *this;
}

// Empties the volume and sets a new index box, given as minimum and number of positions per axis.
// The unit cube stays.
void CQNLExtMCGrid::Init(float resolution, int minI, int minJ, int minK, int extI, int extJ, int extK)
{
    m_fResolution = resolution;
    m_MinIdx[0] = minI, m_MinIdx[1] = minJ, m_MinIdx[2] = minK;
    m_Extent[0] = extI, m_Extent[1] = extJ, m_Extent[2] = extK;
    m_Voxels.clear();
    m_BucketHeads.assign(m_nBuckets, -1);
    m_fMargin = 0.01f * resolution;
    m_Crossings.Clear();
    m_VertexVoxels.clear();
    m_CrossingMap.clear();
}

void CQNLExtMCGrid::ResetUnitCube()
{
    m_UnitCube.Clear();
    static const float corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Wound so that the normals point out of the cube: 0, 2, 1 on the face z = 0 gives (0, 0, -1).
    static const int triangles[12][3] = {{0, 2, 1}, {3, 2, 0}, {0, 1, 5}, {5, 4, 0}, {1, 2, 6}, {6, 5, 1},
                                         {2, 7, 6}, {7, 2, 3}, {0, 7, 3}, {4, 7, 0}, {4, 5, 6}, {6, 7, 4}};
    for (const auto& c : corners) {
        CQNLPt p;
        p.x = c[0], p.y = c[1], p.z = c[2];
        m_UnitCube.AddPoint(p);
    }
    for (const auto& t : triangles) {
        CQNLMeshTri tri;
        tri.v[0] = t[0], tri.v[1] = t[1], tri.v[2] = t[2];
        m_UnitCube.AddTriangle(tri);
    }
    m_UnitCube.CalcTriangleNormals();
    m_UnitCube.CalcBoundingBox();
    m_UnitCube.UpdateMeshGrid(0.1f);
}

// The mask works as a modulo only if m_nBucketsPerAxis is a power of two. Different voxels may
// share a bucket: with 64 per axis, i = 3, -3 and 67 all map to 3. Lookups therefore compare the
// full triple.
int CQNLExtMCGrid::BucketOf(int i, int j, int k) const
{
    const int m = m_nBucketsPerAxis - 1;
    return ((std::abs(i) & m) * m_nBucketsPerAxis + (std::abs(j) & m)) * m_nBucketsPerAxis + (std::abs(k) & m);
}

int CQNLExtMCGrid::FindVoxelIndex(int i, int j, int k) const
{
    for (int v = m_BucketHeads[BucketOf(i, j, k)]; v >= 0; v = m_Voxels[v].bucketNext) {
        const CQNLVoxel& x = m_Voxels[v];
        if (x.i == i && x.j == j && x.k == k)
            return v;
    }
    return -1;
}

// The pointer holds only until the voxel array is reallocated or reordered.
CQNLVoxel* CQNLExtMCGrid::FindVoxel(int i, int j, int k)
{
    const int v = FindVoxelIndex(i, j, k);
    return v < 0 ? nullptr : &m_Voxels[v];
}

const CQNLVoxel* CQNLExtMCGrid::FindVoxel(int i, int j, int k) const
{
    const int v = FindVoxelIndex(i, j, k);
    return v < 0 ? nullptr : &m_Voxels[v];
}

// A new voxel starts with zero distances and no entries in m_CrossingMap; the caller supplies both
// when created is true. Adding one may move the array and invalidate earlier voxel pointers. The
// index box is not extended.
CQNLVoxel* CQNLExtMCGrid::FindOrAddVoxel(int i, int j, int k, bool& created)
{
    const int bucket = BucketOf(i, j, k);
    int last = -1;
    for (int v = m_BucketHeads[bucket]; v >= 0; v = m_Voxels[v].bucketNext) {
        CQNLVoxel& x = m_Voxels[v];
        if (x.i == i && x.j == j && x.k == k) {
            created = false;
            return &x;
        }
        last = v;
    }
    created = true;
    const int index = static_cast<int>(m_Voxels.size());
    m_Voxels.push_back(CQNLVoxel{i, j, k, -1, 0, 0.0f, 0.0f, 0.0f, -1});
    if (last < 0)
        m_BucketHeads[bucket] = index;
    else
        m_Voxels[last].bucketNext = index;
    return &m_Voxels[index];
}

// Steps back from the position, itself excluded, with k running fastest, until a voxel is found or
// the box is exhausted (null). In a box of 0 to 9 per axis, (12, 3, 4) starts at (9, 9, 10) and
// tests (9, 9, 9) first. Empty positions cost a lookup each.
CQNLVoxel* CQNLExtMCGrid::FindPreviousVoxel(int i, int j, int k)
{
    const int maxI = m_MinIdx[0] + m_Extent[0] - 1;
    const int maxJ = m_MinIdx[1] + m_Extent[1] - 1;
    const int maxK = m_MinIdx[2] + m_Extent[2] - 1;
    // A position past the box on an axis starts the search behind everything of the box that
    // lies before it (clamping each axis alone would skip the voxels of later rows).
    if (i > maxI)
        i = maxI, j = maxJ, k = maxK + 1;
    else if (j > maxJ)
        j = maxJ, k = maxK + 1;
    else if (k > maxK)
        k = maxK + 1;
    for (;;) {
        --k;
        if (k < m_MinIdx[2]) {
            k = maxK;
            --j;
            if (j < m_MinIdx[1]) {
                j = maxJ;
                --i;
                if (i < m_MinIdx[0])
                    return nullptr;
            }
        }
        if (CQNLVoxel* v = FindVoxel(i, j, k))
            return v;
    }
}

void CQNLExtMCGrid::ExtendBounds(int i, int j, int k)
{
    const int p[3] = {i, j, k};
    for (int a = 0; a < 3; ++a) {
        if (p[a] < m_MinIdx[a]) {
            // The extent grows before the minimum moves, which keeps the upper end: minimum 5 and
            // extent 10 with p = 3 become 3 and 12, still ending at 14.
            m_Extent[a] += m_MinIdx[a] - p[a];
            m_MinIdx[a] = p[a];
        } else if (p[a] > m_MinIdx[a] + m_Extent[a] - 1) {
            m_Extent[a] = p[a] - m_MinIdx[a] + 1;
        }
    }
    if (Before(p, m_FirstVoxel))
        std::copy(p, p + 3, m_FirstVoxel);
}

// Each listed point's state is a vertex index in resultMesh, and that vertex's state holds the
// axis bits of its voxel edges. The source must be another volume, as Init empties this one, and
// must still hold the m_VertexVoxels that belong to resultMesh.
void CQNLExtMCGrid::ExtractVertexVoxels(CQNLExtMCGrid* source, CObjTriMesh* resultMesh, CObjTriMesh* vertexList)
{
    const CQNLExtMCGrid& S = *source;
    Init(S.m_fResolution, S.m_MinIdx[0], S.m_MinIdx[1], S.m_MinIdx[2], S.m_Extent[0], S.m_Extent[1], S.m_Extent[2]);
    const float res = m_fResolution;
    static const int axisBits[3] = {0x1, 0x8, 0x100};
    for (const CQNLPt& listed : vertexList->m_Points) {
        const int m = listed.state;
        if (m < 0 || 3 * m + 2 >= static_cast<int>(S.m_VertexVoxels.size()) || m >= resultMesh->GetNumPoints())
            continue;
        const int c[3] = {S.m_VertexVoxels[3 * m], S.m_VertexVoxels[3 * m + 1], S.m_VertexVoxels[3 * m + 2]};
        const int mask = resultMesh->m_Points[m].state;
        if (!(mask & (axisBits[0] | axisBits[1] | axisBits[2])))
            continue;
        const int cIndex = S.FindVoxelIndex(c[0], c[1], c[2]);
        if (cIndex < 0)
            continue;
        bool created = false;
        // Kept as an index because adding the neighbour below may reallocate the voxels.
        const int wIndex = static_cast<int>(FindOrAddVoxel(c[0], c[1], c[2], created) - m_Voxels.data());
        if (created) {
            m_CrossingMap.insert(m_CrossingMap.end(), 3, -1);
            CQNLVoxel& W = m_Voxels[wIndex];
            W.dx = W.dy = W.dz = res;
        }
        for (int axis = 0; axis < 3; ++axis) {
            if (!(mask & axisBits[axis]))
                continue;
            // Copy the distance of this axis and give the other two its sign. Every axis of the
            // vertex keeps its own copied distance (an earlier axis is not reset to the
            // resolution by a later one).
            const float* from = &S.m_Voxels[cIndex].dx;
            CQNLVoxel& W = m_Voxels[wIndex];
            float* to = &W.dx;
            to[axis] = from[axis];
            // With a copied distance of -0.04, a neighbouring 0.15 becomes -0.15, so the voxel has
            // one sign on all axes.
            for (int o = 0; o < 3; ++o)
                if (o != axis && ((to[o] > 0) != (to[axis] > 0)))
                    to[o] = -to[o];
            // The voxel one step along the axis is the other end of the edge, so its distance is
            // needed too.
            int n[3] = {c[0], c[1], c[2]};
            ++n[axis];
            const int nIndex = S.FindVoxelIndex(n[0], n[1], n[2]);
            if (nIndex >= 0) {
                bool oCreated = false;
                CQNLVoxel* O = FindOrAddVoxel(n[0], n[1], n[2], oCreated);
                float* od = &O->dx;
                od[axis] = (&S.m_Voxels[nIndex].dx)[axis];
                if (oCreated) {
                    for (int o = 0; o < 3; ++o)
                        if (o != axis)
                            od[o] = res;
                    m_CrossingMap.insert(m_CrossingMap.end(), 3, -1);
                }
                for (int o = 0; o < 3; ++o)
                    if (o != axis && ((od[o] > 0) != (od[axis] > 0)))
                        od[o] = -od[o];
            }
            const int e = S.m_CrossingMap[cIndex * 3 + axis];
            if (e >= 0) {
                CQNLPt copy = S.m_Crossings.m_Points[e];
                // The copied crossing has to name its edge by this volume's voxel index: voxel 5
                // on axis 2 gives 17.
                copy.state = wIndex * 3 + axis;
                m_Crossings.AddPoint(copy);
                m_CrossingMap[wIndex * 3 + axis] = m_Crossings.GetNumPoints() - 1;
            }
        }
    }
    // The chain in lexicographic order, as a scan over the index box would link it (all voxels
    // lie in the source's box); sorting costs less than visiting every box position.
    SortVoxels();
}
