// Hole filling on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing) with 4 and with 100 holes punched into it (the
// one-rings of vertices spread over the mesh removed); every patch refined and faired. Finding
// the holes, filling the found holes (the parallel patches and their merge) and the whole calls
// FillHoles (automatic, parallel; also on a copy whose edge topology is built untimed) and
// FillAllHoles (one hole at a time) are timed apart; holes up to 10 mm², as the model creation
// calls it. Skipped when the scan can be neither found nor
// made.
// Beside them, when CGAL and Eigen are installed (a reference only; the program never uses
// CGAL): CGAL's triangulate_refine_and_fair_hole on the same holes of the same holed scan (as a
// Surface_mesh, built before the timing): the border cycles found in the timing, those through
// a vertex of a hole that FindHoles lists filled.
// The two hole-filling test meshes of CGAL's own examples, the shark (mech-holes-shark.off) and
// the elephant (elephant-with-holes.off), every hole of each filled by both (our FillHoles without
// a size limit, CGAL's refine-and-fair on every border cycle; one thread): they are read from
// $QNL_BENCH_MESHES/data/meshes (default /tmp/cgal-meshes), where
// `tar xzf /usr/share/doc/libcgal-dev/data.tar.gz data/meshes` unpacks them from Debian's
// libcgal-demo; skipped when absent.
// The benchmark starts as the program does (waiting OpenMP threads sleep), so that its figures
// on a loaded machine are the program's own.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"
#include "bench/MeshFingerprint.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "objects/CObjTriMesh.h"

#ifdef QNL_HAVE_CGAL_HOLES
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/IO/polygon_mesh_io.h>
#endif

