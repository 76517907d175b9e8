/*
 * Moves the vertices of a mesh onto the edge found in a CT volume, each along its smoothed normal.
 * The volume is read in overlapping slabs of slices, so the vertices are visited by ascending z
 * and gathered into batches that the loaded slab can serve. A batch runs in parallel: each vertex
 * samples its line, merges close samples, finds the edge and stores its new position. Counters and
 * failures meet in the shared run state, which the calling thread evaluates between the parallel
 * loops. Normals and visiting order are fixed before the first vertex moves.
 */
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "ct/CQNLCTContour.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Vertices run in one parallel loop between two progress updates.
constexpr int kProgressChunk = 4096;

// Gives a mesh's vertex list to a point cloud for the lifetime of the loan (also when an
// exception passes).
class CVertexLoan {
public:
    // Swapping copies no vertex and leaves their addresses unchanged. During the loan the mesh
    // holds the cloud's former list, so nothing may rely on the mesh's vertices until the
    // destructor swaps back.
    CVertexLoan(CObjTriMesh& mesh, CObjPtCloud& cloud) : m_Mesh(mesh), m_Cloud(cloud) { m_Mesh.m_Points.swap(m_Cloud.m_Points); }
    ~CVertexLoan() { m_Mesh.m_Points.swap(m_Cloud.m_Points); }
    // A copy would swap the lists once more when destroyed and undo the return.
    CVertexLoan(const CVertexLoan&) = delete;
    CVertexLoan& operator=(const CVertexLoan&) = delete;

private:
    CObjTriMesh& m_Mesh;
    CObjPtCloud& m_Cloud;
};

} // namespace

// The working data of one run, shared by the threads of a batch.
struct CQNLCTContour::RunState {
    CObjTriMesh* mesh = nullptr;
    int method = 0;
    float valueScale = 255;
    std::vector<float> normals;
    std::vector<int> order;  // vertex indices by ascending z
    // Plain counters like this one are changed by the threads within the critical section
    // ct_contour.
    int done = 0;
    int changed = 0;
    // Atomic, because the threads add to it outside the critical section.
    std::atomic<long long> merged{0};
    int outcomes[5] = {0, 0, 0, 0, 0};  // indexed by -outcome: ok, QR failed, QR invalid, segmentation, calibration
    // 0 while all is well; ProcessVertex stores 3 when an exception reaches it, and the other
    // threads then skip their remaining vertices.
    std::atomic<int> failure{0};
    std::map<int, int> sampleCounts;  // samples of a processed vertex -> vertices
    std::map<int, int> runLengths;    // run length of a moved vertex -> vertices
};

// Builds a normal per vertex from its triangles, then adds the normals of all vertices within the
// radius and normalizes again. Without a grid the result stays at the unsmoothed vertex normals.
void CQNLCTContour::SmoothNormals(CObjTriMesh& mesh, float radius, std::vector<float>& normals)
{
    const int n = mesh.GetNumPoints();
    // This copy stays untouched during the smoothing, so a thread reads unsmoothed neighbours
    // whatever the others have already written to normals.
    std::vector<float> sum(3 * size_t(n), 0.0f);
    for (int t = 0; t < mesh.GetNumTriangles(); ++t) {
        float tn[3];
        mesh.CalcTriangleNormal(t, tn);
        for (int c = 0; c < 3; ++c) {
            const int v = mesh.m_Triangles[size_t(t)].v[c];
            for (int a = 0; a < 3; ++a)
                sum[3 * size_t(v) + a] += tn[a];
        }
    }
    for (int v = 0; v < n; ++v)
        m_pMath->Normalize(sum[3 * size_t(v)], sum[3 * size_t(v) + 1], sum[3 * size_t(v) + 2]);
    normals = sum;
    if (n == 0)
        return;
    // Must be taken before the loan, while the mesh still has its vertices.
    const float cell = 3.0f * mesh.GetAverageEdgeLength();
    CObjPtCloud cloud;
    // Declared after the cloud and so destroyed before it: the vertices are back in the mesh when
    // the cloud goes, on the early return as well.
    CVertexLoan loan(mesh, cloud);
    cloud.CalcBoundingBox();
    cloud.UpdateGrid(cell);
    const CQNLCloudGrid* grid = cloud.GetGrid();
    if (!grid)
        return;
    const CQNLPt* base = cloud.m_Points.data();
#pragma omp parallel for schedule(static)
    for (int v = 0; v < n; ++v) {
        std::vector<CQNLPt*> near;
        const CQNLPt& p = base[v];
        grid->GetPointsInRadius(p.x, p.y, p.z, near, radius);
        float* out = &normals[3 * size_t(v)];
        for (const CQNLPt* q : near) {
            // The grid returns pointers into the borrowed list, so the distance from its start is
            // the vertex index.
            const size_t w = size_t(q - base);
            // The vertex's own normal is already in out; adding it here would count it twice.
            if (w == size_t(v))
                continue;
            for (int a = 0; a < 3; ++a)
                out[a] += sum[3 * w + a];
        }
        m_pMath->Normalize(out[0], out[1], out[2]);
    }
}

