// Scan conversion of a closed mesh, sphere or capsule into the voxel volume: one ray along
// every grid line in each axis direction, every crossing bracketed by an outside and an inside
// voxel, the signs of the three ray families reconciled, crossings of nested shells removed.
//
// The rays of a family are shot in 24 blocks of consecutive outer indices (the unit of parallel
// work) and the blocks are processed in block order, so the volume is the same on any number
// of threads.

#include "meshops/volume/CQNLExtMCGrid.h"

#include <algorithm>
#include <cmath>
#include <omp.h>
#include <string>

#include "core/services/CQNLMonitor.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjSphere.h"

namespace {

// Also the size of the blocks and removed arrays in ScanConvert. Each block writes just its own
// entry of both, so the parallel loop in ShootRays needs no lock for them.
constexpr int kRayBlocks = 24;

// The magnitude of a voxel distance is the distance to the crossing and its sign is the state of
// the grid point, positive outside and negative inside. This replaces the state and keeps the
// distance.
float WithSign(float value, int sign)
{
    return sign > 0 ? std::fabs(value) : -std::fabs(value);
}

// Zero counts as inside, the same rule WithSign applies to a zero sign.
int SignOf(float value)
{
    return value > 0 ? 1 : -1;
}

// Cell s = floor(t / res) of a crossing at t along its ray and its offset in the cell, clamped to
// [margin, res - margin]. A crossing within 1e-4 voxel of a grid plane counts as lying on it,
// so that rounding of the hit position cannot move a face that lies on a grid plane to the
// other side of the grid point.
float CellOffset(float t, float res, float margin, int& s)
{
    // With res 0.5, t = 1.3 gives q = 2.6, so s = 2 and the offset is 0.3. Both t = 0.99999 and t
    // = 1.00001 snap to s = 2 with the margin as offset.
    const float q = t / res;
    const float nearest = std::round(q);
    if (std::fabs(q - nearest) < 1e-4f) {
        s = static_cast<int>(nearest);
        return margin;
    }
    // Floor rather than a plain cast, because indices can be negative: t = -0.2 with res 0.5 gives
    // s = -1 and offset 0.3, where truncation would give cell 0.
    s = static_cast<int>(std::floor(q));
    return std::clamp(t - s * res, margin, res - margin);
}

// The format must hold two %ld conversions, for a and b in that order. A text longer than 159
// characters is cut by snprintf.
std::string Format(const char* format, long a, long b)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

// Replaces the volume by the one of the object and returns 0, or leaves a grid of zero extent and
// returns -1. The z family is built first because its sign of dz is the reference for the other
// two; each later family is shot, turned into voxels and reconciled before the next starts. The
// sorted chain and the crossing map come last, when the voxel set is final.
int CQNLExtMCGrid::ScanConvert(CQNLObject* object, float resolution)
{
    const int total = m_pMonitor->StartTimer();
    int timer = m_pMonitor->StartTimer();
    const int type = object ? object->GetType() : -1;
    // Accepted are a mesh (2), a capsule (3) and a sphere (7); a null object has type -1 and fails
    // here. The negated comparison also rejects a resolution that is not a number.
    if ((type != 2 && type != 3 && type != 7) || !(resolution > 0)) {
        Init(resolution > 0 ? resolution : m_fResolution, 0, 0, 0, 0, 0, 0);
        return -1;
    }
    float box[6];
    if (type == 2) {
        auto* mesh = static_cast<CObjTriMesh*>(object);
        mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
        m_pMonitor->LogElapsed(timer, "Grid");
        mesh->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    } else if (type == 7) {
        object->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    } else {
        auto* cylinder = static_cast<CObjCylinder*>(object);
        float a[3], b[3];
        cylinder->GetBaseCenter(a[0], a[1], a[2]);
        cylinder->GetTopCenter(b[0], b[1], b[2]);
        const float r = cylinder->GetRadius();
        // A capsule reaches one radius beyond both end points on each axis. Ends at x = 0 and x =
        // 10 with r = 2 give the box -2 to 12.
        for (int axis = 0; axis < 3; ++axis) {
            box[2 * axis] = std::min(a[axis] - r, b[axis] - r);
            box[2 * axis + 1] = std::max(a[axis] + r, b[axis] + r);
        }
    }
    // The box is padded so that both voxels of a crossing, and the neighbour ReconcileSigns may
    // add, stay in the index range. The end is exclusive: a box from -1.2 to 3.4 at resolution 1
    // gives minIdx -4, end 7 and extent 11, so indices -4 to 6.
    int minIdx[3], extent[3];
    for (int axis = 0; axis < 3; ++axis) {
        minIdx[axis] = static_cast<int>(std::floor(box[2 * axis] / resolution)) - 2;
        const int end = static_cast<int>(std::ceil(box[2 * axis + 1] / resolution)) + 3;
        extent[axis] = end - minIdx[axis];
    }
    if (std::max({extent[0], extent[1], extent[2]}) > kMaxExtent) {
        m_pMonitor->LogFormat("Scan conversion refused: %d x %d x %d voxels exceed %d per axis\n", extent[0],
                              extent[1], extent[2], kMaxExtent);
        Init(resolution, 0, 0, 0, 0, 0, 0);
        return -1;
    }
    // Must precede ShootRays, which takes the ray positions from the index box and resolution
    // stored in the grid.
    Init(resolution, minIdx[0], minIdx[1], minIdx[2], extent[0], extent[1], extent[2]);
    m_pMonitor->LogFormat("Scan conversion: %d x %d x %d, max %lld voxels, minIdx = %d, %d, %d, res = %.3f\n",
                          extent[0], extent[1], extent[2],
                          static_cast<long long>(extent[0]) * extent[1] * extent[2], minIdx[0], minIdx[1],
                          minIdx[2], resolution);

    // Both arrays serve all three families. The hit lists are emptied by the build step that
    // consumes them, while the removed counts add up until they are logged at the end.
    std::vector<CObjPtCloud> blocks(kRayBlocks);
    std::vector<int> removed(kRayBlocks, 0);

    timer = m_pMonitor->StartTimer();
    long hits = ShootRays(object, 2, blocks, removed);
    m_pMonitor->LogElapsed(timer, Format("Z isect, %ld rays, %ld intersections",
                                         static_cast<long>(extent[0]) * extent[1], hits));
    timer = m_pMonitor->StartTimer();
    BuildVoxelsZ(blocks);
    // Has to be read here, before the x and y families add voxels of their own; BracketColumns
    // receives it below.
    const int zVoxels = GetNumVoxels();
    m_pMonitor->LogElapsed(timer, "Building voxels");

    timer = m_pMonitor->StartTimer();
    hits = ShootRays(object, 0, blocks, removed);
    m_pMonitor->LogElapsed(timer, Format("X isect, %ld rays, %ld intersections",
                                         static_cast<long>(extent[2]) * extent[1], hits));
    timer = m_pMonitor->StartTimer();
    BuildVoxelsXY(blocks, 0);
    m_pMonitor->LogElapsed(timer, "Building voxels");
    timer = m_pMonitor->StartTimer();
    int changes = 0, added = 0;
    // Works on the voxel list that BuildVoxelsXY has just left in m_Scratch, so it must run before
    // the next family clears that list.
    ReconcileSigns(0, changes, added);
    m_pMonitor->LogElapsed(timer, Format("X isect: %ld sign changes, %ld new voxel", changes, added));

    timer = m_pMonitor->StartTimer();
    hits = ShootRays(object, 1, blocks, removed);
    m_pMonitor->LogElapsed(timer, Format("Y isect, %ld rays, %ld intersections",
                                         static_cast<long>(extent[2]) * extent[0], hits));
    timer = m_pMonitor->StartTimer();
    BuildVoxelsXY(blocks, 1);
    m_pMonitor->LogElapsed(timer, "Building voxels");
    timer = m_pMonitor->StartTimer();
    changes = added = 0;
    ReconcileSigns(1, changes, added);
    m_pMonitor->LogElapsed(timer, Format("Y isect: %ld sign changes, %ld new voxels", changes, added));

    if (type == 2) {
        int sum = 0;
        for (int r : removed)
            sum += r;
        m_pMonitor->LogFormat("Removed %d SIs using nrv idx\n", sum);
    }
    // A voxel after a second crossing in the same cell is not passed to the x reconciliation;
    // its distances take the state of its z distance like every reconciled voxel.
    for (CQNLVoxel& v : m_Voxels) {
        // After this loop the three distances of a voxel agree in sign, which lets a reader take
        // the state from one of them, as CQNLVoxelColumns does with dx.
        const int state = SignOf(v.dz);
        v.dx = WithSign(v.dx, state), v.dy = WithSign(v.dy, state);
    }
    timer = m_pMonitor->StartTimer();
    int flipped = 0, bracketed = 0;
    const std::vector<int> order = BracketColumns(zVoxels, flipped, bracketed);
    if (flipped > 0 || bracketed > 0)
        m_pMonitor->LogFormat("  Column states: %d voxels set to their z state, %d voxels added\n", flipped, bracketed);
    LinkSortedChain(order);
    m_pMonitor->LogElapsed(timer, "Sorted voxel indices");
    // The map has three slots per voxel, so it is sized after the last step that can add voxels.
    RebuildCrossingMap();
    m_pMonitor->LogElapsed(total, "Scan conversion total");
    return 0;
}

// Fills one hit list per block and returns the total number of hits. The state of each hit is
// overwritten with the packed number of its ray, by which the build steps find where one ray ends
// and the next begins.
long CQNLExtMCGrid::ShootRays(CQNLObject* object, int axis, std::vector<CObjPtCloud>& blocks,
                              std::vector<int>& removed)
{
    // Outer and inner loop axes of the family: Z (i, j), X (j, k), Y (i, k).
    static const int outerAxis[3] = {1, 0, 0};
    static const int innerAxis[3] = {2, 2, 1};
    const int oa = outerAxis[axis], ia = innerAxis[axis];
    const int outerN = m_Extent[oa], innerN = m_Extent[ia];
    const float res = m_fResolution;
    float dir[3] = {0, 0, 0};
    dir[axis] = 1;
    float centre[3] = {0, 0, 0}, a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, radius = 0;
    const int type = object->GetType();
    if (type == 7) {
        auto* sphere = static_cast<CObjSphere*>(object);
        sphere->GetCenterPoint(centre[0], centre[1], centre[2]);
        radius = sphere->GetRadius();
    } else if (type == 3) {
        auto* cylinder = static_cast<CObjCylinder*>(object);
        cylinder->GetBaseCenter(a[0], a[1], a[2]);
        cylinder->GetTopCenter(b[0], b[1], b[2]);
        radius = cylinder->GetRadius();
    }
    auto* mesh = type == 2 ? static_cast<CObjTriMesh*>(object) : nullptr;
    // A ray runs a thousandth of a voxel below its grid line on both other axes. A crossing on
    // a grid plane is stored just past the plane along the ray (the clamp to the margin), so
    // the grid point on it counts as lying just before it; the shift makes rays that run inside
    // a face lying on a grid plane decide the same way instead of grazing the face's edges.
    const float shift = 0.001f * res;
    // An exception must not leave an OpenMP region, so a block notes its failure here and the
    // throw follows after the loop. The write is atomic because several blocks may fail at once.
    bool failed = false;
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::max(1, omp_get_max_threads()))
    for (int block = 0; block < kRayBlocks; ++block) {
        // Blocks of consecutive outer indices, the first (outerN mod 24) one longer.
        const int base = outerN / kRayBlocks, extra = outerN % kRayBlocks;
        // With 50 outer indices, base is 2 and extra is 2: blocks 0 and 1 take 0-2 and 3-5, block
        // 2 starts at 2 * 2 + 2 = 6 and takes 6-7. With fewer than 24 indices the last blocks are
        // empty.
        const int first = block * base + std::min(block, extra);
        const int last = first + base + (block < extra ? 1 : 0);
        CObjPtCloud& list = blocks[block];
        try {
            for (int o = first; o < last; ++o)
                for (int in = 0; in < innerN; ++in) {
                    float start[3];
                    start[oa] = (m_MinIdx[oa] + o) * res - shift;
                    start[ia] = (m_MinIdx[ia] + in) * res - shift;
                    // One length unit below the lowest grid plane, which itself lies at least two
                    // cells below the bounding box. The ray therefore starts outside, which the
                    // build steps rely on when they treat the first hit as an entry.
                    start[axis] = m_MinIdx[axis] * res - 1.0f;
                    // Hits from n on belong to this ray; the filter and the numbering below must
                    // leave those of earlier rays in the list alone.
                    const int n = list.GetNumPoints();
                    if (mesh) {
                        mesh->IntersectLine(start, dir, &list);
                        removed[block] += RemoveSelfIntersections(&list, n, dir);
                    } else if (type == 7) {
                        IntersectRaySphere(start, dir, centre, radius, &list);
                    } else {
                        IntersectRayCapsule(start, dir, a, b, radius, &list);
                    }
                    // Outer offset in the low 16 bits, inner offset above: in = 3, o = 5 gives
                    // 196613, unpacked with & 0xFFFF and >> 16. This needs o below 65536 and in
                    // below 32768, so a larger kMaxExtent has to respect both. It is written after
                    // the self-intersection filter, which uses state as its own mark.
                    const int packed = in * 65536 + o;
                    for (int h = n; h < list.GetNumPoints(); ++h)
                        list.m_Points[h].state = packed;
                }
        } catch (...) {
#pragma omp atomic write
            failed = true;
        }
    }
    // Whatever a block threw, the caller sees bad_alloc.
    if (failed)
        throw std::bad_alloc();
    long hits = 0;
    for (const CObjPtCloud& list : blocks)
        hits += list.GetNumPoints();
    return hits;
}

