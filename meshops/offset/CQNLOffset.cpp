// The offset surface: node values, seed search, surface following and cube triangulation.
#include "meshops/offset/CQNLOffset.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/CQNLRandom.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshing/mc/CMCGrid.h"
#include "meshing/mc/CMarchingCubes33.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// Length of the space diagonal of a unit cube; times the cell size it is the largest distance
// between two corners of one cube.
constexpr float kSqrt3 = 1.7320508f;
constexpr int kSamplesPerTriangle = 105; // 15 records of 7 floats
constexpr int kReportEvery = 137;
constexpr int kRandomRows = 30;

// Corner offsets of a cube and its faces (corners, neighbour direction) in examination order.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Row 0 reads: corners 0, 3, 4 and 7 have i offset 0, and the cube across that face lies at i - 1.
// The corners are not listed in order around the face, which is enough for a test that treats the
// four values as a set.
constexpr int kFaces[6][7] = {{0, 3, 4, 7, -1, 0, 0}, {1, 2, 5, 6, 1, 0, 0}, {0, 1, 4, 5, 0, -1, 0},
                              {2, 3, 6, 7, 0, 1, 0},  {0, 1, 2, 3, 0, 0, -1}, {4, 5, 6, 7, 0, 0, 1}};

// The 27 cubes of a 3 x 3 x 3 block as offsets from its centre, nearest first.
constexpr int kNearFirst[27][3] = {
    {0, 0, 0},   {-1, 0, 0},  {1, 0, 0},   {0, -1, 0},  {0, 1, 0},   {0, 0, -1}, {0, 0, 1},
    {-1, -1, 0}, {1, -1, 0},  {-1, 1, 0},  {1, 1, 0},   {-1, 0, -1}, {1, 0, -1}, {-1, 0, 1},
    {1, 0, 1},   {0, -1, -1}, {0, 1, -1},  {0, -1, 1},  {0, 1, 1},   {-1, -1, -1}, {1, -1, -1},
    {-1, 1, -1}, {1, 1, -1},  {-1, -1, 1}, {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};

} // namespace

// Takes over the settings but not the grid: each object deletes its own, and a shared one would be
// deleted twice. The offsets and the cube counter are shared by pointer.
CQNLOffset::CQNLOffset(const CQNLOffset& other)
    : CQNLBase(), m_pOffsets(other.m_pOffsets), m_fMaxAbsOffset(other.m_fMaxAbsOffset),
      m_fResolution(other.m_fResolution), m_nEstimatedTriangles(other.m_nEstimatedTriangles),
      m_fProgressShare(other.m_fProgressShare), m_nEstimatedCubes(other.m_nEstimatedCubes),
      m_pCubeCounter(other.m_pCubeCounter), m_bSampleMode(other.m_bSampleMode)
{
}

CQNLOffset::~CQNLOffset()
{
    ReleaseGrid();
}

void CQNLOffset::ReleaseGrid()
{
    delete m_pGrid;
    m_pGrid = nullptr;
}

