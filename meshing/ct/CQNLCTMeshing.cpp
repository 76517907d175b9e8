#include "meshing/ct/CQNLCTMeshing.h"

#include <omp.h>

#include <algorithm>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "ct/CQNLCTVoxelFile.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr int kMaxBlocks = 48;

enum RunStatus { kRunning = 0, kError = -1, kCancelled = 1, kFailed = 3 };

} // namespace

int CQNLCTMeshing::ReadHeader(CFile& file, int& width, int& height, int& bytesPerVoxel, int& slices, float& pixelSize,
                              float& sliceDistance)
{
    CQNLCTVoxelFile reader;
    CQNLCTVoxelHeader header;
    if (reader.ReadHeaderFields(file, header) != 0)
        return -1;
    width = header.width;
    height = header.height;
    bytesPerVoxel = header.bytesPerVoxel;
    slices = header.slices;
    pixelSize = header.pixelSize;
    sliceDistance = header.sliceDistance;
    m_pMonitor->LogText("Processing header succeeded\n");
    return 0;
}

int CQNLCTMeshing::PlanBlocks(int processors, int slices, int maxSlicesInMemory, std::vector<Range>& reading,
                              std::vector<Range>& meshing)
{
    int n = slices / kMaxBlocks;
    int blocks = kMaxBlocks;
    if (n < 1 || n < 4 * m_nSubvoxelDepth - 1) {
        blocks = 1;
        n = slices;
    }
    m_pMonitor->LogFormat("#slices = %d\n#procs = %d\n#blocks = %d\n#slices/block = %d\n#slices in memory = %d (max = %d)\n",
                          slices, processors, blocks, n, processors * n, maxSlicesInMemory);
    meshing.assign(size_t(blocks), Range(0, 0));
    reading.assign(size_t(blocks), Range(0, 0));
    for (int i = 0; i < blocks; ++i) {
        const int start = i == 0 ? 0 : meshing[size_t(i) - 1].second - 1;
        const int end = i == blocks - 1 ? slices : (i + 1) * n;
        meshing[size_t(i)] = {start, end};
    }
    const int o = m_nSubvoxelDepth >= 1 ? 2 * m_nSubvoxelDepth - 1 : 0;
    for (int i = 0; i < blocks; ++i) {
        const Range& m = meshing[size_t(i)];
        reading[size_t(i)] = {i == 0 ? 0 : std::max(0, m.first - o), i == blocks - 1 ? slices : std::min(slices, m.second + o)};
        m_pMonitor->LogFormat("block %2d: %3d <= reading < %3d, %3d <= meshing < %3d\n", i, reading[size_t(i)].first,
                              reading[size_t(i)].second, m.first, m.second);
    }
    return blocks;
}

void CQNLCTMeshing::PlaneIndex::Add(const CObjTriMesh& mesh, size_t from)
{
    for (size_t i = from; i < mesh.m_Points.size(); ++i)
        planes[Plane(mesh.m_Points[i].z)].push_back(int(i));
    points = mesh.m_Points.size();
    storage = mesh.m_Points.data();
}

void CQNLCTMeshing::SeamVertices(const CObjTriMesh& output, float z, float g, std::vector<int>& indices)
{
    const int k = m_Planes.Plane(z);
    for (int plane = k - 1; plane <= k + 1; ++plane) {
        const auto found = m_Planes.planes.find(plane);
        if (found == m_Planes.planes.end())
            continue;
        for (int i : found->second) {
            const float pz = output.m_Points[size_t(i)].z;
            if (pz >= z - g && pz <= z + g)
                indices.push_back(i);
        }
    }
}

