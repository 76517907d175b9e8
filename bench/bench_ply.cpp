// PLY reading of a large coloured scan and the cloud grid's queries on its points. The scan is
// /tmp/upper_1m6.stl (1.6 M triangles, about 0.8 M vertices), made by
// ../shared/tools/make-bench-scan from the shared 100 k-triangle scan; it is read once per run,
// coloured by height bands and written as binary little-endian and ASCII PLY files of this
// process into the temporary folder (removed at the end of the run).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"

namespace {

// Read but never written here; a failed read leaves every benchmark in this program to skip with
// an error.
constexpr const char* kBenchScan = "/tmp/upper_1m6.stl";

// Owns the two temporary files and the cloud. Empty paths and a null cloud mean that the scan
// could not be read, and the benchmarks test exactly these to decide whether to skip.
struct CBenchScan {
    std::string binaryPath, asciiPath;
    std::unique_ptr<CObjPtCloud> cloud;
    int vertices = 0, triangles = 0;
    // Runs at process exit, because the one instance is a function-local static. The error_code
    // overloads keep a failed removal from throwing out of the destructor.
    ~CBenchScan()
    {
        std::error_code ignored;
        if (!binaryPath.empty())
            std::filesystem::remove(binaryPath, ignored);
        if (!asciiPath.empty())
            std::filesystem::remove(asciiPath, ignored);
    }
};

// Writes the mesh as binary and ASCII PLY with height-band colours.
void WritePlyFiles(const CObjTriMesh& mesh, const std::string& binaryPath, const std::string& asciiPath)
{
    float b[6];
    mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // Shared by both files, which differ only in their format line. The property order must match
    // the order of the writes below: three floats, three colour bytes, then a count byte and three
    // ints per face.
    const std::string header = "element vertex " + std::to_string(mesh.GetNumPoints()) +
                               "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
                               "property uchar green\nproperty uchar blue\nelement face " +
                               std::to_string(mesh.GetNumTriangles()) +
                               "\nproperty list uchar int vertex_indices\nend_header\n";
    std::ofstream binary(binaryPath, std::ios::binary), ascii(asciiPath);
    binary << "ply\nformat binary_little_endian 1.0\n" << header;
    ascii << "ply\nformat ascii 1.0\n" << header;
    for (const CQNLPt& p : mesh.m_Points) {
        // Splits the height into eight bands; the small term avoids 0/0 on a flat mesh. With a
        // height of 10, a point 6 above the bottom gives 4.8, so band 4 and colour (124, 175, 52).
        // Should rounding give band 8 at the very top, (248, 95, 104) still fits in bytes.
        const int band = static_cast<int>((p.z - b[4]) / (b[5] - b[4] + 1e-6f) * 8.0f);
        const unsigned char rgb[3] = {static_cast<unsigned char>(band * 31), static_cast<unsigned char>(255 - band * 20),
                                      static_cast<unsigned char>(band * 13)};
        // Copies x, y and z in one go, so they must be adjacent 4-byte floats in memory. With the
        // colours a vertex takes 15 bytes without padding. The bytes go out in the host's order,
        // which must be little-endian to match the header.
        binary.write(reinterpret_cast<const char*>(&p.x), 12);
        binary.write(reinterpret_cast<const char*>(rgb), 3);
        // The casts to int print the colours as numbers; an unsigned char would be streamed as a
        // raw character.
        ascii << p.x << ' ' << p.y << ' ' << p.z << ' ' << int(rgb[0]) << ' ' << int(rgb[1]) << ' ' << int(rgb[2])
              << '\n';
    }
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const unsigned char three = 3;
        binary.write(reinterpret_cast<const char*>(&three), 1);
        // Three 4-byte indices after the count byte make 13 bytes per face.
        binary.write(reinterpret_cast<const char*>(t.v), 12);
        ascii << "3 " << t.v[0] << ' ' << t.v[1] << ' ' << t.v[2] << '\n';
    }
}