int CQNLOffset::CheckInput(CObjTriMesh* source, float resolution, const std::vector<float>* offsets)
{
    // Written as !(resolution > 0) so that NaN is refused together with zero and negative values.
    if (!source || !offsets || source->GetNumTriangles() == 0 || !(resolution > 0.0f) || !std::isfinite(resolution))
        return -1;
    // Two layouts are accepted: one offset per vertex, or 105 floats per triangle. A mesh of 100
    // points and 196 triangles may come with 100 or 20580 values. The same size later decides
    // which mode is used.
    const size_t n = offsets->size();
    if (n != source->m_Points.size() && n != static_cast<size_t>(kSamplesPerTriangle) * source->m_Triangles.size())
        return -1;
    bool any = false;
    for (float o : *offsets) {
        if (!std::isfinite(o))
            return -1;
        any = any || o != 0.0f;
    }
    // Nothing to offset.
    if (!any)
        return -1;
    for (const CQNLPt& p : source->m_Points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return -1;
    return 0;
}

float CQNLOffset::MaxAbsOffset(CObjTriMesh* source, const std::vector<float>* offsets)
{
    float best = 0.0f;
    if (offsets->size() == source->m_Points.size()) {
        for (float o : *offsets)
            best = std::max(best, std::fabs(o));
    } else {
        // The offset is the seventh float of a record, so the indices visited are 6, 13, 20 and so
        // on; the other six are coordinates.
        for (size_t r = 6; r < offsets->size(); r += 7)
            best = std::max(best, std::fabs((*offsets)[r]));
    }
    return best;
}

bool CQNLOffset::VertexOffset(int vertex, float& offset) const
{
    if (!m_bSampleMode) {
        offset = (*m_pOffsets)[vertex];
        return true;
    }
    const int* around;
    // In sample mode a vertex that belongs to no triangle has no record to read an offset from.
    if (m_pSource->GetEdges()->GetVertexTriangleIndices(vertex, around) == 0)
        return false;
    const int t = around[0];
    const int* v = m_pSource->m_Triangles[t].v;
    // Any triangle around the vertex will do, and the first is taken. Its corners 0, 1 and 2
    // correspond to records 0, 5 and 14: corner 1 of triangle 2 reads index 105 * 2 + 7 * 5 + 6 =
    // 251.
    const int record = v[0] == vertex ? 0 : (v[1] == vertex ? 5 : 14);
    offset = (*m_pOffsets)[kSamplesPerTriangle * static_cast<size_t>(t) + 7 * record + 6];
    return true;
}

// ---- Values --------------------------------------------------------------------------------

bool CQNLOffset::ValueAt(const float* p, float& value) const
{
    const bool found = m_bSampleMode ? ValueFromSamples(p, value) : ValueFromVertexOffsets(p, value);
    if (!found)
        return false;
    // Keeps node values away from zero, so that each has a clear sign and the surface does not
    // pass exactly through a node, where it would yield collapsed triangles. With a cell size of
    // 0.2 the limit is 0.001: -0.0004 becomes -0.001, and 0 becomes +0.001.
    const float e = 0.005f * m_pGrid->m_fCellSize;
    if (value < 0.0f && value > -e)
        value = -e;
    else if (value >= 0.0f && value <= e)
        value = e;
    return true;
}

const CQNLMeshTri* CQNLOffset::NearestOnSource(const float* p, float& s, float& t, float& d) const
{
    // Nodes further from the source than this get no value, which keeps the grid sparse around the
    // surface. A cell size of 1 and a largest offset of 2 give a radius of 1.73 + 4 = 5.73.
    const float radius = kSqrt3 * m_pGrid->m_fCellSize + 2.0f * m_fMaxAbsOffset;
    int code;
    return m_pSource->GetMeshGrid()->FindClosestTriangle(p, radius, s, t, d, code, 1);
}

bool CQNLOffset::ValueFromVertexOffsets(const float* p, float& value) const
{
    float s, t, d;
    const CQNLMeshTri* tri = NearestOnSource(p, s, t, d);
    if (!tri)
        return false;
    const std::vector<float>& o = *m_pOffsets;
    const float o0 = o[tri->v[0]], o1 = o[tri->v[1]], o2 = o[tri->v[2]];
    // The offset is interpolated over the triangle and the value is zero where the signed distance
    // equals it. With offsets 1, 2, 3 at the corners, s = 0.5 and t = 0.25, the offset is 1 + 0.5
    // + 0.5 = 2, so a distance of 2.5 gives 0.5.
    value = d - (o0 + s * (o1 - o0) + t * (o2 - o0));
    return true;
}

bool CQNLOffset::ValueFromSamples(const float* p, float& value) const
{
    float s, t, d;
    const CQNLMeshTri* tri = NearestOnSource(p, s, t, d);
    if (!tri)
        return false;
    // The pointer difference is the triangle's index, which selects its block of 15 records.
    const float* records = m_pOffsets->data() + kSamplesPerTriangle * (tri - m_pSource->m_Triangles.data());
    int best = 0;
    float bestDistance = 0.0f;
    for (int r = 0; r < 15; ++r) {
        const float* rec = records + 7 * r;
        float lineT, foot[3];
        // The record is chosen by the distance to the line through its two points, not by the
        // distance to its first point.
        const float distance = m_pMath->ProjectPointOnLine(p, rec, rec + 3, &lineT, foot);
        if (r == 0 || distance < bestDistance) {
            best = r;
            bestDistance = distance;
        }
    }
    const float* rec = records + 7 * best;
    const float dx = p[0] - rec[0], dy = p[1] - rec[1], dz = p[2] - rec[2];
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The length is measured from the record's first point, while the sign comes from the side of
    // the source the node lies on. A length of 3 on the negative side with an offset of -2 gives
    // -3 + 2 = -1.
    value = (d > 0.0f ? len : -len) - rec[6];
    return true;
}

// ---- Cells and cubes -----------------------------------------------------------------------

void CQNLOffset::SetWholeGridLayer(float wholeOriginX, int firstLayer)
{
    m_bSlab = true;
    m_fWholeOriginX = wholeOriginX;
    m_nFirstLayer = firstLayer;
}

// In slab mode x is computed from the whole grid's origin and layer number, because the slab's own
// origin could round differently and neighbouring slabs would then disagree on a shared layer.
// Whole origin 10, first layer 40, i = 2 and cell size 0.5 give 10 + 42 * 0.5 = 31.
void CQNLOffset::NodePoint(int i, int j, int k, float* p) const
{
    m_pGrid->CellToPoint(i, j, k, p);
    // The same expression as CMCGrid::CellToPoint on the whole grid.
    if (m_bSlab)
        p[0] = m_fWholeOriginX + static_cast<float>(m_nFirstLayer + i) * m_pGrid->m_fCellSize;
}

void CQNLOffset::CellIndices(int cell, int& i, int& j, int& k) const
{
    const CMCGridCell& c = m_pGrid->m_Cells[cell];
    i = c.i;
    j = c.j;
    k = c.k;
}

// One record serves two purposes: its value belongs to the node (i, j, k), its mark to the cube
// that has this node as its lowest corner. Mark 0 means not queued, 1 queued, and 2 followed with
// all eight corners present.
int CQNLOffset::GetOrCreateCell(int i, int j, int k)
{
    const int existing = m_pGrid->FindCellIndex(i, j, k);
    if (existing >= 0)
        return existing;
    if (i < 0 || j < 0 || k < 0 || i >= m_pGrid->m_nDim[0] || j >= m_pGrid->m_nDim[1] || k >= m_pGrid->m_nDim[2])
        return -1;
    float p[3], value;
    NodePoint(i, j, k, p);
    // A value sampled beforehand is preferred; otherwise it is computed here. A node without a
    // value gets no record, so it is evaluated again whenever it is asked for.
    if (!(m_pSampled && m_pSampled->Find(NodeKey(i, j, k), value)) && !ValueAt(p, value))
        return -1;
    const int cell = m_pGrid->AddCellIndex(i, j, k);
    m_pGrid->m_Cells[cell].value = value;
    return cell;
}

int CQNLOffset::GetCornerValues(int i, int j, int k, float* values, int* present)
{
    int n = 0;
    for (int c = 0; c < 8; ++c) {
        const int cell = GetOrCreateCell(i + kCorner[c][0], j + kCorner[c][1], k + kCorner[c][2]);
        present[c] = cell >= 0;
        // The 0 stored for a missing corner is only a filler and must not be read without checking
        // present.
        values[c] = cell >= 0 ? m_pGrid->m_Cells[cell].value : 0.0f;
        n += present[c];
    }
    return n;
}

// Looks up existing records only and samples nothing. When -1 is returned, the values before the
// missing corner have already been written.
int CQNLOffset::GetCubeValues(int i, int j, int k, float* values)
{
    for (int c = 0; c < 8; ++c) {
        const int cell = m_pGrid->FindCellIndex(i + kCorner[c][0], j + kCorner[c][1], k + kCorner[c][2]);
        if (cell < 0)
            return -1;
        values[c] = m_pGrid->m_Cells[cell].value;
    }
    return 0;
}

// Tracks the negative value and the non-negative value closest to zero. For -0.3, -0.1, 0.2 and
// 0.6 these are -0.1 and 0.2, a change of 0.3. With cell size 1 and a largest offset of 2 the
// limit is 3.73, so a face whose closest values are -3 and 3 is refused. A missing corner rules
// the face out.
bool CQNLOffset::FaceHasCrossing(const float* values, const int* present) const
{
    bool anyNegative = false, anyOther = false;
    float neg = 0.0f, pos = 0.0f;
    for (int c = 0; c < 4; ++c) {
        if (!present[c])
            return false;
        if (values[c] < 0.0f) {
            neg = anyNegative ? std::max(neg, values[c]) : values[c];
            anyNegative = true;
        } else {
            pos = anyOther ? std::min(pos, values[c]) : values[c];
            anyOther = true;
        }
    }
    if (!anyNegative || !anyOther)
        return false;
    // A sign change wider than this is a jump of the distance's sign, not a surface.
    return pos - neg <= kSqrt3 * m_pGrid->m_fCellSize + m_fMaxAbsOffset;
}

bool CQNLOffset::CubeHasCrossing(int i, int j, int k)
{
    float values[8];
    int present[8];
    // Samples corners that have no record yet, so even this test can add records to the grid.
    GetCornerValues(i, j, k, values, present);
    for (const auto& face : kFaces) {
        const float v[4] = {values[face[0]], values[face[1]], values[face[2]], values[face[3]]};
        const int p[4] = {present[face[0]], present[face[1]], present[face[2]], present[face[3]]};
        if (FaceHasCrossing(v, p))
            return true;
    }
    return false;
}

int CQNLOffset::TryAddSeed(int i, int j, int k)
{
    const int cell = GetOrCreateCell(i, j, k);
    if (cell < 0)
        return -1;
    if (m_pGrid->m_Cells[cell].mark != 0 || !CubeHasCrossing(i, j, k))
        return -1;
    // Marks the cube as queued but leaves the pushing to the caller; a cube that is marked and
    // never pushed would not be followed.
    m_pGrid->m_Cells[cell].mark = 1;
    return cell;
}

// ---- Seeds ---------------------------------------------------------------------------------

int CQNLOffset::FindSeed(std::vector<int>& stack)
{
    const int timer = m_pMonitor->StartTimer();
    const int nx = m_pGrid->m_nDim[0], ny = m_pGrid->m_nDim[1], nz = m_pGrid->m_nDim[2];
    int tried = 0;
    // Walks the cubes of one row and stops at the first that the surface crosses. The two fixed
    // indices are (j, k) for axis 0, (i, k) for axis 1 and (i, j) for axis 2. There is one cube
    // fewer than nodes along the axis.
    auto tryRow = [&](int row, int axis, int a, int b) {
        const int n = m_pGrid->m_nDim[axis] - 1;
        for (int x = 0; x < n; ++x) {
            const int i = axis == 0 ? x : a, j = axis == 1 ? x : (axis == 0 ? a : b), k = axis == 2 ? x : b;
            ++tried;
            const int cell = GetOrCreateCell(i, j, k);
            if (cell < 0 || m_pGrid->m_Cells[cell].mark != 0 || !CubeHasCrossing(i, j, k))
                continue;
            m_pGrid->m_Cells[cell].mark = 1;
            stack.push_back(cell);
            m_pMonitor->LogElapsed(timer, StrFormat("Seeds with %d rows, %d cubes", row, tried));
            return true;
        }
        return false;
    };
    // The three rows through the middle of the grid come first, one along each axis.
    if (tryRow(1, 0, (ny - 1) / 2, (nz - 1) / 2) || tryRow(2, 1, (nx - 1) / 2, (nz - 1) / 2) ||
        tryRow(3, 2, (nx - 1) / 2, (ny - 1) / 2))
        return 0;
    // The random rows draw from the process-wide generator: all draws happen at once under a
    // lock, so parallel parts get the same rows as a single run.
    std::vector<int> rows;
    // Without at least one cube in both directions there is no row to draw, and the division by nz
    // - 1 further down is not reached.
    if (ny > 1 && nz > 1) {
#pragma omp critical(qnl_offset_random)
        {
            CQNLRandom random((ny - 1) * (nz - 1) - 1, 0);
            for (int r = 0; r < kRandomRows; ++r)
                rows.push_back(random.NextUnused());
        }
    }
    for (size_t r = 0; r < rows.size(); ++r)
        if (tryRow(4 + static_cast<int>(r), 0, rows[r] / (nz - 1), rows[r] % (nz - 1)))
            return 0;
    m_pMonitor->LogElapsed(timer, StrFormat("No seeds after %d rows, %d cubes", 3 + kRandomRows, tried));
    return -1;
}

int CQNLOffset::SeedUncoveredShells(std::vector<int>& seeds)
{
    const size_t before = seeds.size();
    const int n = m_pSource->GetNumPoints();
    const float inv = 1.0f / m_pGrid->m_fCellSize;
    const CQNLMeshEdges* edges = m_pSource->GetEdges();
    auto queued = [&](int i, int j, int k) {
        const int c = m_pGrid->FindCellIndex(i, j, k);
        return c >= 0 && m_pGrid->m_Cells[c].mark != 0;
    };
    // Whether a queued cube lies in the 3 x 3 x 3 block around cube c: the cube itself first
    // (where the offset point mostly lies), then its face, edge and corner neighbours.
    auto covered = [&](const int* c) {
        for (const auto& d : kNearFirst)
            if (queued(c[0] + d[0], c[1] + d[1], c[2] + d[2]))
                return true;
        return false;
    };
    // The cube of every vertex's offset point and whether it is open (the vertex has one and
    // no queued cube lies around it), on all threads: marks only grow, so a vertex covered now
    // stays covered, and only the open ones are looked at again in vertex order.
    std::vector<int> cubes(3 * static_cast<size_t>(n));
    // Bytes and not vector<bool>, whose packed bits would let threads overwrite each other's
    // neighbours.
    std::vector<uint8_t> open(n, 0);
#pragma omp parallel for schedule(static)
    for (int v = 0; v < n; ++v) {
        int* c = &cubes[3 * static_cast<size_t>(v)];
        const int* around;
        float offset, nrm[3];
        // The vertex stays closed, so its cube entry, still zero, is not used later.
        if (edges->GetVertexTriangleIndices(v, around) == 0 || !VertexOffset(v, offset))
            continue;
        const CQNLPt& p = m_pSource->m_Points[v];
        m_pSource->CalcVertexNormal(v, nrm);
        const float q[3] = {p.x + offset * nrm[0], p.y + offset * nrm[1], p.z + offset * nrm[2]};
        for (int a = 0; a < 3; ++a)
            c[a] = static_cast<int>(std::floor((q[a] - m_pGrid->m_vOrigin[a]) * inv));
        open[v] = !covered(c);
    }
    // The nodes the pass below may sample (the 4 x 4 x 4 around the cube of every open vertex
    // that have no record yet) are sampled beforehand on all threads; the pass takes their
    // values from there, each the very value it would have computed itself.
    SampledNodes sampled;
    SampleAround(cubes, open, sampled);
    m_pSampled = &sampled;
    // Runs on one thread in vertex order, so the seeds do not depend on the number of threads.
    // Coverage is tested again because seeds added for an earlier vertex may now cover this one.
    for (int v = 0; v < n; ++v) {
        const int* c = &cubes[3 * static_cast<size_t>(v)];
        if (!open[v] || covered(c))
            continue;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int cell = TryAddSeed(c[0] + dx, c[1] + dy, c[2] + dz);
                    if (cell >= 0)
                        seeds.push_back(cell);
                }
    }
    // The samples are local to this call, so the pointer has to be cleared before they go out of
    // scope.
    m_pSampled = nullptr;
    return static_cast<int>(seeds.size() - before);
}

