// Space sampling (serial, normal-weighted and parallel) and grid sampling of point clouds.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <omp.h>

#include "core/model/CCancelException.h"
#include "fitting/CCalcFitLine.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Thins clouds by letting one point stand for its surroundings. In the three space samplings
// BeginSampling saves the source states in m_SavedStates and sets them to 1; a point still at 1
// when its turn comes yields a sample, and the neighbours found around it drop to 0. The states of
// the source are thus working marks during a run, and the records take their state from the saved
// copy. The parallel form does the same work in rounds over separated cells, while the grid form
// copies representatives chosen by the cloud's grid and uses no marks.
constexpr int kGrey = 0xC0C0C0;

// Mean position of the neighbourhood.
void MeanPosition(const std::vector<CQNLPt*>& nb, CQNLPt& rec)
{
    // Summed in double, since many float additions would lose low digits.
    double s[3] = {0, 0, 0};
    for (const CQNLPt* q : nb) {
        s[0] += q->x;
        s[1] += q->y;
        s[2] += q->z;
    }
    // The list must not be empty, or this divides by zero.
    const double n = static_cast<double>(nb.size());
    rec.x = static_cast<float>(s[0] / n);
    rec.y = static_cast<float>(s[1] / n);
    rec.z = static_cast<float>(s[2] / n);
}

// Sum of the neighbourhood's normals, normalised; (0, 0, 0) for a zero sum.
void MeanNormal(const CQNLMathCore& math, const std::vector<CQNLPt*>& nb, CQNLPt& rec)
{
    float n[3] = {0, 0, 0};
    for (const CQNLPt* q : nb) {
        n[0] += q->nx;
        n[1] += q->ny;
        n[2] += q->nz;
    }
    // Opposite normals such as (0, 0, 1) and (0, 0, -1) cancel and end here.
    if (math.Normalize(n[0], n[1], n[2]) != 0)
        n[0] = n[1] = n[2] = 0.0f;
    rec.nx = n[0];
    rec.ny = n[1];
    rec.nz = n[2];
}

} // namespace

// Uses cells of three average point distances, so a distance of 0.5 asks for cells of 1.5. Callers
// fetch the grid pointer only after this call.
void CQNLPtCloudFunc::PrepareGrid(CObjPtCloud* cloud)
{
    const float cube = 3.0f * cloud->GetAvgPointDistance();
    // The grid is built over the stored box, so the box must hold every point.
    if (!cloud->GetGrid() || std::fabs(cloud->GetGrid()->GetCubeSize() - cube) > 0.001f)
        cloud->CalcBoundingBox();
    cloud->UpdateGrid(cube);
}

// Common start of the space samplings. m_SavedStates is matched to the points by index, so the
// source must not be reordered or resized until the run ends. The neighbour lists also hold
// pointers to its points, so src and out need to be different clouds.
void CQNLPtCloudFunc::BeginSampling(CObjPtCloud* src, CObjPtCloud* out)
{
    const int n = src->GetNumPoints();
    m_SavedStates.resize(n);
    PrepareGrid(src);
    out->m_Points.reserve(out->m_Points.size() + n);
    for (int i = 0; i < n; ++i) {
        m_SavedStates[i] = src->m_Points[i].state;
        src->m_Points[i].state = 1;
    }
}

// Builds the sample for p from its non-empty neighbourhood. The prior state is passed in because
// p.state already serves as a mark. It writes no member, which lets the parallel sampling call it
// from several threads.
CQNLPt CQNLPtCloudFunc::NormalSampleRecord(const CQNLPt& p, const std::vector<CQNLPt*>& nb, int average,
                                           int priorState) const
{
    CQNLPt rec = p;
    if (average == 1)
        MeanPosition(nb, rec);
    MeanNormal(*m_pMath, nb, rec);
    rec.colour = kGrey;
    rec.state = priorState;
    return rec;
}