// Creates the voxels on both sides of each z crossing. At resolution 1, hits at 2.3 and 5.6 give
// voxel 2 dz = 0.3, voxel 3 dz = -0.7, voxel 5 dz = -0.6 and voxel 6 dz = 0.4. The lists are read
// one after another in block order, which fixes the voxel numbers.
void CQNLExtMCGrid::BuildVoxelsZ(std::vector<CObjPtCloud>& blocks)
{
    const float res = m_fResolution, margin = m_fMargin;
    for (CObjPtCloud& list : blocks) {
        const std::vector<CQNLPt>& hits = list.m_Points;
        const int n = static_cast<int>(hits.size());
        for (int first = 0; first < n;) {
            // Hits of one ray are adjacent and share their state, so a change of state ends the
            // ray.
            int end = first;
            while (end < n && hits[end].state == hits[first].state)
                ++end;
            const int i = m_MinIdx[0] + (hits[first].state & 0xFFFF);
            const int j = m_MinIdx[1] + (hits[first].state >> 16);
            // R is the state of the grid points before the next crossing, 1 outside and -1 inside.
            // It starts outside for each ray and flips at every hit.
            int R = 1, previousCell = 0;
            for (int h = first; h < end; ++h) {
                const float t = hits[h].z;
                int s;
                const float o = CellOffset(t, res, margin, s);
                bool created = false;
                // A second hit in the same cell leaves the lower voxel and its stored crossing
                // alone and rewrites just the upper one. Hits at 2.3 and 2.6 end with voxel 2 at
                // 0.3 and voxel 3 at 0.4, both outside, so a wall thinner than the cell leaves no
                // change of state. The test for the first hit is needed because the initial
                // previousCell, 0, is a real cell.
                if (h == first || s != previousCell) {
                    CQNLVoxel* V = FindOrAddVoxel(i, j, s, created);
                    // If the voxel was the upper end of the crossing before, its dz is replaced:
                    // hits at 2.3 and 3.6 leave voxel 3 with -0.6, not -0.7.
                    V->dz = o;
                    // A distance of a full cell stands for no crossing measured on that axis.
                    if (created)
                        V->dx = V->dy = res;
                    V->dx = WithSign(V->dx, R), V->dy = WithSign(V->dy, R), V->dz = WithSign(V->dz, R);
                    CQNLPt crossing = hits[h];
                    // Voxel index times three plus the axis, here 2 for z, so voxel 10 gives 32.
                    // RebuildCrossingMap uses this number as a slot. It is computed before the
                    // upper voxel is fetched, since adding a voxel can move the array and leave V
                    // dangling.
                    crossing.state = static_cast<int>(V - m_Voxels.data()) * 3 + 2;
                    m_Crossings.AddPoint(crossing);
                }
                R = -R;
                CQNLVoxel* U = FindOrAddVoxel(i, j, s + 1, created);
                U->dz = res - o;
                if (created)
                    U->dx = U->dy = res;
                U->dx = WithSign(U->dx, R), U->dy = WithSign(U->dy, R), U->dz = WithSign(U->dz, R);
                previousCell = s;
            }
            first = end;
        }
        // The next family appends to the same list, so it has to start empty.
        list.Clear();
    }
}

