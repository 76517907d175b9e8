// The stages of two roads through the program, each timed alone as the program runs them after
// the user's answers, on the 1.6 M-triangle benchmark scan (bench/BenchScan.h):
// Scans to a model
// - ScanSimulation: five shots of 250 x 200 rays over 25 x 20 mm at aim points along the
//   arch, from below (the scanner of the road's program test).
// - FilterCloud: the five shots through outlier removal (0.15 mm, 500 points) and LOP median
//   sampling (0.1 mm), the dialog's defaults with the outlier removal on.
// - Matching: the filtered shots, four of them off by a small pose error, matched at once
//   (the matching dialog's parameters).
// - MergeObjects: the matched shots merged in cylinders (0.07 mm, 0.2 mm).
// - MeshCloud: the merged cloud meshed (4 average point distances, 120 degrees).
// - FillHoles: holes up to 50 mm² of the meshed model filled; and of the benchmark scan.
// - ReduceMesh: the filled model reduced at 0.01 mm; and the benchmark scan.
// - Export: the model and the benchmark scan written as binary STL.
// A model to a report
// - PreRegistration: three pick pairs solved for the rigid motion.
// - BestFit: a copy of the benchmark scan moved by 2 degrees and 0.5 mm registered onto it.
// - Compare: the signed distances of the moved copy's vertices to the scan (5 mm).
// Counters: points or triangles of the stage's result.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/inspection/CQNLNominalDistances.h"
#include "bench/BenchScan.h"
#include "core/math/CQNLQTrafo.h"
#include "meshing/CQNLMeshing.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "registration/CQNLFixPtMatching.h"
#include "registration/CQNLMultiMatching.h"
#include "registration/CQNLRegiMatching.h"
#include "scanmodules/CQNLScanProcessing.h"
#include "scanmodules/CQNLScanSimulation.h"
#include "tests/support/ScanShotPoses.h"

namespace {

constexpr int kShots = 5;

// The road's intermediate results, made once from the benchmark scan.
struct ScanRoad {
    std::vector<std::unique_ptr<CObjPtCloud>> shots, filtered, matched;
    CObjPtCloud merged;
    CObjTriMesh meshed, filled, reduced;
    bool ok = false;
    const char* failed = "the benchmark scan is missing";
};


void Shoot(CObjTriMesh& scan, std::vector<std::unique_ptr<CObjPtCloud>>& shots)
{
    // The scanner as the road's program test sets it: 25 x 20 mm fields of 250 x 200 rays.
    CQNLScanSimulation simulation;
    simulation.m_fWidth = 25.0f, simulation.m_fHeight = 20.0f;
    simulation.m_nXResolution = 250, simulation.m_nYResolution = 200;
    simulation.SetMesh({&scan});
    const float right[3] = {1, 0, 0}, up[3] = {0, -1, 0};
    shots.clear();
    for (const CQNLPt& aim : ArchAimPoints(scan, kShots)) {
        auto shot = std::make_unique<CObjPtCloud>();
        const float at[3] = {aim.x, aim.y, aim.z};
        if (simulation.CastRays(at, right, up, shot.get()) == 0)
            shots.push_back(std::move(shot));
    }
}


int Filter(CObjPtCloud& shot, CObjPtCloud& out)
{
    return CQNLScanProcessing().FilterCloud(&shot, 0.15f, 500, -1, -1, 0.05f, -1, 0, 0.05f, 0.1f, &out);
}

std::vector<CQNLObject*> Objects(std::vector<std::unique_ptr<CObjPtCloud>>& clouds)
{
    std::vector<CQNLObject*> out;
    for (auto& cloud : clouds)
        out.push_back(cloud.get());
    return out;
}

int Match(std::vector<std::unique_ptr<CObjPtCloud>>& in, std::vector<std::unique_ptr<CObjPtCloud>>& out)
{
    CQNLMultiMatching matching;
    std::vector<float> transforms(12 * in.size());
    float distance = 0;
    int pairs = 0;
    const int result = matching.UniversalMatching(Objects(in), 10.0f, 3.5f, 500, 1, 10, false, false, transforms.data(),
                                                  distance, pairs);
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        auto moved = std::make_unique<CObjPtCloud>(*in[i]);
        const float* T = &transforms[12 * i];
        for (CQNLPt& p : moved->m_Points) {
            const float x = p.x, y = p.y, z = p.z;
            p.x = T[0] * x + T[3] * y + T[6] * z + T[9];
            p.y = T[1] * x + T[4] * y + T[7] * z + T[10];
            p.z = T[2] * x + T[5] * y + T[8] * z + T[11];
        }
        moved->CalcBoundingBox();
        out.push_back(std::move(moved));
    }
    return result;
}