int CQNLCTContour::CheckOverlap(const CObjTriMesh& source) const
{
    float b[6];
    source.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float model[6] = {m_fXMin, m_fXMax, m_fYMin, m_fYMax, m_fZMin, m_fZMax};
    // Two ranges are apart when one begins beyond the other's end. Boxes that just touch pass: 0
    // to 5 against 5 to 9 counts as overlapping.
    for (int a = 0; a < 3; ++a)
        if (b[2 * a] > model[2 * a + 1] || model[2 * a] > b[2 * a + 1])
            return -1;
    return 0;
}

int CQNLCTContour::Optimize(CObjTriMesh& source, int method, float normalRadiusFactor, float lineHalfLengthFactor,
                            float minDistFactor, float s1, float s2, float s3, float calibration, float maxBufferMB,
                            const std::filesystem::path& path, CObjTriMesh& result)
{
    CQNLMonitor& log = *m_pMonitor;
    log.LogText(method == 1 ? "Method = local threshold\n" : "Method = max gradient\n");
    log.LogFormat("Normal radius factor = %.2f\n", normalRadiusFactor);
    log.LogFormat("Line half length factor = %.2f\n", lineHalfLengthFactor);
    log.LogFormat("Min dist line points factor = %.2f\n", minDistFactor);
    log.LogFormat("Threshold1 = %.2f\n", s1);
    log.LogFormat("Threshold2 = %.2f\n", s2);
    log.LogFormat("Threshold3 = %.2f\n", s3);
    log.LogFormat("Calibration = %.2f\n", calibration);
    log.LogFormat("Max buffer size = %.2f MB\n", maxBufferMB);
    if (ReadHeader(path) != 0 || CheckOverlap(source) != 0)
        return Release(-1);

    RunState run;
    run.method = method;
    // The largest grey value of a voxel: 255 for one byte, 65535 for two. Dividing by it brings
    // samples to 0 to 1.
    run.valueScale = float(std::pow(2.0, 8.0 * m_nBytesPerVoxel) - 1.0);
    // PlanSlabs derives the slab overlap from this length, so it must be set first. The pixel size
    // comes from the header read above.
    m_fLineHalfLength = m_fPixelSize * lineHalfLengthFactor;
    m_fCalibration = calibration;
    const int bufferSlices = CalcSlabSlices(maxBufferMB);
    log.LogFormat("numVolSlices = %d\n", bufferSlices);
    const bool planned = PlanSlabs(bufferSlices);
    log.LogFormat("depth = %d\n", m_nDepth);
    if (!planned)
        return Release(-1);

    // The caller may pass one mesh as both source and result, which is then changed in place.
    // Failures up to here leave the result as it was.
    if (&result != &source)
        result = source;
    m_nChangedVertices = 0;
    m_fMinSampleDistance = m_fPixelSize * minDistFactor;
    m_fThreshold[0] = s1;
    m_fThreshold[1] = s2;
    m_fThreshold[2] = s3;
    int timer = log.StartTimer();
    SmoothNormals(result, m_fPixelSize * normalRadiusFactor, run.normals);
    log.LogElapsed(timer, "Smoothing normals");

    timer = log.StartTimer();
    const int count = result.GetNumPoints();
    run.mesh = &result;
    run.order.resize(size_t(count));
    for (int v = 0; v < count; ++v)
        run.order[size_t(v)] = v;
    // Ascending z lets the slabs move forward without ever reloading an earlier one. Vertices of
    // equal z keep their index order.
    std::stable_sort(run.order.begin(), run.order.end(),
                     [&result](int a, int b) { return result.m_Points[size_t(a)].z < result.m_Points[size_t(b)].z; });
    log.LogElapsed(timer, "Z-sorting " + std::to_string(count) + " vertices");

    if (m_Slab.Allocate(m_nWidth, m_nHeight, m_nBufferSlices, m_nBytesPerVoxel) != 0 ||
        m_Overlap.Allocate(m_nWidth, m_nHeight, m_nOverlap, m_nBytesPerVoxel) != 0)
        return Release(-1);
    timer = log.StartTimer();

    // Walk the vertices in z order; a vertex the loaded slab cannot handle closes the pending
    // batch and loads slabs until one holds its whole line. The last vertex is no exception:
    // it, too, is processed with a slab that holds its samples.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int s = SliceOf(result.m_Points[size_t(run.order[size_t(i)])].z);
        if (CanHandle(s))
            continue;
        // The pending vertices need the voxels still loaded, so they run before LoadNextSlab
        // replaces any. At the first vertex no slab is loaded and the batch is empty.
        ProcessBatch(run, n, i);
        while (!CanHandle(s))
            if (LoadNextSlab(i, s) != 0)
                return Release(-1);
        n = i;
    }
    ProcessBatch(run, n, count);
    log.LogElapsed(timer, "Processing all vertices");

    LogStatistics(run, method);
    m_nChangedVertices = run.changed;
    // The voxel buffers are no longer needed once the vertices have moved. What the mesh derives
    // from its positions is then renewed.
    Release(0);
    result.CalcBoundingBox();
    result.DeleteMeshGrid();
    result.CalcAvgEdgeLength();
    result.BuildEdges();
    result.CalcNormals();
    return 0;
}

