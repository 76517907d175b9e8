// Painting a view of a large scan off-screen (Mesa's surfaceless EGL, 800 x 600): a full paint
// from the mesh's display list and without it, and the reduced paint of a camera drag step and
// of a wheel step with "Reduce" on. The scan is /tmp/upper_1m6.stl (1.6 M triangles, made by
// ../shared/tools/make-bench-scan) or, when that is missing, the 100 k-triangle shared scan.
// The off-screen context comes from the headless back end of the platform layer.
#include "platform/headless/CGLTestContext.h"

#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLHeadlessSession.h"
#include "app/view/CQNLView.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLProfile.h"
#include "tests/support/CTestViewHost.h"

namespace {

// One session, view and pane for all benchmarks, with the scan in the document.
struct Scene {
    Scene()
    {
        SetQnlProfilePath((std::filesystem::temp_directory_path() / "bench_ViewRender.ini").string());
        session = std::make_unique<CQNLHeadlessSession>();
        view = std::make_unique<CQNLView>(&session->Doc());
        host = std::make_unique<CTestViewHost>(*view, 800, 600);
        std::string path = "/tmp/upper_1m6.stl";
        if (!std::filesystem::exists(path))
            path = std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.stl";
        mesh = new CObjTriMesh;
        if (CQNLImportData(1).ReadSTL(path, mesh) != 0)
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
        mesh->CalcNormals();
        mesh->CalcBoundingBox();
        session->Doc().AddObject(nullptr, mesh, 0);
        session->Doc().UpdateAllViews(0);
    }
    bool Valid() const { return host->IsValid() && mesh->GetNumTriangles() > 0; }

    std::unique_ptr<CQNLHeadlessSession> session;
    std::unique_ptr<CQNLView> view;
    std::unique_ptr<CTestViewHost> host;
    CObjTriMesh* mesh = nullptr;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Skips the benchmark without a context or a scan; otherwise sets "Reduce" and the mesh's
// display list (compiled or not) and reports the triangle count.
bool Prepare(benchmark::State& state, int reduce, bool displayList)
{
    Scene& s = TheScene();
    if (!s.Valid()) {
        state.SkipWithError("no off-screen OpenGL context or no scan");
        return false;
    }
    s.session->App().m_nReduce = reduce;
    s.view->MakeCurrent();
    if (displayList && !s.mesh->IsDisplayListValid())
        s.mesh->CompileDisplayList(s.mesh->GetDisplayMode());
    if (!displayList && s.mesh->IsDisplayListValid()) {
        // A fresh mesh object draws directly; keep the data, drop the list.
        auto* copy = new CObjTriMesh(*s.mesh);
        s.session->Doc().m_Objects.DeleteById(s.mesh->GetId());
        s.session->Doc().m_Objects.Append(copy);
        s.mesh = copy;
    }
    state.counters["triangles"] = s.mesh->GetNumTriangles();
    return true;
}

// A full-quality paint (what follows a release or the 500 ms timer after the wheel).
void PaintFull(benchmark::State& state, bool displayList)
{
    if (!Prepare(state, 1, displayList))
        return;
    CQNLView& view = *TheScene().view;
    for (auto _ : state) {
        view.Redraw();
        glFinish();
    }
}

void BM_PaintFullDisplayList(benchmark::State& state)
{
    PaintFull(state, true);
}
BENCHMARK(BM_PaintFullDisplayList)->Unit(benchmark::kMillisecond);

void BM_PaintFullImmediate(benchmark::State& state)
{
    PaintFull(state, false);
}
BENCHMARK(BM_PaintFullImmediate)->Unit(benchmark::kMillisecond);

// One step of a left-button camera drag: a rotation and a reduced paint.
void BM_DragStepReduced(benchmark::State& state)
{
    if (!Prepare(state, 1, true))
        return;
    CQNLView& view = *TheScene().view;
    view.OnMouseMove(400, 300, MK_LBUTTON); // takes the capture
    int x = 400;
    for (auto _ : state) {
        x = x == 400 ? 404 : 400;
        view.OnMouseMove(x, 300, MK_LBUTTON);
        glFinish();
    }
    view.OnLButtonUp(x, 300, 0);
}
BENCHMARK(BM_DragStepReduced)->Unit(benchmark::kMillisecond);

// One wheel notch with "Reduce" on (reduced paint, timer restarted) and with it off (full).
void WheelStep(benchmark::State& state, int reduce)
{
    if (!Prepare(state, reduce, true))
        return;
    CQNLView& view = *TheScene().view;
    int delta = 120;
    for (auto _ : state) {
        delta = -delta;
        view.OnMouseWheel(0, delta, 0, 0);
        glFinish();
    }
}

void BM_WheelStepReduced(benchmark::State& state)
{
    WheelStep(state, 1);
}
BENCHMARK(BM_WheelStepReduced)->Unit(benchmark::kMillisecond);

void BM_WheelStepFull(benchmark::State& state)
{
    WheelStep(state, 0);
}
BENCHMARK(BM_WheelStepFull)->Unit(benchmark::kMillisecond);

} // namespace

QNL_BENCHMARK_MAIN();