int64_t CQNLOffset::NodeKey(int i, int j, int k) const
{
    // Unique for indices inside the grid and ascending by i, then j, then k. With 10 nodes in j
    // and 20 in k, (2, 3, 4) gives (2 * 10 + 3) * 20 + 4 = 464. The cast comes first so that the
    // products are formed in 64 bits.
    return (static_cast<int64_t>(i) * m_pGrid->m_nDim[1] + j) * m_pGrid->m_nDim[2] + k;
}

bool CQNLOffset::SampledNodes::Find(int64_t key, float& value) const
{
    // Needs the keys in ascending order, as SampleAround leaves them.
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at == keys.end() || *at != key)
        return false;
    const size_t i = static_cast<size_t>(at - keys.begin());
    // A node that was sampled without success counts as not found; GetOrCreateCell then evaluates
    // it again and gets the same failure.
    if (!found[i])
        return false;
    value = values[i];
    return true;
}

void CQNLOffset::SampleAround(const std::vector<int>& cubes, const std::vector<uint8_t>& open, SampledNodes& out) const
{
    const int n = static_cast<int>(open.size());
    const int threads = std::max(1, omp_get_max_threads());
    std::vector<std::vector<int64_t>> parts(static_cast<size_t>(threads));
#pragma omp parallel num_threads(threads)
    {
        // Each thread collects into its own list, and the grid is only read here, so no lock is
        // needed.
        std::vector<int64_t>& mine = parts[static_cast<size_t>(omp_get_thread_num())];
#pragma omp for schedule(static)
        for (int v = 0; v < n; ++v) {
            if (!open[v])
                continue;
            const int* c = &cubes[3 * static_cast<size_t>(v)];
            // The candidate cubes run from c - 1 to c + 1 and their upper corners reach one node
            // further, hence the end at c + 2.
            for (int i = c[0] - 1; i <= c[0] + 2; ++i)
                for (int j = c[1] - 1; j <= c[1] + 2; ++j)
                    for (int k = c[2] - 1; k <= c[2] + 2; ++k)
                        if (i >= 0 && j >= 0 && k >= 0 && i < m_pGrid->m_nDim[0] && j < m_pGrid->m_nDim[1] &&
                            k < m_pGrid->m_nDim[2] && m_pGrid->FindCellIndex(i, j, k) < 0)
                            mine.push_back(NodeKey(i, j, k));
        }
        // Neighbouring vertices ask for largely the same nodes, so duplicates are dropped here
        // before the merge.
        std::sort(mine.begin(), mine.end());
        mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
    }
    for (const std::vector<int64_t>& part : parts) {
        const size_t middle = out.keys.size();
        out.keys.insert(out.keys.end(), part.begin(), part.end());
        // Both halves are sorted, so merging them and removing equal keys keeps the list sorted
        // and unique. The result is the same however the vertices were split among the threads.
        std::inplace_merge(out.keys.begin(), out.keys.begin() + static_cast<std::ptrdiff_t>(middle), out.keys.end());
        out.keys.erase(std::unique(out.keys.begin(), out.keys.end()), out.keys.end());
    }
    const int64_t m = static_cast<int64_t>(out.keys.size());
    // Sized before the parallel loop, in which each pass writes only its own entries.
    out.values.assign(out.keys.size(), 0.0f);
    out.found.assign(out.keys.size(), 0);
    const int64_t layer = static_cast<int64_t>(m_pGrid->m_nDim[1]) * m_pGrid->m_nDim[2];
#pragma omp parallel for schedule(dynamic, 256) num_threads(threads)
    for (int64_t e = 0; e < m; ++e) {
        const int64_t key = out.keys[static_cast<size_t>(e)];
        // Undoes NodeKey: with 200 nodes per layer and 20 in k, key 464 gives i = 464 / 200 = 2, j
        // = 64 / 20 = 3 and k = 464 % 20 = 4.
        const int i = static_cast<int>(key / layer), j = static_cast<int>(key % layer / m_pGrid->m_nDim[2]),
                  k = static_cast<int>(key % m_pGrid->m_nDim[2]);
        float p[3];
        NodePoint(i, j, k, p);
        out.found[static_cast<size_t>(e)] = ValueAt(p, out.values[static_cast<size_t>(e)]) ? 1 : 0;
    }
}

