#include "meshing/ct/CQNLCTMeshing.h"

#include <omp.h>

#include <algorithm>
#include <new>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "ct/CQNLCTVoxelFile.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/LargePages.h"

namespace {

constexpr int kMaxBlocks = 48;
constexpr int kBlocksPerThreadInWave = 2;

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
    // Each block's slices are read by the thread that meshes it, with a file of its own, at the
    // block's place in the file: the threads read side by side instead of one after the other.
    const size_t sliceBytes = size_t(width) * size_t(height) * size_t(bytes);
    const uint64_t voxelStart = file.GetPosition();
    file.Close();
    if (blocks >= 2) {
        const int overlapSlices = reading[0].second - reading[1].first;
        m_pMonitor->LogFormat("Overlap = %d slice(s)\n", overlapSlices);
        if (overlapSlices > maxSlices)
            return -1;
    }
    // The memory maximum is checked before anything is allocated.
    for (int b = 0; b < blocks; ++b) {
        const int count = reading[size_t(b)].second - reading[size_t(b)].first;
        if (count > maxSlices) {
            m_pMonitor->LogFormat("Block %d needs %d slices, more than the memory maximum of %d\n", b, count, maxSlices);
            m_pMonitor->LogText("Error!!\n");
            return -1;
        }
    }
    const int timer = m_pMonitor->StartTimer();
    // At depth 0 one-byte voxels are meshed as the file holds them (else they are widened into
    // the block's volume); without reduction each block's mesh is left in the arrays of the
    // thread that meshed it.
    const bool fromBytes = m_nSubvoxelDepth == 0 && bytes == 1;
    const bool inThreadArrays = fromBytes && !(m_fTolerance > 0);
    // Each block's mesh (reduced when asked), joined in block order after the last wave. At
    // depth 0 without reduction it lies in the arrays of the thread that meshed it.
    std::vector<CObjTriMesh> blockMeshes(static_cast<size_t>(blocks));
    struct CThreadPart {
        int thread = -1;
        size_t firstPoint = 0, points = 0, firstTriangle = 0, triangles = 0;
    };
    std::vector<CThreadPart> threadParts(static_cast<size_t>(blocks));
    int counter = -1;
    int status = kRunning;
    // One block object per thread, reused for each block the thread meshes: its volume, maps
    // and records keep their storage from block to block.
    const int threads = std::max(omp_get_max_threads(), 1);
    std::vector<std::unique_ptr<CCTMeshBlock>> threadBlocks(static_cast<size_t>(threads));
    std::vector<CFile> threadFiles(static_cast<size_t>(threads));

    // The calling thread's block object, made on first use.
    auto threadSlot = [&threadBlocks]() { return int(size_t(omp_get_thread_num()) % threadBlocks.size()); };
    auto threadBlock = [&threadBlocks, &threadSlot]() -> CCTMeshBlock& {
        std::unique_ptr<CCTMeshBlock>& block = threadBlocks[size_t(threadSlot())];
        if (!block)
            block = std::make_unique<CCTMeshBlock>();
        return *block;
    };
    // Cell layers of a block at depth 0.
    auto layers = [&](int b) { return std::max(0, meshing[size_t(b)].second - meshing[size_t(b)].first - 1); };

