// STL reading on the 1.6M-triangle benchmark scan: binary and ASCII files read into a mesh
// that is ready to draw (welded points, edges, normals, bounding box), the welding alone, and
// binary writing; also the read of a small ASCII file. The scan is made from the shared data
// by the shared tool when it is missing (/tmp/upper_1m6.stl); its ASCII twin is written once by
// the helper below. Without them the scan benchmarks are skipped.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"
#include "objects/io/CQNLVertexWelder.h"

namespace {

const std::string kBinary = "/tmp/upper_1m6.stl";
const std::string kAscii = "/tmp/upper_1m6_ascii.stl";

bool EnsureBinary()
{
    if (std::filesystem::exists(kBinary))
        return true;
    const std::filesystem::path tool = std::filesystem::path(QNL_SHARED_DATA_DIR) / ".." / "tools" / "make-bench-scan";
    if (!std::filesystem::exists(tool))
        return false;
    const std::string command = "\"" + tool.string() + "\" > /dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(kBinary);
}

// Writes the mesh as ASCII STL, one facet per triangle, coordinates with "%.9g" (exact for
// floats).
bool WriteAscii(const CObjTriMesh& mesh, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    std::fprintf(file, "solid benchmark\n");
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        std::fprintf(file, "  facet normal %g %g %g\n    outer loop\n", t.nx, t.ny, t.nz);
        for (int v : t.v) {
            const CQNLPt& p = mesh.m_Points[v];
            std::fprintf(file, "      vertex %.9g %.9g %.9g\n", p.x, p.y, p.z);
        }
        std::fprintf(file, "    endloop\n  endfacet\n");
    }
    std::fprintf(file, "endsolid benchmark\n");
    return std::fclose(file) == 0;
}

bool EnsureAscii()
{
    if (std::filesystem::exists(kAscii))
        return true;
    if (!EnsureBinary())
        return false;
    CObjTriMesh mesh;
    CQNLImportData importer(1);
    return importer.ReadSTL(kBinary, &mesh) == 0 && WriteAscii(mesh, kAscii + ".part") &&
           (std::filesystem::rename(kAscii + ".part", kAscii), true);
}

// One read per iteration into a new mesh; the mesh is destroyed outside the timing.
void ReadInto(benchmark::State& state, const std::string& path, bool asciiOnly)
{
    int triangles = 0;
    for (auto _ : state) {
        auto mesh = std::make_unique<CObjTriMesh>();
        CQNLImportData importer(1);
        const int result = asciiOnly ? importer.ReadSTLAscii(path, mesh.get()) : importer.ReadSTL(path, mesh.get());
        if (result != 0) {
            state.SkipWithError("the scan could not be read");
            break;
        }
        triangles = mesh->GetNumTriangles();
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
}

} // namespace

static void BM_ReadBinarySTL(benchmark::State& state)
{
    if (!EnsureBinary()) {
        state.SkipWithError("no benchmark scan (make-bench-scan missing or failed)");
        return;
    }
    ReadInto(state, kBinary, false);
}
BENCHMARK(BM_ReadBinarySTL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

static void BM_ReadAsciiSTL(benchmark::State& state)
{
    if (!EnsureAscii()) {
        state.SkipWithError("no ASCII benchmark scan");
        return;
    }
    ReadInto(state, kAscii, true);
}
BENCHMARK(BM_ReadAsciiSTL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A two-facet ASCII file of about 200 bytes, as a user's small part or a test fixture: the
// cost of a read that has almost nothing to parse.
static void BM_ReadSmallAsciiSTL(benchmark::State& state)
{
    const std::string path = (std::filesystem::temp_directory_path() / "bench_small_ascii.stl").string();
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs("solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"
                   "endfacet\nfacet normal 0 0 1\nouter loop\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\n"
                   "endfacet\nendsolid s\n",
                   f);
        std::fclose(f);
    }
    ReadInto(state, path, true);
}
BENCHMARK(BM_ReadSmallAsciiSTL)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The welding of the 4.8 million corners alone.
static void BM_WeldVertices(benchmark::State& state)
{
    CObjTriMesh mesh;
    CQNLImportData importer(1);
    if (!EnsureBinary() || importer.ReadSTL(kBinary, &mesh) != 0) {
        state.SkipWithError("no benchmark scan");
        return;
    }
    std::vector<float> coords;
    coords.reserve(mesh.m_Triangles.size() * 9);
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int v : t.v)
            coords.insert(coords.end(), {mesh.m_Points[v].x, mesh.m_Points[v].y, mesh.m_Points[v].z});
    std::vector<int32_t> index;
    std::vector<uint32_t> first;
    for (auto _ : state) {
        CQNLVertexWelder::Weld(coords.data(), coords.size() / 3, index, first);
        benchmark::DoNotOptimize(first.data());
    }
    state.counters["points"] = static_cast<double>(first.size());
}
BENCHMARK(BM_WeldVertices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

static void BM_WriteBinarySTL(benchmark::State& state)
{
    CObjTriMesh mesh;
    CQNLImportData importer(1);
    if (!EnsureBinary() || importer.ReadSTL(kBinary, &mesh) != 0) {
        state.SkipWithError("no benchmark scan");
        return;
    }
    const std::string path = "/tmp/upper_1m6_written.stl";
    CQNLExportData exporter;
    for (auto _ : state)
        if (exporter.WriteBinarySTL(path, &mesh) != 0) {
            state.SkipWithError("the scan could not be written");
            break;
        }
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteBinarySTL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

QNL_BENCHMARK_MAIN();