// ---- Surface following and triangulation ----------------------------------------------------

void CQNLOffset::Progress(double perMille) const
{
    // Besides showing the bar, this is where a run is cancelled: the exception leaves through the
    // callers, and the grid stays until the next ReleaseGrid or the destructor.
    QnlUI().ShowProgress(static_cast<int>(std::min(perMille, 1000.0)));
    if (QnlUI().PumpEventsCheckCancel()) {
        // The watches around the offset (its command's) learn of the ESC too.
        QnlProgress().m_bEscSeen = true;
        throw CCancelException();
    }
}

int CQNLOffset::AddEdgeVertex(int i, int j, int k, const CQNLPt& point)
{
    const int candidate = m_pResult->GetNumPoints();
    // Offers the next free point number to the grid. If the edge has no vertex yet, that number
    // comes back and the point is added; otherwise the number of the existing vertex comes back
    // and the cubes around the edge share it. The point's state tells which edge of the cube it
    // lies on.
    const int index = m_pGrid->EdgeVertex(i, j, k, point.state, candidate);
    if (index == candidate)
        m_pResult->AddPoint(point);
    return index;
}

void CQNLOffset::AddCubeTriangles(int i, int j, int k, const std::vector<CQNLPt>& points,
                                  const std::vector<CQNLMeshTri>& triangles)
{
    m_IndexMap.resize(points.size());
    for (size_t l = 0; l < points.size(); ++l)
        m_IndexMap[l] = AddEdgeVertex(i, j, k, points[l]);
    // Taken by copy, because the corner numbers are rewritten from positions in the cube's own
    // list to positions in the result mesh.
    for (CQNLMeshTri tri : triangles) {
        for (int& v : tri.v)
            v = m_IndexMap[v];
        m_pResult->AddTriangle(tri);
    }
}