int Mesh(CObjPtCloud& merged, CObjTriMesh& mesh)
{
    CObjPtCloud work;
    work = merged;
    if (work.m_fAvgPointDistance < 0.0f)
        work.CalcAvgPointDistance();
    return CQNLMeshing().MeshCloud(&work, 4.0f * work.m_fAvgPointDistance, 2.0943952f, -1.0f, 0, &mesh, 0, 0);
}

ScanRoad& Road()
{
    static std::unique_ptr<ScanRoad> road = [] {
        auto r = std::make_unique<ScanRoad>();
        CObjTriMesh* scan = BenchScanWithEdges();
        if (!scan)
            return r;
        r->failed = "ScanSimulation";
        Shoot(*scan, r->shots);
        r->failed = "FilterCloud";
        for (size_t k = 0; k < r->shots.size(); ++k) {
            MoveByPoseError(*r->shots[k], static_cast<int>(k));
            auto out = std::make_unique<CObjPtCloud>();
            if (Filter(*r->shots[k], *out) != 0)
                return r;
            r->filtered.push_back(std::move(out));
        }
        r->failed = "Matching";
        if (Match(r->filtered, r->matched) != 0)
            return r;
        r->failed = "MergeObjects";
        std::vector<CQNLObject*> matched = Objects(r->matched);
        if (CQNLScanProcessing().CylinderMerge(matched, &r->merged, 0.07f, 0.2f) != 0)
            return r;
        r->failed = "MeshCloud";
        if (Mesh(r->merged, r->meshed) != 0)
            return r;
        r->failed = "FillHoles";
        CObjTriMesh meshed(r->meshed);
        if (CQNLFillHole().FillHoles(&meshed, &r->filled, true, 50.0f, false) != 0)
            return r;
        r->failed = "ReduceMesh";
        CObjTriMesh filled(r->filled);
        r->ok = CReduceSTLFunc().ReduceMesh(&filled, &r->reduced, 0.01f, 0.0f, 0.05f, 0, 50, -1.0f) == 0;
        return r;
    }();
    return *road;
}

#define NEED_ROAD(state)                                                                      \
    ScanRoad* road = &Road();                                                                 \
    if (!road->ok) {                                                                          \
        (state).SkipWithError((std::string("the road stopped at ") + road->failed).c_str());  \
        return;                                                                               \
    }

void BM_ScanSimulation(benchmark::State& state)
{
    CObjTriMesh* scan = BenchScanWithEdges();
    if (!scan) {
        state.SkipWithError("benchmark scan missing");
        return;
    }
    std::vector<std::unique_ptr<CObjPtCloud>> shots;
    for (auto _ : state)
        Shoot(*scan, shots);
    int points = 0;
    for (auto& shot : shots)
        points += shot->GetNumPoints();
    state.counters["points"] = points;
}

void BM_FilterCloud(benchmark::State& state)
{
    NEED_ROAD(state);
    int points = 0;
    for (auto _ : state) {
        points = 0;
        for (auto& shot : road->shots) {
            CObjPtCloud out;
            Filter(*shot, out);
            points += out.GetNumPoints();
        }
    }
    state.counters["points"] = points;
}

void BM_Matching(benchmark::State& state)
{
    NEED_ROAD(state);
    std::vector<std::unique_ptr<CObjPtCloud>> matched;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CObjPtCloud>> in;
        for (auto& cloud : road->filtered)
            in.push_back(std::make_unique<CObjPtCloud>(*cloud));
        Match(in, matched);
    }
    state.counters["clouds"] = static_cast<double>(matched.size());
}

void BM_MergeObjects(benchmark::State& state)
{
    NEED_ROAD(state);
    std::vector<CQNLObject*> matched = Objects(road->matched);
    int points = 0;
    for (auto _ : state) {
        CObjPtCloud merged;
        CQNLScanProcessing().CylinderMerge(matched, &merged, 0.07f, 0.2f);
        points = merged.GetNumPoints();
    }
    state.counters["points"] = points;
}

void BM_MeshCloud(benchmark::State& state)
{
    NEED_ROAD(state);
    int triangles = 0;
    for (auto _ : state) {
        CObjTriMesh mesh;
        Mesh(road->merged, mesh);
        triangles = mesh.GetNumTriangles();
    }
    state.counters["triangles"] = triangles;
}

