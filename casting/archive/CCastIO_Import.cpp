// Scan and geometry import: the scan file dialog, reading a scan or a closed part into a mesh
// and preparing it for the casting work, and the refine-and-reduce step of imported parts.

#include <cstdint>
#include <filesystem>

#include "app/program/CQNLApp.h"
#include "casting/archive/CCastIO.h"
#include "casting/orders/QnlOrderTexts.h"
#include "casting/preparation/QnlScanHoles.h"
#include "casting/preparation/QnlVertexColourTransfer.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/decimation/CQNLMeshDecimation.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLUserInterface.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {
// Keeps the log silent for the nested operations of an import while the import writes its own
// lines; the monitor's switch is restored when the import ends.
class CImportLog {
public:
    explicit CImportLog(CQNLMonitor* monitor) : m_pMonitor(monitor), m_bWasEnabled(monitor->m_bEnabled)
    {
        m_nTimer = m_pMonitor->StartTimer();
        m_pMonitor->m_bEnabled = false;
    }
    ~CImportLog() { m_pMonitor->m_bEnabled = m_bWasEnabled; }
    CImportLog(const CImportLog&) = delete;
    CImportLog& operator=(const CImportLog&) = delete;

    template <class... Args> void Line(const char* format, Args... args)
    {
        m_pMonitor->m_bEnabled = m_bWasEnabled;
        m_pMonitor->LogFormat(format, args...);
        m_pMonitor->m_bEnabled = false;
    }
    void Elapsed(const char* label)
    {
        m_pMonitor->m_bEnabled = m_bWasEnabled;
        m_pMonitor->LogElapsed(m_nTimer, label);
        m_pMonitor->m_bEnabled = false;
    }

private:
    CQNLMonitor* m_pMonitor;
    bool m_bWasEnabled;
    int m_nTimer = 0;
};

// The reader's key: the text after the last point of the path, trimmed and lower-cased.
std::string TrimmedLowerExtension(const std::string& path)
{
    const size_t point = path.rfind('.');
    return point == std::string::npos ? std::string() : QnlOrderTexts::LowerTrimmed(path.substr(point + 1));
}

// Single vertex connections and every part but the largest removed, each step logged with the
// number of triangles it deleted.
void CleanImportedMesh(CObjTriMesh* mesh, CImportLog& log)
{
    CQNLMeshFunc meshFunc;
    int before = mesh->GetNumTriangles();
    meshFunc.ClearSingleVertexConnections(mesh, mesh, 0);
    log.Line("  CSVC deleted %d tris\n", before - mesh->GetNumTriangles());
    before = mesh->GetNumTriangles();
    meshFunc.RemoveSmallParts(mesh, mesh, -1);
    log.Line("  RMO deleted %d tris\n", before - mesh->GetNumTriangles());
}

// Fills the holes (all, or all but the largest) and logs the share filled.
void FillHoles(CObjTriMesh* mesh, bool localFairing, bool keepLargestOpen, CImportLog& log)
{
    int filled = 0;
    const int holes = QnlFillScanHoles(mesh, localFairing, keepLargestOpen, filled);
    log.Line("  filled %d/%d holes\n", filled, holes);
}
} // namespace

bool CCastIO::SelectScanFile(const std::string& title, std::string& path, std::string& fileTitle)
{
    CQNLFileDialogRequest request;
    request.open = true;
    request.title = title;
    request.filter = "Meshes (*.stl; *.ply; *.obj)|*.stl;*.ply;*.obj|";
    request.defaultExtension = "stl";
    request.folder = m_pApp ? m_pApp->m_DataPath : std::string();
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty() || paths.front().empty())
        return false;
    // The dialog lets only existing files through; a back end that does not is checked here.
    std::error_code error;
    if (!std::filesystem::is_regular_file(paths.front(), error))
        return false;
    path = paths.front();
    fileTitle = std::filesystem::path(path).stem().string();
    const size_t slash = path.find_last_of("/\\");
    if (m_pApp && slash != std::string::npos)
        m_pApp->m_DataPath = path.substr(0, slash);
    return true;
}