// Adds the x (axis 0) or y (axis 1) crossings to the volume and records the touched voxels in
// m_Scratch for ReconcileSigns. The sign of the new distance comes from this ray and may
// contradict dz; that conflict is left standing here and settled there.
void CQNLExtMCGrid::BuildVoxelsXY(std::vector<CObjPtCloud>& blocks, int axis)
{
    const float res = m_fResolution, margin = m_fMargin;
    // Tells a measured distance from the full-cell value. Measured ones are at most res - margin,
    // so with res 1 and margin 0.01 they end at 0.99, full is 0.995 and an unmeasured distance is
    // 1.
    const float full = res - 0.5f * margin;
    m_Scratch.clear();
    for (CObjPtCloud& list : blocks) {
        const std::vector<CQNLPt>& hits = list.m_Points;
        const int n = static_cast<int>(hits.size());
        int listPreviousCell = 0; // cell of the hit processed just before, in this list
        for (int first = 0; first < n;) {
            int end = first;
            while (end < n && hits[end].state == hits[first].state)
                ++end;
            // X rays run along (j, k), Y rays along (i, k).
            const int outer = m_MinIdx[axis == 0 ? 1 : 0] + (hits[first].state & 0xFFFF);
            const int k = m_MinIdx[2] + (hits[first].state >> 16);
            int R = 1, previousCell = 0;
            for (int h = first; h < end; ++h) {
                const float t = axis == 0 ? hits[h].x : hits[h].y;
                int s;
                const float o = CellOffset(t, res, margin, s);
                bool created = false;
                if (h == first || s != previousCell) {
                    CQNLVoxel* V = axis == 0 ? FindOrAddVoxel(s, outer, k, created) : FindOrAddVoxel(outer, s, k, created);
                    if (axis == 0) {
                        V->dx = R * o;
                        // No y ray has been shot yet during the x family, so dy is the full-cell
                        // value and merely carries the state. An existing dz is kept, as it holds
                        // the state found by the z rays.
                        V->dy = R * res;
                        if (created)
                            V->dz = R * res;
                    } else {
                        V->dy = R * o;
                        if (created)
                            V->dx = V->dz = R * res;
                    }
                    const int index = static_cast<int>(V - m_Voxels.data());
                    // Indices rather than pointers are collected, because later additions can move
                    // the voxel array.
                    m_Scratch.push_back(index);
                    CQNLPt crossing = hits[h];
                    crossing.state = index * 3 + axis;
                    m_Crossings.AddPoint(crossing);
                }
                R = -R;
                CQNLVoxel* U = axis == 0 ? FindOrAddVoxel(s + 1, outer, k, created)
                                         : FindOrAddVoxel(outer, s + 1, k, created);
                if (axis == 0) {
                    U->dx = R * (res - o);
                    U->dy = R * res;
                    // An existing dz with a measured crossing, say -0.4, outranks the x ray and
                    // stays. At full length it has no crossing behind it, so the voxel takes the
                    // state seen by this ray.
                    if (created || std::fabs(U->dz) > full)
                        U->dz = R * res;
                } else {
                    U->dy = R * (res - o);
                    // For y rays a measured crossing on either earlier axis protects the voxel;
                    // both distances are replaced just when neither was measured.
                    if (created || (std::fabs(U->dz) > full && std::fabs(U->dx) > full))
                        U->dx = U->dz = R * res;
                }
                if (s != listPreviousCell)
                    m_Scratch.push_back(static_cast<int>(U - m_Voxels.data()));
                previousCell = s;
                listPreviousCell = s;
            }
            first = end;
        }
        list.Clear();
    }
}