// Spreads from cube to cube through the faces the surface crosses, until the stack is empty. Cubes
// are marked when pushed, so each is handled once. Missing corners are sampled on the way, and the
// grid grows only along the surface.
int CQNLOffset::Follow(std::vector<int>& stack, bool triangulate)
{
    CMarchingCubes33 cubes;
    cubes.SetCellSize(m_fResolution);
    std::vector<CQNLPt> points;
    std::vector<CQNLMeshTri> triangles;
    const double share = m_fProgressShare;
    while (!stack.empty()) {
        const int cell = stack.back();
        stack.pop_back();
        int i, j, k;
        CellIndices(cell, i, j, k);
        float values[8];
        int present[8];
        const int n = GetCornerValues(i, j, k, values, present);
        for (const auto& face : kFaces) {
            const float v[4] = {values[face[0]], values[face[1]], values[face[2]], values[face[3]]};
            const int p[4] = {present[face[0]], present[face[1]], present[face[2]], present[face[3]]};
            // A crossing on the shared face means that the surface continues into the cube on its
            // other side.
            if (!FaceHasCrossing(v, p))
                continue;
            const int next = GetOrCreateCell(i + face[4], j + face[5], k + face[6]);
            if (next < 0 || m_pGrid->m_Cells[next].mark != 0)
                continue;
            m_pGrid->m_Cells[next].mark = 1;
            stack.push_back(next);
        }
        // A cube with a missing corner has still passed the surface on through its complete faces,
        // but it gets no triangles and keeps mark 1.
        if (n != 8)
            continue;
        m_pGrid->m_Cells[cell].mark = 2;
        if (triangulate) {
            points.clear();
            triangles.clear();
            float corner[3];
            NodePoint(i, j, k, corner);
            cubes.PolygoniseCube(corner, values, points, triangles);
            AddCubeTriangles(i, j, k, points, triangles);
            const int total = m_pResult->GetNumTriangles();
            // Counts from the last report, since one cube may add several triangles and step over
            // an exact multiple.
            if (total - m_nTrianglesReported >= kReportEvery && m_bNoProgress == 0) {
                m_nTrianglesReported = total;
                QnlUI().SetStatusText(StrFormat("Building Triangles: %d", total), 0);
                const double estimate = m_nEstimatedTriangles > 0 ? m_nEstimatedTriangles : 1;
                // With a share of 0.9, an estimate of 1000 and 500 triangles built, the bar shows
                // 450. The share caps the value if the estimate was too low.
                Progress(std::min(share, total * share / estimate) * 1000.0);
            }
        } else {
            // Only the records added since the last count go into the shared counter, which is
            // updated atomically because several parts may add to it at once.
            const int created = m_pGrid->GetNumCells() - m_nCellsCounted;
            m_nCellsCounted += created;
            if (m_pCubeCounter) {
#pragma omp atomic
                *m_pCubeCounter += created;
            }
            if (m_bNoProgress == 0 && m_pGrid->GetNumCells() % kReportEvery == 0 && m_pCubeCounter &&
                m_nEstimatedCubes != 0) {
                int counter;
#pragma omp atomic read
                counter = *m_pCubeCounter;
                Progress(std::min(share, counter * share / m_nEstimatedCubes) * 1000.0);
            }
        }
    }
    // Any setting other than 1 gets this closing report, while the reports inside the loop need
    // the setting to be 0.
    if (m_bNoProgress != 1)
        Progress(std::min(share * 1000.0, 1000.0));
    return 0;
}