// Argument 0: the meshed model; 1: the benchmark scan.
void BM_FillHoles(benchmark::State& state)
{
    NEED_ROAD(state);
    const CObjTriMesh& source = state.range(0) == 0 ? road->meshed : *BenchScanWithEdges();
    int triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh in(source), out;
        state.ResumeTiming();
        CQNLFillHole().FillHoles(&in, &out, true, 50.0f, false);
        triangles = out.GetNumTriangles();
    }
    state.counters["triangles"] = triangles;
}

void BM_ReduceMesh(benchmark::State& state)
{
    NEED_ROAD(state);
    const CObjTriMesh& source = state.range(0) == 0 ? road->filled : *BenchScanWithEdges();
    int triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh in(source), out;
        state.ResumeTiming();
        CReduceSTLFunc().ReduceMesh(&in, &out, 0.01f, 0.0f, 0.05f, 0, 50, -1.0f);
        triangles = out.GetNumTriangles();
    }
    state.counters["triangles"] = triangles;
}

void BM_Export(benchmark::State& state)
{
    NEED_ROAD(state);
    const CObjTriMesh& mesh = state.range(0) == 0 ? road->reduced : *BenchScanWithEdges();
    const std::string file = (std::filesystem::temp_directory_path() / "qnl_bench_scanroad.stl").string();
    for (auto _ : state)
        CQNLExportData().WriteBinarySTL(file, &mesh);
    std::filesystem::remove(file);
    state.counters["triangles"] = mesh.GetNumTriangles();
}

// The benchmark scan moved by 2 degrees about z through its centre and 0.5 mm.
const CObjTriMesh* MovedScan()
{
    static std::unique_ptr<CObjTriMesh> moved = []() -> std::unique_ptr<CObjTriMesh> {
        CObjTriMesh* scan = BenchScanWithEdges();
        if (!scan)
            return nullptr;
        auto out = std::make_unique<CObjTriMesh>(*scan);
        float box[6];
        scan->CalcBoundingBox();
        scan->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        CQNLQTrafo turn;
        turn.SetRotationAboutAxis(0.5 * (box[0] + box[1]), 0.5 * (box[2] + box[3]), 0.5 * (box[4] + box[5]), 0, 0, 1,
                                  2.0 * 3.14159265 / 180.0);
        turn.tx += 0.5;
        for (CQNLPt& p : out->m_Points) {
            turn.TransformPoint(p.x, p.y, p.z);
            turn.TransformNormal(p.nx, p.ny, p.nz);
        }
        out->CalcBoundingBox();
        return out;
    }();
    return moved.get();
}

void BM_PreRegistration(benchmark::State& state)
{
    const CObjTriMesh* moved = MovedScan();
    CObjTriMesh* scan = BenchScanWithEdges();
    if (!moved || !scan) {
        state.SkipWithError("benchmark scan missing");
        return;
    }
    CObjPtCloud measuredPicks, nominalPicks;
    for (size_t i : {size_t{0}, scan->m_Points.size() / 2, scan->m_Points.size() - 1}) {
        measuredPicks.AddPoint(moved->m_Points[i]);
        nominalPicks.AddPoint(scan->m_Points[i]);
    }
    float transform[12];
    for (auto _ : state)
        benchmark::DoNotOptimize(CQNLFixPtMatching().PreRegister(measuredPicks, nominalPicks, false, transform, 0, false));
}

void BM_BestFit(benchmark::State& state)
{
    const CObjTriMesh* moved = MovedScan();
    CObjTriMesh* scan = BenchScanWithEdges();
    if (!moved || !scan) {
        state.SkipWithError("benchmark scan missing");
        return;
    }
    float distance = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh measured(*moved);
        state.ResumeTiming();
        CQNLRegiMatching registration;
        float transforms[12];
        int pairs = 0;
        registration.BestFitLevel1(scan, {&measured}, 10.0f, 500, 200, 15, false, false, transforms, distance, pairs);
    }
    state.counters["distance"] = distance;
}

void BM_Compare(benchmark::State& state)
{
    const CObjTriMesh* moved = MovedScan();
    CObjTriMesh* scan = BenchScanWithEdges();
    if (!moved || !scan) {
        state.SkipWithError("benchmark scan missing");
        return;
    }
    CObjTriMesh measured(*moved);
    int count = 0;
    for (auto _ : state) {
        CQNLNominalDistances distances(5.0f);
        distances.Calculate({scan}, {&measured});
        count = distances.Stats().count;
    }
    state.counters["distances"] = count;
}

} // namespace

BENCHMARK(BM_ScanSimulation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FilterCloud)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Matching)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MergeObjects)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MeshCloud)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FillHoles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReduceMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PreRegistration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BestFit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Compare)->Unit(benchmark::kMillisecond)->Iterations(1);
QNL_BENCHMARK_MAIN();