// Walks the voxels of one family in ray order and gives the family's distance the sign of dz.
// Where that moves the change of state along the ray, the neighbour on its other side is added so
// that it stays bracketed. Both counters are incremented, not reset.
void CQNLExtMCGrid::ReconcileSigns(int axis, int& changes, int& added)
{
    const float res = m_fResolution;
    const int lo = m_MinIdx[axis], hi = m_MinIdx[axis] + m_Extent[axis] - 1;
    // State of the entry handled before, starting outside. It decides on which side of a corrected
    // voxel the change of state now lies.
    int prev = 1;
    for (size_t n = 0; n < m_Scratch.size(); ++n) {
        CQNLVoxel* v = &m_Voxels[m_Scratch[n]];
        const int s = SignOf(v->dz);
        // Both v and d point into the voxel array and become invalid once FindOrAddVoxel grows it,
        // so the index is copied to p first and neither is used after that call.
        float& d = axis == 0 ? v->dx : v->dy;
        if (SignOf(d) != s) {
            ++changes;
            d = WithSign(d, s);
            if (axis == 0)
                v->dy = WithSign(v->dy, s);
            int p[3] = {v->i, v->j, v->k};
            const int c = p[axis];
            int step = 0;
            float value = 0;
            // Take an entry between voxels 2 and 3. If dz puts voxel 3 outside, it equals prev,
            // the change moves up and voxel 4 is added inside. If dz puts voxel 2 inside, it
            // differs from prev, the change moves down and voxel 1 is added outside. At the border
            // of the index box nothing is added.
            if (s == prev && c < hi)
                step = 1, value = -prev * res;
            else if (s != prev && c > lo)
                step = -1, value = prev * res;
            if (step != 0) {
                p[axis] += step;
                bool created = false;
                CQNLVoxel* w = FindOrAddVoxel(p[0], p[1], p[2], created);
                // A neighbour that already exists keeps its distances and its state.
                if (created) {
                    w->dx = w->dy = w->dz = value;
                    ++added;
                }
            }
        }
        prev = s;
    }
}