void CQNLCTMeshing::MergeBlockMesh(CObjTriMesh& output, const CObjTriMesh& block, float zLow, float zHigh,
                                   float sliceDistance)
{
    if (block.GetNumPoints() == 0 || block.GetNumTriangles() == 0)
        return;
    output.m_Triangles.reserve(output.m_Triangles.size() + block.m_Triangles.size());
    output.m_Points.reserve(output.m_Points.size() + block.m_Points.size());
    const float g = 0.0015f * sliceDistance;
    // The output's vertices on the two seam planes, each carrying its index, in index order
    // (found through the plane index instead of a pass over every output vertex).
    if (m_Planes.output != &output || m_Planes.storage != output.m_Points.data() ||
        m_Planes.points != output.m_Points.size() || m_Planes.step != sliceDistance || !(sliceDistance > 0)) {
        m_Planes = PlaneIndex();
        m_Planes.output = &output;
        m_Planes.base = zLow;
        m_Planes.step = sliceDistance > 0 ? sliceDistance : 1.0f;
        m_Planes.Add(output, 0);
    }
    std::vector<int> seamIndices;
    SeamVertices(output, zLow, g, seamIndices);
    SeamVertices(output, zHigh, g, seamIndices);
    std::sort(seamIndices.begin(), seamIndices.end());
    seamIndices.erase(std::unique(seamIndices.begin(), seamIndices.end()), seamIndices.end());
    CObjPtCloud seam;
    seam.m_Points.reserve(seamIndices.size());
    for (int i : seamIndices) {
        CQNLPt copy = output.m_Points[size_t(i)];
        copy.state = i;
        seam.AddPoint(copy);
    }
    CQNLCloudGrid* grid = nullptr;
    if (seam.GetNumPoints() > 0) {
        seam.CalcBoundingBox();
        seam.UpdateGrid(3 * sliceDistance);
        grid = seam.GetGrid();
    }
    const size_t before = output.m_Points.size();
    std::vector<int> index(block.m_Points.size());
    for (size_t i = 0; i < block.m_Points.size(); ++i) {
        const CQNLPt& p = block.m_Points[i];
        const CQNLPt* match = nullptr;
        if (grid && (p.z < zLow + g || p.z > zHigh - g))
            match = grid->FindNearestPoint(p.x, p.y, p.z, g);
        if (match) {
            index[i] = match->state;
        } else {
            output.AddPoint(p);
            index[i] = output.GetNumPoints() - 1;
        }
    }
    for (CQNLMeshTri t : block.m_Triangles) {
        for (int& v : t.v)
            v = index[size_t(v)];
        output.AddTriangle(t);
    }
    m_Planes.Add(output, before);
}