namespace {

// The benchmark scan with `holes` vertex fans removed; null when not available.
const CObjTriMesh* HoledScan(int holes)
{
    static std::map<int, std::unique_ptr<CObjTriMesh>> scans;
    std::unique_ptr<CObjTriMesh>& scan = scans[holes];
    if (!scan) {
        scan = ReadBenchScan();
        if (!scan)
            return nullptr;
        std::vector<char> centre(scan->m_Points.size(), 0);
        const int stride = scan->GetNumTriangles() / (holes + 1);
        for (int i = 1; i <= holes; ++i)
            centre[static_cast<size_t>(scan->m_Triangles[static_cast<size_t>(i) * stride].v[0])] = 1;
        for (CQNLMeshTri& t : scan->m_Triangles)
            t.flag = centre[t.v[0]] || centre[t.v[1]] || centre[t.v[2]] ? -1 : 0;
        scan->DeleteMarkedTriangles();
        scan->CalcBoundingBox();
        scan->CalcNormals();
    }
    return scan.get();
}

// Runs prepare (untimed) and op (timed) on a fresh copy of the holed scan per iteration (made
// and freed with the clock stopped) and reports op's last value under the counter's name. With
// a fingerprint asked for, op runs once more after the timing and the label gives the
// fingerprint of the mesh it leaves (points, triangles, normals, crease data and edge
// neighbours): equal on every thread count and before and after a change that must keep the
// results.
template <class Prepare, class Op>
void RunOnCopies(benchmark::State& state, const char* counter, Prepare prepare, Op op, bool fingerprint = false)
{
    const CObjTriMesh* scan = HoledScan(static_cast<int>(state.range(0)));
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    int value = 0;
    // The copy of the last iteration is freed with the clock stopped, as it was made.
    std::unique_ptr<CQNLFillHole> filler;
    std::unique_ptr<CObjTriMesh> mesh;
    for (auto _ : state) {
        state.PauseTiming();
        filler.reset();
        mesh = std::make_unique<CObjTriMesh>(*scan);
        filler = std::make_unique<CQNLFillHole>();
        prepare(*filler, *mesh);
        state.ResumeTiming();
        value = op(*filler, *mesh);
        benchmark::DoNotOptimize(value);
    }
    filler.reset();
    mesh.reset();
    state.counters[counter] = value;
    if (fingerprint) {
        CObjTriMesh mesh(*scan);
        CQNLFillHole filler;
        prepare(filler, mesh);
        op(filler, mesh);
        char print[32];
        std::snprintf(print, sizeof print, "fingerprint %016llx",
                      static_cast<unsigned long long>(MeshFingerprintWithDerived(mesh)));
        state.SetLabel(print);
    }
    ReportLoad(state);
}

void Nothing(CQNLFillHole&, CObjTriMesh&) {}

void BM_FindHoles(benchmark::State& state)
{
    RunOnCopies(state, "holes", Nothing,
                [](CQNLFillHole& f, CObjTriMesh& mesh) { return f.FindHoles(&mesh, 10.0f, true); });
}

void BM_FillFoundHoles(benchmark::State& state)
{
    RunOnCopies(
        state, "patches", [](CQNLFillHole& f, CObjTriMesh& mesh) { f.FindHoles(&mesh, 10.0f, true); },
        [](CQNLFillHole& f, CObjTriMesh&) {
            int built = 0;
            f.FillHolesParallel(built, 1);
            return built;
        });
}

void BM_FillHoles(benchmark::State& state)
{
    RunOnCopies(
        state, "triangles_added", Nothing,
        [](CQNLFillHole& f, CObjTriMesh& mesh) {
            const int before = mesh.GetNumTriangles();
            f.FillHoles(&mesh, &mesh, true, 10.0f, false);
            return mesh.GetNumTriangles() - before;
        },
        true);
}

// The same call on a copy whose edge topology is built before the clock starts, as CGAL's
// Surface_mesh is: the comparable part of the call.
void BM_FillHolesEdgesBuilt(benchmark::State& state)
{
    RunOnCopies(
        state, "triangles_added", [](CQNLFillHole&, CObjTriMesh& mesh) { mesh.BuildEdges(); },
        [](CQNLFillHole& f, CObjTriMesh& mesh) {
            const int before = mesh.GetNumTriangles();
            f.FillHoles(&mesh, &mesh, true, 10.0f, false);
            return mesh.GetNumTriangles() - before;
        },
        true);
}

void BM_FillAllHoles(benchmark::State& state)
{
    RunOnCopies(state, "triangles_added", Nothing, [](CQNLFillHole& f, CObjTriMesh& mesh) {
        const int before = mesh.GetNumTriangles();
        f.FillAllHoles(&mesh, &mesh, 10.0f);
        return mesh.GetNumTriangles() - before;
    });
}

#ifdef QNL_HAVE_CGAL_HOLES
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

// The holed scan as a Surface_mesh (its vertices in the scan's order; triangles that would make
// it non-manifold left out) and a mark on every vertex of a hole that FindHoles lists.
struct CCgalHoledScan {
    CgalMesh mesh;
    std::vector<char> onHole;
};

const CCgalHoledScan& CgalHoledScan(int holes)
{
    static std::map<int, CCgalHoledScan> scans;
    CCgalHoledScan& cgal = scans[holes];
    const CObjTriMesh* scan = HoledScan(holes);
    if (scan && cgal.mesh.is_empty()) {
        std::vector<CgalMesh::Vertex_index> vertices;
        vertices.reserve(scan->m_Points.size());
        for (const CQNLPt& p : scan->m_Points)
            vertices.push_back(cgal.mesh.add_vertex(CgalKernel::Point_3(p.x, p.y, p.z)));
        for (const CQNLMeshTri& t : scan->m_Triangles)
            cgal.mesh.add_face(vertices[t.v[0]], vertices[t.v[1]], vertices[t.v[2]]);
        CQNLMonitor::GetInstance()->m_bEnabled = false;
        CObjTriMesh copy(*scan);
        CQNLFillHole filler;
        const int listed = filler.FindHoles(&copy, 10.0f, true);
        cgal.onHole.assign(scan->m_Points.size(), 0);
        for (int h = 0; h < listed; ++h)
            for (const CQNLPt& p : filler.GetHoleBoundary(h)->m_Points)
                if (p.state >= 0 && p.state / 3 < copy.GetNumTriangles())
                    cgal.onHole[static_cast<size_t>(copy.m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3])] = 1;
    }
    return cgal;
}

void BM_CgalFillHoles(benchmark::State& state)
{
    const int holes = static_cast<int>(state.range(0));
    if (!HoledScan(holes)) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const CCgalHoledScan& holed = CgalHoledScan(holes);
    int filled = 0, added = 0;
    CgalMesh mesh;
    for (auto _ : state) {
        state.PauseTiming();
        mesh = holed.mesh; // the last iteration's copy is freed with the clock stopped
        state.ResumeTiming();
        std::vector<CgalMesh::Halfedge_index> borders;
        CGAL::Polygon_mesh_processing::extract_boundary_cycles(mesh, std::back_inserter(borders));
        filled = added = 0;
        for (CgalMesh::Halfedge_index h : borders) {
            if (!holed.onHole[static_cast<size_t>(mesh.target(h))])
                continue;
            std::vector<CgalMesh::Face_index> faces;
            std::vector<CgalMesh::Vertex_index> vertices;
            CGAL::Polygon_mesh_processing::triangulate_refine_and_fair_hole(mesh, h, std::back_inserter(faces),
                                                                           std::back_inserter(vertices));
            ++filled;
            added += static_cast<int>(faces.size());
        }
        benchmark::DoNotOptimize(added);
    }
    state.counters["holes"] = filled;
    state.counters["triangles_added"] = added;
    ReportLoad(state);
}
BENCHMARK(BM_CgalFillHoles)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The test meshes: 0 the shark, 1 the elephant, as CGAL reads them and as the same vertices and
// triangles in our mesh; empty when the file is absent.
struct CTestMesh {
    CgalMesh cgal;
    std::unique_ptr<CObjTriMesh> ours;
};