// Returns voxel indices sorted by i, then j, then k. The voxels themselves do not move, so the
// indices coded into the crossings stay valid.
std::vector<int> CQNLExtMCGrid::LexicographicOrder() const
{
    const int n = GetNumVoxels();
    std::vector<int> order(n);
    // The bounds below start from voxel 0, which an empty volume does not have.
    if (n == 0)
        return order;
    // Bucket by i (counting sort over the index box, stable), then each i-slab by (j, k) in
    // parallel; the keys are unique, so the order does not depend on the thread count.
    int lo = m_Voxels[0].i, hi = m_Voxels[0].i;
    for (const CQNLVoxel& v : m_Voxels)
        lo = std::min(lo, v.i), hi = std::max(hi, v.i);
    const int slabs = hi - lo + 1;
    // Counts are stored one slot higher, so the running sum turns them into start positions.
    // Voxels with i = 5, 3, 5 give lo = 3 and start = 0, 1, 1, 3: slab 3 holds position 0, slab 4
    // is empty and slab 5 holds positions 1 and 2.
    std::vector<int> start(slabs + 1, 0);
    for (const CQNLVoxel& v : m_Voxels)
        ++start[v.i - lo + 1];
    for (int s = 0; s < slabs; ++s)
        start[s + 1] += start[s];
    {
        // The scatter advances its positions, so it works on a copy; start is needed unchanged as
        // the slab bounds of the sort.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int v = 0; v < n; ++v)
            order[fill[m_Voxels[v].i - lo]++] = v;
    }
#pragma omp parallel for schedule(dynamic, 16) num_threads(std::max(1, omp_get_max_threads()))
    // Slabs occupy separate ranges of order, so the threads never write the same element.
    for (int s = 0; s < slabs; ++s)
        std::sort(order.begin() + start[s], order.begin() + start[s + 1], [this](int a, int b) {
            const CQNLVoxel &va = m_Voxels[a], &vb = m_Voxels[b];
            return va.j != vb.j ? va.j < vb.j : va.k < vb.k;
        });
    return order;
}