int CCastIO::ImportScan(const std::string& path, CObjTriMesh* mesh, int fillHoles)
{
    m_ImportFailure.clear();
    if (!mesh)
        return -1;
    BeginBusy(std::string("Loading data..."));

    CQNLImportData reader;
    const std::string extension = TrimmedLowerExtension(path);
    int read = -1;
    if (extension == "stl")
        read = reader.ReadSTL(path, mesh);
    else if (extension == "ply")
        read = reader.ReadPLY(path, mesh);
    else if (extension == "obj")
        read = reader.ReadOBJ(path, mesh);
    if (read != 0 || mesh->GetNumTriangles() == 0) {
        m_ImportFailure = read != 0 && !reader.GetLastError().empty() ? reader.GetLastError()
                          : read != 0 ? "no reader takes files of this kind (STL, PLY and OBJ are read)"
                                      : "the file holds no triangles";
        EndBusy();
        return -1;
    }

    if (m_pApp)
        m_pApp->SetStatusText("Preprocessing scan...", 0);
    CImportLog log(m_pMonitor);
    log.Line("Preprocessing scan...\n");
    CleanImportedMesh(mesh, log);

    if (fillHoles == 1)
        FillHoles(mesh, true, true, log);

    // A fine scan is thinned out; its measure is taken after the clean-up above.
    mesh->CalcAvgEdgeLength();
    if (mesh->GetAverageEdgeLength() < 0.2f) {
        const int before = mesh->GetNumTriangles();
        if (CQNLMeshDecimation().Decimate(mesh, 0.01f, 0, 3, 1.0f, 20, mesh) != 0) {
            m_ImportFailure = "the fine scan could not be thinned out";
            EndBusy();
            return -1;
        }
        log.Line("  reduced from %d to %d triangles\n", before, mesh->GetNumTriangles());
    }
    log.Elapsed("Preprocessing scan");
    EndBusy();
    return 0;
}

int CCastIO::ImportGeometry(const std::string& path, CObjTriMesh* mesh)
{
    if (!mesh)
        return -1;
    BeginBusy(std::string("Loading data..."));
    if (CQNLImportData().ReadSTL(path, mesh) != 0) {
        EndBusy();
        return -1;
    }
    CImportLog log(m_pMonitor);
    CleanImportedMesh(mesh, log);
    const int before = mesh->GetNumTriangles();
    if (RefineImportedMesh(mesh) == kRefinementTooLarge) {
        log.Line("%s: refined to edges of %.1f mm the part would gain more than %d triangles; not imported\n",
                 path.c_str(), kRefinedEdgeLength, kMaxRefinedTriangles);
        EndBusy();
        return kRefinementTooLarge;
    }
    log.Line("  Refined from %d to %d tris\n", before, mesh->GetNumTriangles());
    FillHoles(mesh, false, false, log);
    log.Elapsed("Importing Geometry");
    EndBusy();
    return 0;
}

int CCastIO::RefineImportedMesh(CObjTriMesh* mesh)
{
    if (!mesh)
        return -1;
    // The budget counts the triangles the refinement adds: a part already finer than the edge
    // length (a crown stored with millions of triangles) gains none and is taken, then reduced.
    // Refined edges of the length make triangles of about sqrt(3)/4 of its square each, so the
    // surface tells how many a coarse part will hold; a part beyond the budget by that measure
    // is refused before any pass.
    const double triangleArea = 0.4330127 * kRefinedEdgeLength * kRefinedEdgeLength;
    const int64_t start = mesh->GetNumTriangles();
    if (CQNLMeshFunc().Area(mesh) / triangleArea - static_cast<double>(start) > kMaxRefinedTriangles)
        return kRefinementTooLarge;
    CQNLRefineMesh refiner;
    CObjTriMesh refined;
    for (int pass = 0; pass < kMaxRefinePasses; ++pass) {
        // Each pass is counted before it allocates (the part's triangles so far count against
        // the budget): the area passes the budget for a part of long thin slivers whose edges
        // still make far more triangles.
        const int refinedPass =
            refiner.RefineParallel(mesh, &refined, kRefinedEdgeLength, 0, start + kMaxRefinedTriangles);
        if (refinedPass == CQNLRefineMesh::kTooLarge)
            return kRefinementTooLarge;
        if (refinedPass != 0)
            return -1;
        if (refined.GetNumTriangles() == mesh->GetNumTriangles())
            break;
        *mesh = refined;
        refined.Clear();
    }
    mesh->DeleteEdges();
    return CQNLMeshDecimation().Decimate(mesh, 0.005f, 0, 3, 0.2f, 20, mesh) == 0 ? 0 : -1;
}