    // The blocks go in waves of two blocks per thread, each taken by the next thread free: a
    // thread done with one block reads its next while the others still mesh, instead of all
    // threads queueing for the file at the start of a wave. Between two waves, on the
    // user-interface thread, the bar shows the share of blocks begun; ESC there ends the run
    // before the next wave.
    for (int wave = 0; wave < blocks && status == kRunning; wave += kBlocksPerThreadInWave * threads) {
        if (QnlProgress().SetProgress(std::max(1, int(1000LL * wave / blocks)))) {
            status = kCancelled;
            break;
        }
        const int waveEnd = std::min(blocks, wave + kBlocksPerThreadInWave * threads);
        // At depth 0 the blocks of a wave are cut into pieces, about two per thread over the
        // wave's cell layers: the threads done first (the last read, a taller last block) take
        // the pieces left. The pieces give the same block mesh.
        int waveLayers = 0;
        for (int b = wave; b < waveEnd; ++b)
            waveLayers += layers(b);
#pragma omp parallel for schedule(dynamic, 1)
        for (int iteration = wave; iteration < waveEnd; ++iteration) {
            int current;
#pragma omp flush
#pragma omp atomic read
            current = status;
            if (current != kRunning)
                continue;
            try {
                CCTMeshBlock* block = &threadBlock();
                int b = 0, count = 0;
                bool ok = true;
                std::vector<unsigned char>& raw = block->m_FileBytes;
                // The next block in file order is taken here; its bytes are read outside.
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
                    count = r.second - r.first;
                }
                const size_t need = size_t(count) * sliceBytes;
                try {
                    if (ok && raw.size() < need)
                        QnlLargePages::Resize(raw, need);
                } catch (const std::bad_alloc&) {
                    ok = false;
                }
                CFile& own = threadFiles[size_t(threadSlot())];
                if (ok && !own.IsOpen() && !own.Open(path, CFile::modeRead | CFile::typeBinary))
                    ok = false;
                if (ok && (!own.Seek(int64_t(voxelStart + uint64_t(reading[size_t(b)].first) * sliceBytes), CFile::begin) ||
                           own.Read(raw.data(), need) != need)) {
#pragma omp critical(CQNLCTMeshingLog)
                    m_pMonitor->LogText("Reading file failed\n");
                    ok = false;
                }
                ok = ok && (fromBytes || (block->m_Volume.Allocate(width, height, count, bytes) == 0 &&
                                          block->m_Volume.SetSlicesFromBytes(block->m_FileBytes.data(), 0, count) == 0));
                if (!ok) {
#pragma omp atomic write
                    status = kError;
#pragma omp flush
                    continue;
                }
                CObjTriMesh& blockMesh = blockMeshes[size_t(b)];
                if (fromBytes) {
                    const int pieces = threads == 1 || waveLayers == 0 ? 1 : (2 * threads * layers(b) + waveLayers - 1) / waveLayers;
                    block->PlanPieces(count, pieces);
                    for (int p = 1; p < int(block->m_Pieces.size()); ++p) {
#pragma omp task default(none) firstprivate(p, block) shared(threadBlock, width, height, status)
                        {
                            try {
                                block->MeshFilePiece(p, width, height, threadBlock().m_Scratch);
                            } catch (...) {
#pragma omp atomic write
                                status = kFailed;
                            }
                        }
                    }
                    // Without reduction the block's first piece goes straight into the thread's
                    // arrays, the others after it.
                    CThreadPart& part = threadParts[size_t(b)];
                    if (!inThreadArrays) {
                        block->MeshFilePiece(0, width, height, block->m_Scratch);
                    } else {
                        part.thread = threadSlot();
                        part.firstPoint = block->m_MeshPoints.size();
                        part.firstTriangle = block->m_MeshTriangles.size();
                        block->MeshFirstFilePieceInto(width, height, block->m_MeshPoints, block->m_MeshTriangles);
                    }
#pragma omp taskwait
                    if (!inThreadArrays) {
                        block->JoinPieces(width, height, blockMesh);
                    } else {
                        block->JoinPieces(width, height, block->m_MeshPoints, block->m_MeshTriangles,
                                          block->m_MeshPoints.size() - part.firstPoint);
                        part.points = block->m_MeshPoints.size() - part.firstPoint;
                        part.triangles = block->m_MeshTriangles.size() - part.firstTriangle;
                    }
                } else
                    block->MeshBlock(m_nSubvoxelDepth, m_fCalibration, m_nDarkCount, m_nBrightCount, blockMesh);
                if (blockMesh.GetNumTriangles() > 0 && m_fTolerance > 0) {
                    CObjTriMesh reduced;
                    CReduceSTLFunc reducer;
                    reducer.m_bProgress = 0;
                    reducer.ReduceMeshQuick(&blockMesh, &reduced, m_fTolerance * 0.5f, 0, m_fQuality, 1, 2, m_fLength);
                    blockMesh.m_Points.swap(reduced.m_Points);
                    blockMesh.m_Triangles.swap(reduced.m_Triangles);
                    blockMesh.DeleteEdges();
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

    threadFiles.clear();
    if (status == kError) {
        m_pMonitor->LogText("Error!!\n");
        return -1;
    }
    if (status == kCancelled)
        throw CCancelCalculationException();
    if (status == kFailed)
        throw 1;
    // The join gives the triangles it appends their normals: all of them when the output had
    // none before.
    const bool joinedIntoEmpty = output.m_Triangles.empty();
    if (inThreadArrays) {
        std::vector<CCellSurface> surfaces(static_cast<size_t>(blocks));
        for (int b = 0; b < blocks; ++b) {
            const CThreadPart& part = threadParts[size_t(b)];
            const CCTMeshBlock& owner = *threadBlocks[size_t(part.thread)];
            surfaces[size_t(b)] = {owner.m_MeshPoints.data() + part.firstPoint, part.points,
                                   owner.m_MeshTriangles.data() + part.firstTriangle, part.triangles};
        }
        JoinBlockMeshes(surfaces, meshing, zMin, distance, output);
    } else {
        JoinBlockMeshes(blockMeshes, meshing, zMin, distance, output);
    }
    blockMeshes.clear();
    AlignOrientation(output, joinedIntoEmpty);
    m_pMonitor->LogFormat("Total:\t%.3f (%d threads)\n\n", m_pMonitor->GetElapsed(timer), omp_get_max_threads());
    return 0;
}