void CQNLExtMCGrid::SortVoxels()
{
    LinkSortedChain(LexicographicOrder());
}

// Expects each voxel index once. Sets sortedNext along the order, with -1 at the end, and stores
// the grid indices of the first voxel as the head of the chain. An empty order changes nothing.
void CQNLExtMCGrid::LinkSortedChain(const std::vector<int>& order)
{
    const int n = static_cast<int>(order.size());
    if (n == 0)
        return;
    for (int p = 0; p + 1 < n; ++p)
        m_Voxels[order[p]].sortedNext = order[p + 1];
    m_Voxels[order[n - 1]].sortedNext = -1;
    const CQNLVoxel& first = m_Voxels[order[0]];
    m_FirstVoxel[0] = first.i, m_FirstVoxel[1] = first.j, m_FirstVoxel[2] = first.k;
}

// Inverts the state of the crossings: slot 3 * voxel + axis receives the position of the crossing
// in m_Crossings, or -1 if there is none. If two crossings share a slot, the later one stays.
void CQNLExtMCGrid::RebuildCrossingMap()
{
    m_CrossingMap.assign(3 * m_Voxels.size(), -1);
    for (int p = 0; p < m_Crossings.GetNumPoints(); ++p) {
        const int state = m_Crossings.m_Points[p].state;
        if (state >= 0 && state < static_cast<int>(m_CrossingMap.size()))
            m_CrossingMap[state] = p;
    }
}