int CQNLCTMeshing::MeshVoxelModel(const std::filesystem::path& path, float threshold, float xMin, float yMin,
                                  float zMin, CObjTriMesh& output)
{
    m_pMonitor->Log("path = " + path.string() + "\n");
    m_pMonitor->LogFormat("Threshold = %.3f, fXMin = %.3f, fYMin = %.3f, fZMin = %.3f\n", threshold, xMin, yMin, zMin);
    m_pMonitor->LogFormat("Subvoxel depth = %d, calibration factor = %.3f, loc dark mean = %d, loc bright mean = %d\n",
                          m_nSubvoxelDepth, m_fCalibration, m_nDarkCount, m_nBrightCount);
    output.m_Triangles.reserve(4000000);
    output.m_Points.reserve(2000000);
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) {
        m_pMonitor->LogText("Opening file failed!\n");
        return -1;
    }
    int width, height, bytes, slices;
    float pixel, distance;
    if (ReadHeader(file, width, height, bytes, slices, pixel, distance) != 0 || slices < 2)
        return -1;
    const int processors = omp_get_num_procs();
    const double mbPerSlice = double(width) * 6e-6 * double(height) * double(bytes);
    const int maxSlices = mbPerSlice > 0 ? int(kMemoryMaximumMB / mbPerSlice) : slices;
    m_pMonitor->LogFormat("MB/slice = %.2f, buffer size = %.2f MB\n", mbPerSlice, kMemoryMaximumMB);
    std::vector<Range> reading, meshing;
    const int blocks = PlanBlocks(processors, slices, maxSlices, reading, meshing);
    int overlapSlices = 0;
    CQNLCTVolume overlap;
    if (blocks >= 2) {
        overlapSlices = reading[0].second - reading[1].first;
        m_pMonitor->LogFormat("Overlap = %d slice(s)\n", overlapSlices);
        if (overlapSlices > maxSlices || overlap.Allocate(width, height, overlapSlices, bytes) != 0)
            return -1;
    }
    const int timer = m_pMonitor->StartTimer();
    m_Planes = PlaneIndex();
    int counter = -1;
    int status = kRunning;
    // One block object per thread, reused for each block the thread meshes: its volume, maps
    // and records keep their storage from block to block.
    const int threads = std::max(omp_get_max_threads(), 1);
    std::vector<std::unique_ptr<CCTMeshBlock>> threadBlocks(static_cast<size_t>(threads));

    // The blocks go in waves of one block per thread: between two waves, on the user-interface
    // thread, the bar shows the share of blocks begun. The run does not stop on ESC: the
    // progress call's answer is not looked at.
    for (int wave = 0; wave < blocks && status == kRunning; wave += threads) {
        QnlProgress().SetProgress(std::max(1, int(1000LL * wave / blocks)));
        const int waveEnd = std::min(blocks, wave + threads);
#pragma omp parallel for schedule(static)
        for (int iteration = wave; iteration < waveEnd; ++iteration) {
            int current;
#pragma omp flush
#pragma omp atomic read
            current = status;
            if (current != kRunning)
                continue;
            try {
                std::unique_ptr<CCTMeshBlock>& block = threadBlocks[size_t(omp_get_thread_num()) % threadBlocks.size()];
                if (!block)
                    block = std::make_unique<CCTMeshBlock>();
                int b = 0;
                bool ok = true;
#pragma omp critical
                {
                    b = ++counter;
                    const Range r = reading[size_t(b)], m = meshing[size_t(b)];
                    block->m_fXOrigin = xMin;
                    block->m_fYOrigin = yMin;
                    block->m_fZOrigin = float(r.first) * distance + zMin;
                    block->m_fPixelSize = pixel;
                    block->m_fSliceDistance = distance;
                    block->m_nReadingStart = r.first;
                    block->m_nMeshingStart = m.first - r.first;
                    block->m_nMeshingEnd = m.second - r.first;
                    block->m_fThreshold = threshold;
                    block->m_bVerbose = 0;
                    const int count = r.second - r.first;
                    // The memory maximum is checked before anything is allocated.
                    if (count > maxSlices) {
                        m_pMonitor->LogFormat("Block %d needs %d slices, more than the memory maximum of %d\n", b, count,
                                              maxSlices);
                        ok = false;
                    }
                    ok = ok && block->m_Volume.Allocate(width, height, count, bytes) == 0;
                    int k = 0;
                    if (ok && overlapSlices > 0 && b > 0) {
                        ok = block->m_Volume.CopySlices(overlap, 0, overlapSlices, 0) == 0;
                        k = overlapSlices;
                    }
                    ok = ok && block->m_Volume.ReadSlices(file, k, count - k) == 0;
                    if (ok && overlapSlices > 0 && b < blocks - 1)
                        ok = overlap.CopySlices(block->m_Volume, count - overlapSlices, overlapSlices, 0) == 0;
                }
                if (!ok) {
#pragma omp atomic write
                    status = kError;
#pragma omp flush
                    continue;
                }
                CObjTriMesh blockMesh, reduced;
                block->MeshBlock(m_nSubvoxelDepth, m_fCalibration, m_nDarkCount, m_nBrightCount, blockMesh);
                if (blockMesh.GetNumTriangles() > 0) {
                    CObjTriMesh* result = &blockMesh;
                    if (m_fTolerance > 0) {
                        CReduceSTLFunc reducer;
                        reducer.m_bProgress = 0;
                        reducer.ReduceMeshQuick(&blockMesh, &reduced, m_fTolerance * 0.5f, 0, m_fQuality, 1, 2, m_fLength);
                        result = &reduced;
                    }
                    const Range m = meshing[size_t(b)];
#pragma omp critical
                    MergeBlockMesh(output, *result, float(m.first) * distance + zMin, float(m.second - 1) * distance + zMin,
                                   distance);
                }
            } catch (const CCancelCalculationException&) {
#pragma omp atomic write
                status = kCancelled;
            } catch (...) {
#pragma omp atomic write
                status = kFailed;
            }
#pragma omp flush
        }
    }
    QnlProgress().SetProgress(0);

    file.Close();
    if (status == kError) {
        m_pMonitor->LogText("Error!!\n");
        return -1;
    }
    if (status == kCancelled)
        throw CCancelCalculationException();
    if (status == kFailed)
        throw 1;
    output.CalcBoundingBox();
    CQNLMeshFunc func;
    func.AlignNormals(&output, &output);
    m_pMonitor->LogFormat("Total:\t%.3f (%d threads)\n\n", m_pMonitor->GetElapsed(timer), omp_get_max_threads());
    return 0;
}