int CQNLOffset::GrowGrid(const std::vector<int>* seeds)
{
    std::vector<int> stack;
    stack.reserve(100000);
    if (seeds) {
        if (seeds->empty())
            return -1;
        // Copied, because Follow empties its stack and the caller's list must remain as it is.
        stack = *seeds;
    } else if (FindSeed(stack) != 0) {
        return -1;
    }
    return Follow(stack, false);
}

int CQNLOffset::MarchAndTriangulate()
{
    std::vector<int> stack;
    stack.reserve(100000);
    // One seed leads to one connected shell only; if none is found, the run has failed.
    if (FindSeed(stack) != 0)
        return -1;
    Follow(stack, true);
    // Further shells of the zero set (a source of several parts): seeded from the source.
    std::vector<int> more;
    // Each round marks at least one new cube as long as it returns more than 0, so the loop ends
    // with the finite grid.
    while (SeedUncoveredShells(more) > 0) {
        Follow(more, true);
        more.clear();
    }
    return 0;
}

void CQNLOffset::MarkBorderVertices()
{
    const CQNLMeshEdges* edges = m_pSource->GetEdges();
    const int m = m_pSource->GetNumTriangles();
    for (int t = 0; t < m; ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                m_pSource->m_Points[m_pSource->m_Triangles[t].v[k]].state = 4;
                m_pSource->m_Points[m_pSource->m_Triangles[t].v[(k + 1) % 3]].state = 4;
            }
}

