/*
 * Keeps a window of z slices of the voxel file in memory and samples the volume along a line
 * through it. The header fixes the geometry, a memory limit fixes the slices per slab, and the
 * half line length fixes how far consecutive slabs overlap. Loading carries the overlap over and
 * reads the rest, so that a line near a slab's end finds all its voxels in the next one. Sampling
 * walks from voxel plane to voxel plane and interpolates a value at each crossing. Samples that
 * lie too close together are averaged afterwards.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "ct/CQNLCTContour.h"

namespace {

// Keeps divisions by a direction component finite. A line parallel to a plane gets a crossing
// distance of up to 10000 voxel sizes instead, normally far beyond its end.
constexpr float kMinComponent = 0.0001f;

// The component kept at least kMinComponent away from 0, with its sign (0 counts as positive).
float Bounded(float v)
{
    if (std::fabs(v) >= kMinComponent)
        return v;
    return v < 0 ? -kMinComponent : kMinComponent;
}

void Append(std::vector<float>& positions, std::vector<float>& values, const float* Q, float value)
{
    positions.insert(positions.end(), Q, Q + 3);
    values.push_back(value);
}

} // namespace

CQNLCTContour::CQNLCTContour() = default;

CQNLCTContour::~CQNLCTContour() { m_VoxelFile.m_File.Close(); }

// Copies the geometry that the slab plan and the sampling use. On failure the members keep their
// former values. LoadNextSlab reads on from the same file, which Release closes.
int CQNLCTContour::ReadHeader(const std::filesystem::path& path)
{
    if (m_VoxelFile.ReadHeader(path) != 0)
        return -1;
    const CQNLCTVoxelHeader& h = m_VoxelFile.m_Header;
    m_nWidth = h.width;
    m_nHeight = h.height;
    m_nBytesPerVoxel = h.bytesPerVoxel;
    m_nSlices = h.slices;
    m_fPixelSize = h.pixelSize;
    m_fSliceDistance = h.sliceDistance;
    m_fXMin = h.box[0];
    m_fXMax = h.box[1];
    m_fYMin = h.box[2];
    m_fYMax = h.box[3];
    m_fZMin = h.box[4];
    m_fZMax = h.box[5];
    return 0;
}

int CQNLCTContour::CalcSlabSlices(float maxBufferMB)
{
    // Counts two bytes per voxel whatever the file holds: 1024 x 1024 voxels make 2 MB, so 500 MB
    // hold 250 slices.
    const float sliceMB = float(m_nWidth) / 1024.0f * float(m_nHeight) / 1024.0f * 2.0f;
    m_pMonitor->LogFormat("data size of 1 slice = %4.3f MB\n", sliceMB);
    // A negative limit selects the default of 500 MB.
    if (maxBufferMB < 0)
        maxBufferMB = 500.0f;
    if (sliceMB <= 0)
        return m_nSlices;
    // Taking the minimum before the conversion keeps a huge quotient out of int range trouble; the
    // fraction of a slice is dropped.
    return int(std::min(float(m_nSlices), maxBufferMB / sliceMB));
}

// Ends a run and hands the code back, so a caller can clean up and return in one statement. Slab
// number -1 makes CanHandle refuse every slice until a slab is loaded again.
int CQNLCTContour::Release(int code)
{
    m_VoxelFile.m_File.Close();
    m_Slab.CopyFrom(CQNLCTVolume());
    m_Overlap.CopyFrom(CQNLCTVolume());
    m_nSlab = -1;
    QnlProgress().SetProgress(0);
    return code;
}

bool CQNLCTContour::PlanSlabs(int bufferSlices)
{
    m_nBufferSlices = bufferSlices;
    // The slices that half a line can span: half length 0.5 at slice distance 0.2 gives 2.5,
    // rounded up to 3, and an overlap of 7.
    m_nDepth = int(std::ceil(m_fLineHalfLength / m_fSliceDistance));
    m_nOverlap = 2 * m_nDepth + 1;
    m_nSlab = -1;
    m_nFirstSlabSlice = -1;
    // Unless one slab holds the whole volume, it must be larger than the overlap; otherwise the
    // next slab would bring no new slice.
    return !(bufferSlices < m_nSlices && bufferSlices <= m_nOverlap);
}

int CQNLCTContour::SlabLast() const { return std::min(SlabFirst() + m_nBufferSlices - 1, m_nSlices - 1); }

bool CQNLCTContour::CanHandle(int slice) const
{
    if (m_nSlab < 0)
        return false;
    const int first = SlabFirst(), last = SlabLast();
    // A line reaches up to m_nDepth slices to either side, so that margin is kept except at the
    // ends of the volume. With slices 5 to 14 of 40 loaded and a depth of 2, slices 7 to 11
    // qualify; a slab of 0 to 9 before it takes those up to 6.
    return (first == 0 || slice >= first + m_nDepth) && (last == m_nSlices - 1 || slice < last - m_nDepth);
}

int CQNLCTContour::LoadNextSlab(int vertex, int slice)
{
    if (m_nSlab >= 0 && SlabLast() == m_nSlices - 1)
        return -1;  // the point lies beyond the model's last slab
    ++m_nSlab;
    const int first = SlabFirst(), last = SlabLast();
    int imported = 0;
    if (m_nSlab == 0) {
        imported = last - first + 1;
        if (m_Slab.ReadSlices(m_VoxelFile.m_File, 0, imported) != 0)
            return -1;
    } else {
        const int w = m_nOverlap;
        // Slices still to be read after the carried ones: a slab of 5 to 14 with an overlap of 5
        // needs 14 - 5 - 5 + 1 = 5.
        imported = last - first - w + 1;
        // The end of the old slab becomes the start of the new one. It passes through m_Overlap,
        // because the slab is refilled from its first slice on.
        if (m_Overlap.CopySlices(m_Slab, m_nBufferSlices - w, w, 0) != 0)
            return -1;
        m_Slab.ClearFilledSlices();
        if (m_Slab.CopySlices(m_Overlap, 0, w, 0) != 0 || m_Slab.ReadSlices(m_VoxelFile.m_File, w, imported) != 0)
            return -1;
    }
    // Set once the voxels are in place, as voxel access subtracts it from the volume's slice
    // number.
    m_nFirstSlabSlice = first;
    m_pMonitor->LogFormat("i = %d, cur slice = %d, slices = %d...%d, valid slices = %d, imported: %d\n", vertex,
                          slice, first, last, m_Slab.GetFilledSlices(), imported);
    return 0;
}

// Blends the four voxels around P on one face of cell i, j, k. Kind 0 is a face of constant z, 1
// of constant x, any other of constant y. With fx = 0.25 and fy = 0.5, kind 0 weighs them 0.375,
// 0.125, 0.125 and 0.375.
float CQNLCTContour::InterpolateFace(const float* P, int i, int j, int k, int kind) const
{
    const float fx = std::clamp((P[0] - m_fXMin - float(i) * m_fPixelSize) / m_fPixelSize, 0.0f, 1.0f);
    const float fy = std::clamp((P[1] - m_fYMin - float(j) * m_fPixelSize) / m_fPixelSize, 0.0f, 1.0f);
    const float fz = std::clamp((P[2] - m_fZMin - float(k) * m_fSliceDistance) / m_fSliceDistance, 0.0f, 1.0f);
    // At the upper border the neighbour is the voxel itself, so no index leaves the volume or the
    // loaded slices.
    const int i1 = std::min(i + 1, m_nWidth - 1);
    const int j1 = std::min(j + 1, m_nHeight - 1);
    const int k1 = std::min(k + 1, m_nFirstSlabSlice + m_Slab.GetFilledSlices() - 1);
    auto V = [this](int a, int b, int c) { return float(uint16_t(m_Slab.Voxel(a, b, c - m_nFirstSlabSlice))); };
    switch (kind) {
    case 0:
        return (1 - fx) * (1 - fy) * V(i, j, k) + fx * (1 - fy) * V(i1, j, k) + fx * fy * V(i1, j1, k) +
               (1 - fx) * fy * V(i, j1, k);
    case 1:
        return (1 - fy) * (1 - fz) * V(i, j, k) + fy * (1 - fz) * V(i, j1, k) + fy * fz * V(i, j1, k1) +
               (1 - fy) * fz * V(i, j, k1);
    default:
        return (1 - fx) * (1 - fz) * V(i, j, k) + fx * (1 - fz) * V(i1, j, k) + fx * fz * V(i1, j, k1) +
               (1 - fx) * fz * V(i, j, k1);
    }
}

// Appends the crossings of the line with the voxel planes, in order along it. The direction must
// have unit length, because t is compared with the line length as a distance.
void CQNLCTContour::SampleRay(const float* start, const float* dir, std::vector<float>& positions,
                              std::vector<float>& values) const
{
    const int filled = m_Slab.GetFilledSlices();
    if (filled <= 0 || m_nWidth <= 0 || m_nHeight <= 0)
        return;
    const float L = 2.0f * m_fLineHalfLength;
    const int sx = dir[0] < 0 ? -1 : 1, sy = dir[1] < 0 ? -1 : 1, sz = dir[2] < 0 ? -1 : 1;
    const float zLow = m_fZMin + float(m_nFirstSlabSlice) * m_fSliceDistance;
    const float zHigh = zLow + float(filled) * m_fSliceDistance;
    const int kLast = m_nFirstSlabSlice + filled - 1;
    int i = 0, j = 0, k = 0;
    // The clamp assigns a point on the upper border, or just outside through rounding, to the last
    // cell.
    auto cellOf = [&](const float* Q) {
        i = std::clamp(int(std::floor((Q[0] - m_fXMin) / m_fPixelSize)), 0, m_nWidth - 1);
        j = std::clamp(int(std::floor((Q[1] - m_fYMin) / m_fPixelSize)), 0, m_nHeight - 1);
        k = std::clamp(int(std::floor((Q[2] - m_fZMin) / m_fSliceDistance)), m_nFirstSlabSlice, kLast);
    };
    float C[3] = {start[0], start[1], start[2]};
    float g = 0;
    const bool inside = start[0] >= m_fXMin && start[0] <= m_fXMax && start[1] >= m_fYMin && start[1] <= m_fYMax &&
                        start[2] >= zLow && start[2] <= zHigh;
    if (inside) {
        cellOf(start);
    } else {
        float H[3];
        int face = 0;
        if (!m_pMath->IntersectRayBox(start, dir, m_fXMin, m_fXMax, m_fYMin, m_fYMax, zLow, zHigh, H, &face))
            return;
        // Distance from the start to the entry into the loaded box. All later distances include
        // it, so they count from the start of the line.
        g = std::sqrt((H[0] - start[0]) * (H[0] - start[0]) + (H[1] - start[1]) * (H[1] - start[1]) +
                      (H[2] - start[2]) * (H[2] - start[2]));
        if (g > L)
            return;
        cellOf(H);
        const int kind = (face == 1 || face == 3) ? 2 : (face == 2 || face == 4) ? 1 : 0;
        // The entry point is a sample itself. A line that starts inside gets its first sample at
        // the first plane it crosses.
        Append(positions, values, H, InterpolateFace(H, i, j, k, kind));
        C[0] = H[0];
        C[1] = H[1];
        C[2] = H[2];
    }
    // A line in a border cell that heads outwards has no further plane to cross.
    if ((i == 0 && sx < 0) || (i == m_nWidth - 1 && sx > 0) || (j == 0 && sy < 0) || (j == m_nHeight - 1 && sy > 0) ||
        (k == m_nFirstSlabSlice && sz < 0) || (k == kLast && sz > 0))
        return;
    const float Dx = Bounded(dir[0]), Dy = Bounded(dir[1]), Dz = Bounded(dir[2]);
    // Distance to the next x plane in the direction of travel: from x = 2.3 towards 3 with a
    // component of 0.5 it is 1.4, and each further plane of voxel size 1 adds 2.
    float tx = (m_fXMin + m_fPixelSize * float(dir[0] >= 0 ? i + 1 : i) - C[0]) / Dx + g;
    float ty = (m_fYMin + m_fPixelSize * float(dir[1] >= 0 ? j + 1 : j) - C[1]) / Dy + g;
    float tz = (m_fZMin + m_fSliceDistance * float(dir[2] >= 0 ? k + 1 : k) - C[2]) / Dz + g;
    const float dtx = float(sx) * m_fPixelSize / Dx, dty = float(sy) * m_fPixelSize / Dy,
                dtz = float(sz) * m_fSliceDistance / Dz;
    for (;;) {
        // Takes the nearest plane, with x before y before z on a tie. A line through a voxel edge
        // thus yields samples at nearly one place, which MergeCloseSamples can join.
        const int axis = (tx <= ty && tx <= tz) ? 0 : (ty <= tz ? 1 : 2);
        const float t = axis == 0 ? tx : axis == 1 ? ty : tz;
        if (t > L)
            return;
        const float Q[3] = {start[0] + t * dir[0], start[1] + t * dir[1], start[2] + t * dir[2]};
        if (axis == 0) {
            // Going up, the plane crossed is the far one, i + 1; going down it is i.
            Append(positions, values, Q, InterpolateFace(Q, sx > 0 ? i + 1 : i, j, k, 1));
            // The walk ends at the border: going up, the far plane of cell m_nWidth - 2 is the
            // last column of voxels.
            if ((i == 0 && sx < 0) || (i + 2 == m_nWidth && sx > 0))
                return;
            i += sx;
            tx += dtx;
        } else if (axis == 1) {
            Append(positions, values, Q, InterpolateFace(Q, i, sy > 0 ? j + 1 : j, k, 2));
            if ((j == 0 && sy < 0) || (j + 2 == m_nHeight && sy > 0))
                return;
            j += sy;
            ty += dty;
        } else {
            Append(positions, values, Q, InterpolateFace(Q, i, j, sz > 0 ? k + 1 : k, 0));
            if ((k == m_nFirstSlabSlice && sz < 0) || (k + 1 == kLast && sz > 0))
                return;
            k += sz;
            tz += dtz;
        }
    }
}

int CQNLCTContour::MergeCloseSamples(std::vector<float>& positions, std::vector<float>& values) const
{
    // Squared distances are compared, which saves the root.
    const float d2 = m_fMinSampleDistance * m_fMinSampleDistance;
    int removed = 0;
    // Writing a + 1 on the left keeps an empty list from wrapping below 0. Groups are measured
    // from their first sample, so a long chain of close samples is not drawn into one: at 0, 0.1,
    // 0.2 and 0.5 with distance 0.25, the first three become one at 0.1 and 2 are removed.
    for (size_t a = 0; a + 1 < values.size(); ++a) {
        const float* A = &positions[3 * a];
        size_t e = a + 1;
        for (; e < values.size(); ++e) {
            const float* E = &positions[3 * e];
            const float dx = E[0] - A[0], dy = E[1] - A[1], dz = E[2] - A[2];
            if (dx * dx + dy * dy + dz * dz > d2)
                break;
        }
        if (e == a + 1)
            continue;
        const float n = float(e - a);
        float sum[4] = {0, 0, 0, 0};
        for (size_t s = a; s < e; ++s) {
            for (int c = 0; c < 3; ++c)
                sum[c] += positions[3 * s + c];
            sum[3] += values[s];
        }
        for (int c = 0; c < 3; ++c)
            positions[3 * a + c] = sum[c] / n;
        values[a] = sum[3] / n;
        // The mean has replaced the first sample of the group; the others go from both lists, so
        // three coordinates stay matched to one value.
        positions.erase(positions.begin() + std::ptrdiff_t(3 * (a + 1)), positions.begin() + std::ptrdiff_t(3 * e));
        values.erase(values.begin() + std::ptrdiff_t(a + 1), values.begin() + std::ptrdiff_t(e));
        removed += int(e - a - 1);
    }
    return removed;
}