// Goes through the points in index order, so the order decides which ones survive: with spacing
// 0.5, x values 0, 0.4, 1.0 and 1.3 give samples at 0 and 1.0. Modes 1, 2 and 3 take the normal
// from a plane fit, a line fit or the mean normal; other modes keep the point's own, or zero when
// positions are averaged.
void CQNLPtCloudFunc::SpaceSample(CObjPtCloud* src, CObjPtCloud* out, float spacing, int average, int normalMode)
{
    const int n = src->GetNumPoints();
    if (n == 0)
        return;
    BeginSampling(src, out);
    const CQNLCloudGrid* grid = src->GetGrid();
    CCalcFitPlane planeFit;
    CCalcFitLine lineFit;
    for (int i = 0; i < n; ++i) {
        CQNLPt& p = src->m_Points[i];
        // Already covered by an earlier sample.
        if (p.state != 1)
            continue;
        m_Neighbours.clear();
        grid->GetPointsInRadius(p.x, p.y, p.z, m_Neighbours, spacing);
        for (CQNLPt* q : m_Neighbours)
            q->state = 0;
        CQNLPt rec = p;
        if (average == 1) {
            MeanPosition(m_Neighbours, rec);
            // The point's own normal does not belong to the averaged position; the modes below may
            // set a new one.
            rec.nx = rec.ny = rec.nz = 0.0f;
            rec.colour = kGrey;
        }
        float centre[3];
        // Preset with the point's normal, which therefore stands when there are fewer than three
        // neighbours and no plane is fitted.
        float normal[3] = {p.nx, p.ny, p.nz};
        const int count = static_cast<int>(m_Neighbours.size());
        if (normalMode == 1) {
            if (count >= 3)
                planeFit.FitPlanePtrs(m_Neighbours, centre, normal);
            rec.nx = normal[0];
            rec.ny = normal[1];
            rec.nz = normal[2];
        } else if (normalMode == 2) {
            float d[3];
            if (count >= 2 && lineFit.FitLinePtrs(m_Neighbours, centre, d) == 0) {
                // The line direction turned by 90 degrees in x-y: direction (1, 0) gives normal
                // (0, 1).
                rec.nx = -d[1];
                rec.ny = d[0];
                rec.nz = 0.0f;
            } else {
                // Needed because averaging has zeroed the record's normal.
                rec.nx = p.nx;
                rec.ny = p.ny;
                rec.nz = p.nz;
            }
        } else if (normalMode == 3) {
            MeanNormal(*m_pMath, m_Neighbours, rec);
        }
        rec.state = m_SavedStates[i];
        out->AddPoint(rec);
    }
    // Puts the caller's states back over the marks.
    for (int i = 0; i < n; ++i)
        src->m_Points[i].state = m_SavedStates[i];
    out->CalcBoundingBox();
}

// Differs from the plain sampling in that a neighbour must also pass the normal test, so with a
// positive minDot the two faces of a thin wall, with opposite normals, do not absorb each other.
void CQNLPtCloudFunc::SpaceSampleWithNormals(CObjPtCloud* src, CObjPtCloud* out, float spacing, int average,
                                             float minDot)
{
    const int n = src->GetNumPoints();
    // Set before the early return, so an empty result carries the flag too.
    out->m_bHasNormals = src->m_bHasNormals;
    if (n == 0)
        return;
    BeginSampling(src, out);
    const CQNLCloudGrid* grid = src->GetGrid();
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = src->m_Points[i];
        if (p.state != 1)
            continue;
        m_Neighbours.clear();
        grid->GetPointsInRadiusWithNormal(p.x, p.y, p.z, p.nx, p.ny, p.nz, m_Neighbours, spacing, minDot);
        for (CQNLPt* q : m_Neighbours)
            q->state = 0;
        // A point whose own normal fails the test (a zero normal with minDot > 0) still stands
        // for itself.
        if (m_Neighbours.empty())
            m_Neighbours.push_back(&src->m_Points[i]);
        // Cleared explicitly, since the point may be missing from its own neighbour list.
        src->m_Points[i].state = 0;
        out->AddPoint(NormalSampleRecord(p, m_Neighbours, average, m_SavedStates[i]));
    }
    out->CalcBoundingBox();
}