// Keeps the hits where the ray enters or leaves the union of nested or overlapping shells. It
// counts the depth from the normals, in the order of the list, so the hits must be sorted along
// the ray. Enter, enter, exit, exit gives depths 1, 2, 1, 0 and keeps the first and the last. The
// hits kept alternate between entry and exit, as the sign flips in the build steps require.
// Returns the number removed.
int CQNLExtMCGrid::RemoveSelfIntersections(CObjPtCloud* hits, int first, const float direction[3])
{
    std::vector<CQNLPt>& pts = hits->m_Points;
    int depth = 0, marked = 0;
    for (size_t h = first; h < pts.size(); ++h) {
        const float dot = pts[h].nx * direction[0] + pts[h].ny * direction[1] + pts[h].nz * direction[2];
        // A normal against the ray means entry; a normal at right angles to it counts as exit.
        const int next = dot < 0 ? depth + 1 : depth - 1;
        // An exit without an entry takes the depth to -1 and is dropped, and so is the entry that
        // brings it back to 0.
        if (!((depth == 0 && next == 1) || (depth == 1 && next == 0))) {
            pts[h].state = -1;
            ++marked;
        }
        depth = next;
    }
    if (marked > 0) {
        // Closes the gaps in place and in order, starting at this ray's first hit.
        size_t to = first;
        for (size_t h = first; h < pts.size(); ++h)
            if (pts[h].state != -1)
                pts[to++] = pts[h];
        pts.resize(pts.size() - marked);
    }
    return marked;
}