// ---- Entries -------------------------------------------------------------------------------

int CQNLOffset::Offset(CObjTriMesh* source, CObjTriMesh* result, float resolution, const std::vector<float>* offsets,
                       float elevationLimit, float progressShare, unsigned char clip)
{
    // Comes first because the next line already reads through both pointers.
    if (CheckInput(source, resolution, offsets) != 0 || !result)
        return -1;
    m_bSampleMode = offsets->size() != source->m_Points.size();
    m_pMonitor->LogFormat("Resolution: %f mm\n", resolution);
    const int total = m_pMonitor->StartTimer();
    const int init = m_pMonitor->StartTimer();
    if (m_bNoProgress == 0)
        QnlUI().SetStatusText("Initialization...", 0);
    m_pSource = source;
    m_pResult = result;
    m_pOffsets = offsets;
    m_fResolution = resolution;
    m_fProgressShare = progressShare;
    const float average = source->GetAverageEdgeLength();
    // The search grid and the edges have to be ready before marching: NearestOnSource uses the
    // first, VertexOffset and MarkBorderVertices the second.
    source->UpdateMeshGrid(3.0f * average);
    source->UpdateEdges();
    m_fMaxAbsOffset = MaxAbsOffset(source, offsets);
    // Sample mode: every float of the records counts, as the grid's box margin.
    if (m_bSampleMode)
        for (float o : *offsets)
            m_fMaxAbsOffset = std::max(m_fMaxAbsOffset, std::fabs(o));
    source->CalcBoundingBox();
    float box[6];
    source->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // Leaves room for the displaced surface plus one cell diagonal: a resolution of 0.5 and a
    // largest offset of 2 give 0.87 + 3 = 3.87 on every side.
    const float margin = kSqrt3 * resolution + 1.5f * m_fMaxAbsOffset;
    // The box lists minimum and maximum in turn for each axis, so the even entries are the lower
    // corner.
    const float lo[3] = {box[0] - margin, box[2] - margin, box[4] - margin};
    const float hi[3] = {box[1] + margin, box[3] + margin, box[5] + margin};
    ReleaseGrid();
    m_pGrid = new CMCGrid(lo, hi, resolution);
    MarkBorderVertices();
    // A largest offset of 2 and 1000 source triangles give (1.76 + 1.16) * 1000 * 10, about 29200.
    // The figure only sizes the reservations and scales the progress bar; a wrong estimate does
    // not change the result.
    m_nEstimatedTriangles =
        static_cast<int>((m_fMaxAbsOffset * 0.44000006f * 2.0f + 1.16f) * source->GetNumTriangles()) * 10;
    result->m_Triangles.reserve(static_cast<size_t>(m_nEstimatedTriangles * 1.2));
    // Half as many points as triangles, in line with a closed triangle mesh, which has about two
    // triangles per point.
    result->m_Points.reserve(static_cast<size_t>(m_nEstimatedTriangles * 0.6));
    m_pMonitor->LogElapsed(init, "Initialization");
    const int meshing = m_pMonitor->StartTimer();
    if (MarchAndTriangulate() != 0) {
        ReleaseGrid();
        if (m_bNoProgress != 1)
            Progress(0);
        return -1;
    }
    // The triangles carry their final point numbers by now, so the grid's memory can go before the
    // result is processed further.
    ReleaseGrid();
    m_pMonitor->LogElapsed(meshing, "Marching Cube");
    m_pMonitor->LogFormat("%d tris, estimated: %d\n", result->GetNumTriangles(), m_nEstimatedTriangles);
    if (clip == 1) {
        // A failing clip is a failure of the run (the surface is then collapsed and smoothed
        // but uncut).
        if (ClipAndConnect(elevationLimit, nullptr, 1) != 0) {
            if (m_bNoProgress != 1)
                Progress(0);
            return -1;
        }
    } else {
        result->CalcBoundingBox();
        result->BuildEdges();
        result->CalcNormals();
    }
    if (m_bNoProgress == 0)
        QnlUI().SetStatusText("Ready", 0);
    if (m_bNoProgress != 1)
        Progress(0);
    m_pMonitor->LogElapsed(total, "Total offset calculation");
    return 0;
}