// Reads the bench scan and writes its PLY files; false (nothing set) when it cannot be read.
bool MakeScan(CBenchScan& s)
{
    CObjTriMesh mesh;
    if (CQNLImportData(1).ReadSTL(kBenchScan, &mesh) != 0) {
        std::fprintf(stderr, "cannot read %s: make it with ../shared/tools/make-bench-scan\n", kBenchScan);
        return false;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    // The process id keeps benchmark processes running at the same time from overwriting each
    // other's files.
    const std::string tag = std::to_string(static_cast<long>(getpid()));
    // Both paths are set before writing, so the destructor also removes files that were only
    // partly written.
    s.binaryPath = (dir / ("qnl_bench_scan_" + tag + ".ply")).string();
    s.asciiPath = (dir / ("qnl_bench_scan_ascii_" + tag + ".ply")).string();
    WritePlyFiles(mesh, s.binaryPath, s.asciiPath);
    s.vertices = mesh.GetNumPoints();
    s.triangles = mesh.GetNumTriangles();
    s.cloud = std::make_unique<CObjPtCloud>();
    // The cloud keeps its own points, as the mesh is gone when this function returns.
    s.cloud->m_Points = mesh.m_Points;
    s.cloud->CalcBoundingBox();
    std::fprintf(stderr, "bench scan: %d vertices, %d triangles\n", s.vertices, s.triangles);
    return true;
}

const CBenchScan& Scan()
{
    // Declared before the flag so that it is constructed when MakeScan fills it. Both statics are
    // initialised once, so a failed read is not tried again by the next benchmark.
    static CBenchScan scan;
    static const bool made = MakeScan(scan);
    (void)made;
    return scan;
}

// The callers fetch the path through Scan(), so the scan is made before the timed loop starts.
void ReadPly(benchmark::State& state, const std::string& path)
{
    if (path.empty()) {
        state.SkipWithError("no bench scan");
        return;
    }
    for (auto _ : state) {
        CObjTriMesh mesh;
        // A file read without its colours counts as a failure too, since it would time less work.
        if (CQNLImportData(1).ReadPLY(path, &mesh) != 0 || !mesh.m_bVertexColors) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(mesh.m_Points.data());
    }
    state.counters["vertices"] = Scan().vertices;
    state.SetItemsProcessed(state.iterations() * Scan().vertices);
    // Bytes per second refer to each format's own file size, about 33 MB for the binary one (0.8 M
    // x 15 + 1.6 M x 13), so vertices per second is the figure for comparing the two formats.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_ReadPLYBinary(benchmark::State& state)
{
    ReadPly(state, Scan().binaryPath);
}

void BM_ReadPLYAscii(benchmark::State& state)
{
    ReadPly(state, Scan().asciiPath);
}

// Query positions: scan points moved by up to a quarter of a millimetre.
std::vector<std::array<float, 3>> Queries(int n)
{
    // The fixed seed gives the radius and nearest-point benchmarks the same positions in every
    // run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-0.25f, 0.25f);
    // Both ends are inclusive, hence the minus one. The cloud must exist and hold a point; callers
    // check for the missing cloud first.
    std::uniform_int_distribution<size_t> pick(0, Scan().cloud->m_Points.size() - 1);
    std::vector<std::array<float, 3>> q(static_cast<size_t>(n));
    for (auto& p : q) {
        const CQNLPt& s = Scan().cloud->m_Points[pick(rng)];
        // The shift is per axis, so a query can lie up to about 0.43 mm from its scan point.
        // Braces evaluate left to right, which fixes the order of the random draws.
        p = {s.x + jitter(rng), s.y + jitter(rng), s.z + jitter(rng)};
    }
    return q;
}

void BM_CloudGridBuild(benchmark::State& state)
{
    if (!Scan().cloud) {
        state.SkipWithError("no bench scan");
        return;
    }
    for (auto _ : state) {
        // Built and destroyed inside the loop, so the time covers both.
        CQNLCloudGrid grid(Scan().cloud.get(), 0.3f);
        benchmark::DoNotOptimize(grid.GetNumCubes());
    }
    state.SetItemsProcessed(state.iterations() * Scan().vertices);
}

// Radius queries of radius 0.3 mm (about a dozen neighbours), one thread.
void BM_CloudGridRadius(benchmark::State& state)
{
    if (!Scan().cloud) {
        state.SkipWithError("no bench scan");
        return;
    }
    // Grid and queries are prepared outside the loop, leaving only the lookups timed.
    const CQNLCloudGrid grid(Scan().cloud.get(), 0.3f);
    const std::vector<std::array<float, 3>> q = Queries(100000);
    std::vector<CQNLPt*> out;
    long long found = 0;
    for (auto _ : state)
        for (const auto& p : q) {
            // Clearing keeps the vector's capacity, so later queries seldom pay for an allocation.
            out.clear();
            found += grid.GetPointsInRadius(p[0], p[1], p[2], out, 0.3f);
        }
    // Mean per query: 3 iterations with 1.2 M hits each give 3.6 M / 300000 = 12.
    state.counters["neighbours"] = static_cast<double>(found) / (state.iterations() * q.size());
    state.SetItemsProcessed(state.iterations() * q.size());
}

// Nearest-point queries within 2 mm, one thread.
void BM_CloudGridNearest(benchmark::State& state)
{
    if (!Scan().cloud) {
        state.SkipWithError("no bench scan");
        return;
    }
    const CQNLCloudGrid grid(Scan().cloud.get(), 0.3f);
    const std::vector<std::array<float, 3>> q = Queries(100000);
    long long found = 0;
    for (auto _ : state)
        for (const auto& p : q)
            found += grid.FindNearestPoint(p[0], p[1], p[2], 2.0f) != nullptr;
    // Share of queries with a hit, from 0 to 1. Each query lies well within 2 mm of the scan point
    // it came from, so a value below 1 points to missed neighbours.
    state.counters["found"] = static_cast<double>(found) / (state.iterations() * q.size());
    state.SetItemsProcessed(state.iterations() * q.size());
}

} // namespace

BENCHMARK(BM_ReadPLYBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPLYAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudGridBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudGridRadius)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudGridNearest)->Unit(benchmark::kMillisecond);

QNL_BENCHMARK_MAIN();