void CQNLExtMCGrid::IntersectRaySphere(const float start[3], const float direction[3], const float centre[3],
                                       float radius, CObjPtCloud* hits)
{
    float p[2][3];
    // A ray that just touches the sphere adds nothing; a single hit would leave all later grid
    // points of the ray inside.
    if (m_pMath->IntersectLineSphere(start, direction, centre, radius, p[0], p[1]) < 2)
        return;
    for (auto& q : p) {
        CQNLPt hit;
        hit.x = q[0], hit.y = q[1], hit.z = q[2];
        hit.nx = q[0] - centre[0], hit.ny = q[1] - centre[1], hit.nz = q[2] - centre[2];
        m_pMath->Normalize(hit.nx, hit.ny, hit.nz);
        hits->AddPoint(hit);
    }
}

// A capsule is convex, so a ray meets it in one interval. The hits with the cylinder and both end
// spheres are collected and the outermost two kept; those between them lie on parts of the
// surfaces hidden inside the capsule.
void CQNLExtMCGrid::IntersectRayCapsule(const float start[3], const float direction[3], const float a[3],
                                        const float b[3], float radius, CObjPtCloud* hits)
{
    float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    m_pMath->Normalize(u[0], u[1], u[2]);
    // The cylinder is made slightly longer at both ends so that it overlaps the spheres and a ray
    // through the seam does not slip between them.
    const float a2[3] = {a[0] - 0.0001f * u[0], a[1] - 0.0001f * u[1], a[2] - 0.0001f * u[2]};
    const float b2[3] = {b[0] + 0.0001f * u[0], b[1] + 0.0001f * u[1], b[2] + 0.0001f * u[2]};
    std::vector<CQNLPt> candidates;
    auto add = [&](const float* p, const float* from) {
        CQNLPt c;
        c.x = p[0], c.y = p[1], c.z = p[2];
        c.nx = p[0] - from[0], c.ny = p[1] - from[1], c.nz = p[2] - from[2];
        m_pMath->Normalize(c.nx, c.ny, c.nz);
        candidates.push_back(c);
    };
    float p[2][3];
    const int onCylinder = m_pMath->IntersectLineFiniteCylinder(start, direction, a2, b2, radius, p[0], p[1]);
    for (int h = 0; h < onCylinder; ++h) {
        float t, foot[3];
        // The surface normal on the cylinder points away from the nearest axis point, so that
        // point is the origin handed to add.
        m_pMath->PointLineDistance(p[h], a, b, &t, foot);
        add(p[h], foot);
    }
    for (const float* centre : {a, b}) {
        const int n = m_pMath->IntersectLineSphere(start, direction, centre, radius, p[0], p[1]);
        for (int h = 0; h < n; ++h)
            add(p[h], centre);
    }
    if (candidates.size() < 2)
        return;
    // Entry is the candidate lowest along the ray and exit the highest. If all are at the same
    // depth, candidate 0 is appended twice, which keeps the number of hits even.
    size_t lo = 0, hi = 0;
    auto along = [&](const CQNLPt& c) { return c.x * direction[0] + c.y * direction[1] + c.z * direction[2]; };
    for (size_t c = 1; c < candidates.size(); ++c) {
        if (along(candidates[c]) < along(candidates[lo]))
            lo = c;
        if (along(candidates[c]) > along(candidates[hi]))
            hi = c;
    }
    hits->AddPoint(candidates[lo]);
    hits->AddPoint(candidates[hi]);
}