namespace {

// The sort key of a point's cell: the colour (parity of the three cell indices) first, then the
// cell indices. 20 bits per axis.
struct CellKey {
    // Colour in bits 60 to 62, then 20 bits each for the x, y and z cell: 63 bits in all.
    uint64_t key;
    int index;
    // The index breaks ties, so the points of a cell come out in source order although std::sort
    // is not stable.
    bool operator<(const CellKey& o) const { return key != o.key ? key < o.key : index < o.index; }
};

constexpr int kAxisBits = 20;
constexpr uint64_t kAxisCells = uint64_t(1) << kAxisBits;

} // namespace

// Sorts the points into cells and handles the eight colours one after another, sharing the cells
// of one colour among the threads. Returns 0 when complete and -1 when cancelled or when an
// exception was caught.
int CQNLPtCloudFunc::SpaceSampleParallel(CObjPtCloud* src, CObjPtCloud* out, float spacing, int average,
                                         float minDot, unsigned char progress)
{
    const int n = src->GetNumPoints();
    out->m_bHasNormals = src->m_bHasNormals;
    if (n == 0)
        return 0;
    BeginSampling(src, out);
    const CQNLCloudGrid* grid = src->GetGrid();

    // Cells four spacings wide: two cells of the same colour are one whole cell apart, so no
    // point of one is within the spacing of a point of the other. Inside a cell the points go
    // in index order as in the serial sampling; only the bands along the cell borders differ.
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    float hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (const CQNLPt& p : src->m_Points) {
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    // The small addend keeps the edge above zero for a zero spacing, as it is a divisor below.
    double edge = std::max(static_cast<double>(spacing), 0.0) * 4.0 + 1e-6;
    // Widens the cells if the cloud would need more than 20 bits per axis: spacing 0.001 over an
    // extent of 10000 would take about 2.5 million cells, so the edge grows from 0.004 to about
    // 0.0095.
    for (int a = 0; a < 3; ++a)
        edge = std::max(edge, (static_cast<double>(hi[a]) - lo[a]) / static_cast<double>(kAxisCells - 2));
    std::vector<CellKey> keys(n);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = src->m_Points[i];
        const float c[3] = {p.x, p.y, p.z};
        uint64_t cell[3];
        for (int a = 0; a < 3; ++a)
            cell[a] = std::min<uint64_t>(static_cast<uint64_t>((c[a] - lo[a]) / edge), kAxisCells - 1);
        // Cell (3, 4, 5) has parities 1, 0, 1 and so colour 5.
        const uint64_t colour = (cell[0] & 1) | ((cell[1] & 1) << 1) | ((cell[2] & 1) << 2);
        keys[i] = {(colour << (3 * kAxisBits)) | (cell[0] << (2 * kAxisBits)) | (cell[1] << kAxisBits) | cell[2], i};
    }
    std::sort(keys.begin(), keys.end());
    std::vector<int> cellStart;
    for (int i = 0; i < n; ++i)
        if (i == 0 || keys[i].key != keys[i - 1].key)
            cellStart.push_back(i);
    const int cells = static_cast<int>(cellStart.size());
    // The closing entry lets cell c span cellStart[c] to cellStart[c + 1] for the last cell too.
    cellStart.push_back(n);
    std::vector<int> colourStart(9, cells);
    // Going backwards leaves the lowest cell of a colour in its entry.
    for (int c = cells - 1; c >= 0; --c)
        colourStart[keys[cellStart[c]].key >> (3 * kAxisBits)] = c;
    // A colour without cells takes the next one's start and so gets an empty range. With three
    // cells of colour 0 and two of colour 5, entries 1 to 4 become 3, like entry 5.
    for (int colour = 7; colour >= 0; --colour)
        colourStart[colour] = std::min(colourStart[colour], colourStart[colour + 1]);

    std::vector<std::vector<CQNLPt>> cellOut(cells);
    std::atomic<int> visited{0};
    // 0 while running, 2 after a cancellation, 3 after another exception.
    std::atomic<int> status{0};
    // The calling thread also looks for ESC between the rounds, so a cancellation is seen even
    // when thread 0 found no cell of its own in a round.
    auto pollCancel = [&] {
        if (progress != 1)
            return;
        // Progress in thousandths; the 64-bit product is needed because the int one would overflow
        // above about 2.1 million points.
        QnlUI().ShowProgress(static_cast<int>(static_cast<int64_t>(visited.load()) * 1000 / n));
        if (QnlUI().PumpEventsCheckCancel())
            throw CCancelException();
    };
    for (int colour = 0; colour < 8 && status.load() == 0; ++colour) {
        try {
            pollCancel();
        } catch (const CCancelException&) {
            status.store(2);
            break;
        }
#pragma omp parallel
        {
            // One list per thread; the shared m_Neighbours would be overwritten by the others.
            std::vector<CQNLPt*> nb;
#pragma omp for schedule(dynamic, 16)
            for (int c = colourStart[colour]; c < colourStart[colour + 1]; ++c) {
                // An OpenMP loop cannot be left with break, so the remaining cells are skipped one
                // by one.
                if (status.load(std::memory_order_relaxed) != 0)
                    continue;
                // An exception must not leave the parallel region, so it is turned into a status.
                try {
                    const int first = cellStart[c], last = cellStart[c + 1];
                    visited.fetch_add(last - first, std::memory_order_relaxed);
                    // Thread 0 is the calling thread, the only one that touches the user
                    // interface.
                    if (omp_get_thread_num() == 0)
                        pollCancel();
                    for (int k = first; k < last; ++k) {
                        const int i = keys[k].index;
                        CQNLPt& p = src->m_Points[i];
                        // Only this cell's thread changes the states of its points in this round.
                        if (std::atomic_ref<int>(p.state).load(std::memory_order_relaxed) != 1)
                            continue;
                        nb.clear();
                        grid->GetPointsInRadiusWithNormal(p.x, p.y, p.z, p.nx, p.ny, p.nz, nb, spacing, minDot);
                        // Neighbours in cells of other colours may be cleared by two threads at
                        // once; both write 0.
                        for (CQNLPt* q : nb)
                            std::atomic_ref<int>(q->state).store(0, std::memory_order_relaxed);
                        std::atomic_ref<int>(p.state).store(0, std::memory_order_relaxed);
                        if (nb.empty())
                            nb.push_back(&p);
                        // A cell is handled by one thread, so its list needs no lock.
                        cellOut[c].push_back(NormalSampleRecord(p, nb, average, m_SavedStates[i]));
                    }
                } catch (const CCancelException&) {
                    status.store(2);
                } catch (...) {
                    status.store(3);
                }
            }
        }
    }
    // Joining by cell number makes the order of a completed run independent of thread timing.
    // After a stop, out holds the records made so far and its box is not updated.
    for (const std::vector<CQNLPt>& records : cellOut)
        out->m_Points.insert(out->m_Points.end(), records.begin(), records.end());
    if (status.load() != 0)
        return -1;
    out->CalcBoundingBox();
    return 0;
}

// Appends copies of the representatives that the grid yields for this cell size. Returns -1, with
// out untouched, when there are none.
int CQNLPtCloudFunc::ExtractFilteredPoints(CObjPtCloud* src, float cubeSize, CObjPtCloud* out)
{
    if (src->GetNumPoints() == 0)
        return -1;
    if (!src->GetGrid() || std::fabs(src->GetGrid()->GetCubeSize() - cubeSize) > 0.001f)
        src->CalcBoundingBox();
    m_Neighbours.clear();
    src->GetGridRepresentatives(cubeSize, m_Neighbours);
    if (m_Neighbours.empty())
        return -1;
    out->m_Points.reserve(out->m_Points.size() + m_Neighbours.size());
    for (const CQNLPt* p : m_Neighbours)
        out->AddPoint(*p);
    out->CalcBoundingBox();
    // These values may describe out as it was before the points were appended, so they are
    // dropped.
    out->DeleteGrid();
    out->m_fAvgPointDistance = -1.0f;
    out->m_bCenterValid = false;
    return 0;
}