// Processes the entries from to to - 1 of the z order. With 10000 entries the parallel loops take
// 4096, 4096 and 1808 of them.
void CQNLCTContour::ProcessBatch(RunState& run, int from, int to)
{
    if (to <= from)
        return;
    m_pMonitor->LogFormat("Processing points %d...%d\n", from, to - 1);
    const int total = int(run.order.size());
    for (int chunk = from; chunk < to; chunk += kProgressChunk) {
        const int end = std::min(to, chunk + kProgressChunk);
#pragma omp parallel for schedule(static)
        for (int i = chunk; i < end; ++i)
            ProcessVertex(run, run.order[size_t(i)]);
        // The bar belongs to the user-interface thread: it moves between the parallel loops.
        QnlProgress().SetProgress(int(int64_t(run.done) * 1000 / std::max(total, 1)));
        if (run.failure.load() != 0)
            break;
    }
    // The failure is turned into an exception here, on the calling thread, because none may leave
    // a parallel region. Release comes first, since the throw skips the ones in Optimize.
    if (const int kind = run.failure.load(); kind != 0) {
        m_pMonitor->LogFormat("exType = %d\n", kind);
        if (kind == 3) {
            Release(-1);
            throw CStepFailure();
        }
    }
}

void CQNLCTContour::ProcessVertex(RunState& run, int index) const
{
    if (run.failure.load() != 0)
        return;
    try {
#pragma omp critical(ct_contour)
        ++run.done;
        float* p = &run.mesh->m_Points[size_t(index)].x;
        const float* nrm = &run.normals[3 * size_t(index)];
        // The line runs from half its length behind the vertex to half its length in front, along
        // the normal.
        const float start[3] = {p[0] - m_fLineHalfLength * nrm[0], p[1] - m_fLineHalfLength * nrm[1],
                                p[2] - m_fLineHalfLength * nrm[2]};
        std::vector<float> positions, values;
        SampleRay(start, nrm, positions, values);
        for (float& v : values)
            v /= run.valueScale;
        run.merged += MergeCloseSamples(positions, values);
        const int m = int(values.size());
#pragma omp critical(ct_contour)
        ++run.sampleCounts[m];
        if (m < 2)
            return;
        // The seed is the sample nearest to the vertex, where the edge search begins; of equally
        // near ones the first wins.
        int seed = 0;
        float best = -1;
        for (int k = 0; k < m; ++k) {
            const float* P = &positions[3 * size_t(k)];
            const float d = (P[0] - p[0]) * (P[0] - p[0]) + (P[1] - p[1]) * (P[1] - p[1]) + (P[2] - p[2]) * (P[2] - p[2]);
            if (best < 0 || d < best) {
                best = d;
                seed = k;
            }
        }
        std::vector<float> t, g;
        if (BuildGradientProfile(positions, values, t, g) == 0)
            return;
        float moved[3];
        int outcome = 0;
        if (run.method == 1) {
            outcome = LocalThreshold(positions, values, seed, moved);
        } else {
            float tEdge = 0;
            int runLength = 0;
            outcome = MaxGradient(t, g, seed, tEdge, runLength);
            if (outcome == kOk) {
#pragma omp critical(ct_contour)
                ++run.runLengths[runLength];
                // Arc length counts from the first remaining sample, not from the start of the
                // line, so tEdge is added to that sample.
                for (int a = 0; a < 3; ++a)
                    moved[a] = positions[size_t(a)] + tEdge * nrm[a];
            }
        }
        // A local threshold whose bracket fails (-1) is no outcome of the edge search.
        if (run.method != 1 || outcome == kSegmentationError) {
#pragma omp critical(ct_contour)
            ++run.outcomes[-outcome];
        }
        if (outcome != kOk)
            return;
#pragma omp critical(ct_contour)
        {
            // The order lists each vertex once, so no other thread of the batch works on this one.
            p[0] = moved[0];
            p[1] = moved[1];
            p[2] = moved[2];
            ++run.changed;
        }
    } catch (...) {
        // Catches everything, since an exception that left the parallel loop would end the
        // program.
        run.failure.store(3);
    }
}