const CTestMesh& TestMesh(int which)
{
    static std::map<int, CTestMesh> meshes;
    CTestMesh& m = meshes[which];
    if (m.ours)
        return m;
    const char* dir = std::getenv("QNL_BENCH_MESHES");
    const std::string path = std::string(dir ? dir : "/tmp/cgal-meshes") + "/data/meshes/" +
                             (which == 0 ? "mech-holes-shark.off" : "elephant-with-holes.off");
    if (!CGAL::IO::read_polygon_mesh(path, m.cgal) || m.cgal.is_empty())
        return m;
    m.ours = std::make_unique<CObjTriMesh>();
    for (CgalMesh::Vertex_index v : m.cgal.vertices()) {
        CQNLPt p;
        const CgalKernel::Point_3& q = m.cgal.point(v);
        p.x = static_cast<float>(q.x());
        p.y = static_cast<float>(q.y());
        p.z = static_cast<float>(q.z());
        m.ours->m_Points.push_back(p);
    }
    for (CgalMesh::Face_index f : m.cgal.faces()) {
        CQNLMeshTri t;
        int k = 0;
        for (CgalMesh::Vertex_index v : CGAL::vertices_around_face(m.cgal.halfedge(f), m.cgal))
            if (k < 3)
                t.v[k++] = static_cast<int>(v);
        m.ours->m_Triangles.push_back(t);
    }
    m.ours->CalcBoundingBox();
    m.ours->CalcNormals();
    return m;
}

void BM_FillTestMesh(benchmark::State& state)
{
    const CTestMesh& m = TestMesh(static_cast<int>(state.range(0)));
    if (!m.ours) {
        state.SkipWithError("test mesh not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    int added = 0;
    uint64_t print = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh mesh(*m.ours);
        state.ResumeTiming();
        CQNLFillHole filler;
        filler.FillHoles(&mesh, &mesh, true, -1.0f, false);
        added = mesh.GetNumTriangles() - m.ours->GetNumTriangles();
        state.PauseTiming();
        print = MeshFingerprintWithDerived(mesh);
        state.ResumeTiming();
    }
    char label[48];
    std::snprintf(label, sizeof label, "%s fingerprint %016llx", state.range(0) == 0 ? "shark" : "elephant",
                  static_cast<unsigned long long>(print));
    state.SetLabel(label);
    state.counters["triangles_added"] = added;
    ReportLoad(state);
}
BENCHMARK(BM_FillTestMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CgalFillTestMesh(benchmark::State& state)
{
    const CTestMesh& m = TestMesh(static_cast<int>(state.range(0)));
    if (!m.ours) {
        state.SkipWithError("test mesh not available");
        return;
    }
    int filled = 0, added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CgalMesh mesh = m.cgal;
        state.ResumeTiming();
        std::vector<CgalMesh::Halfedge_index> borders;
        CGAL::Polygon_mesh_processing::extract_boundary_cycles(mesh, std::back_inserter(borders));
        filled = added = 0;
        for (CgalMesh::Halfedge_index h : borders) {
            std::vector<CgalMesh::Face_index> faces;
            std::vector<CgalMesh::Vertex_index> vertices;
            CGAL::Polygon_mesh_processing::triangulate_refine_and_fair_hole(mesh, h, std::back_inserter(faces),
                                                                           std::back_inserter(vertices));
            ++filled;
            added += static_cast<int>(faces.size());
        }
        benchmark::DoNotOptimize(added);
    }
    state.SetLabel(state.range(0) == 0 ? "shark" : "elephant");
    state.counters["holes"] = filled;
    state.counters["triangles_added"] = added;
    ReportLoad(state);
}
BENCHMARK(BM_CgalFillTestMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// Punched holes.
BENCHMARK(BM_FindHoles)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillFoundHoles)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillHoles)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillHolesEdgesBuilt)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillAllHoles)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QNL_BENCHMARK_MAIN();