// Grows the grid of one part without building triangles; the grid stays in the object afterwards.
// The search grid and the edges of the source are not built here and must be ready beforehand. The
// largest offset is passed in, so parts given the same value apply the same limits.
int CQNLOffset::OffsetPart(CObjTriMesh* source, const float* origin, int nx, int ny, int nz, float resolution,
                           const std::vector<float>* offsets, float maxAbsOffset, int estimatedCubes, int* cubeCounter,
                           unsigned char noProgress, const std::vector<int>* seeds)
{
    if (!source || source->GetNumTriangles() == 0)
        return -1;
    m_bSampleMode = offsets->size() != source->m_Points.size();
    m_pMonitor->LogFormat("Resolution: %f mm\n", resolution);
    m_pSource = source;
    // There is no result mesh in this mode, which works because GrowGrid follows the surface with
    // triangulation off.
    m_pResult = nullptr;
    m_fResolution = resolution;
    m_pOffsets = offsets;
    m_fMaxAbsOffset = maxAbsOffset;
    m_pCubeCounter = cubeCounter;
    m_bNoProgress = noProgress;
    m_nEstimatedCubes = estimatedCubes;
    ReleaseGrid();
    m_pGrid = new CMCGrid(origin, nx, ny, nz, resolution);
    // Counts this part's own records from zero, while the counter behind the pointer may be shared
    // and is not reset.
    m_nCellsCounted = 0;
    if (GrowGrid(seeds) != 0) {
        if (m_bNoProgress != 1)
            Progress(0);
        return -1;
    }
    return 0;
}
