#pragma once
// The 1.6 M-triangle benchmark scan: /tmp/upper_1m6.stl, made from the shared 100 k-triangle
// scan by ../shared/tools/make-bench-scan when it is missing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"

inline const char* const kBenchScanPath = "/tmp/upper_1m6.stl";

// Reads an STL scan; null when the file is missing or cannot be read.
inline std::unique_ptr<CObjTriMesh> ReadBenchMesh(const std::string& path)
{
    auto mesh = std::make_unique<CObjTriMesh>();
    if (!std::filesystem::exists(path) || CQNLImportData(1).ReadSTL(path, mesh.get()) != 0)
        return nullptr;
    return mesh;
}

// The benchmark scan, made first when missing; null when it can be neither found nor made.
inline std::unique_ptr<CObjTriMesh> ReadBenchScan()
{
    if (!std::filesystem::exists(kBenchScanPath)) {
        const std::string tool = std::string(QNL_SHARED_DATA_DIR) + "/../tools/make-bench-scan";
        if (std::filesystem::exists(tool))
            std::system((tool + " >&2").c_str());
    }
    return ReadBenchMesh(kBenchScanPath);
}

// The benchmark scan with its edge topology, read once per process; null when not available.
inline CObjTriMesh* BenchScanWithEdges()
{
    static std::unique_ptr<CObjTriMesh> scan = []() {
        auto mesh = ReadBenchScan();
        if (mesh)
            mesh->BuildEdges();
        return mesh;
    }();
    return scan.get();
}

// The benchmark scan's vertices as a point list (box and average point distance computed), read
// once per process; null when the scan is not available.
inline const CObjPtCloud* BenchScanVertices()
{
    static std::unique_ptr<CObjPtCloud> cloud = []() -> std::unique_ptr<CObjPtCloud> {
        const std::unique_ptr<CObjTriMesh> mesh = ReadBenchScan();
        if (!mesh)
            return nullptr;
        auto out = std::make_unique<CObjPtCloud>();
        out->m_Points = mesh->m_Points;
        out->CalcBoundingBox();
        out->GetAvgPointDistance();
        return out;
    }();
    return cloud.get();
}

// The benchmark's data when it could be made; otherwise null, the run marked skipped
// ("benchmark scan not available").
template <class T> T* BenchScanOrSkip(benchmark::State& state, T* data)
{
    if (!data)
        state.SkipWithError("benchmark scan not available");
    return data;
}