void CQNLCTContour::LogStatistics(const RunState& run, int method) const
{
    CQNLMonitor& log = *m_pMonitor;
    const int count = int(run.order.size());
    if (!run.sampleCounts.empty()) {
        // Counts nobody had are listed with 0, so the table runs without gaps from 0 to the
        // largest count.
        for (int c = 0; c <= run.sampleCounts.rbegin()->first; ++c) {
            const auto it = run.sampleCounts.find(c);
            log.LogFormat("%d intersection points: %d mesh points\n", c, it == run.sampleCounts.end() ? 0 : it->second);
        }
        if (!run.runLengths.empty())
            for (int c = 0; c <= run.runLengths.rbegin()->first; ++c) {
                const auto it = run.runLengths.find(c);
                log.LogFormat("%d segmented points: %d mesh points\n", c, it == run.runLengths.end() ? 0 : it->second);
            }
    }
    if (count > 0)
        log.LogFormat("deleting close neighbors on average: %.2f\n", double(run.merged.load()) / double(count));
    // The local threshold counts its vertices without a crossing as segmentation errors.
    if (method != 1 || run.outcomes[-kSegmentationError] > 0)
        log.LogFormat("QR failed: %d, QR invalid: %d, segmentation error: %d, calibration error: %d, ok: %d\n",
                      run.outcomes[1], run.outcomes[2], run.outcomes[3], run.outcomes[4], run.outcomes[0]);
    log.LogFormat("%d/%d vertices changed, %d unchanged\n", run.changed, count, count - run.changed);
}
