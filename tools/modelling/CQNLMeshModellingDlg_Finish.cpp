// The mesh-modelling tool's volumes: the inner volumes that restrict additions, and on OK the
// minimum-wall-thickness check and correction and the subtraction of the no-go regions and the
// model.
#include "tools/modelling/CQNLMeshModellingDlg.h"

#include <omp.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/document/CQNLDoc.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/offset/CQNLOffsetParallel.h"

namespace {

// A vertex this far outside the casting (mm) still counts as covered.
constexpr float kThicknessTolerance = 0.03f;
// No casting surface within this distance: the vertex counts as uncovered.
constexpr float kThicknessSearch = 5.0f;
// More uncovered vertices than this fail the check.
constexpr int kAllowedViolations = 50;
// The shells are inflated by this much before they are united with the casting.
constexpr float kInflation = 0.008f;

// The unlocked meshes of the document with the name, in list order.
std::vector<CObjTriMesh*> NamedMeshes(CQNLDoc* doc, const std::string& name)
{
    std::vector<CObjTriMesh*> out;
    if (!doc)
        return out;
    for (CQNLObject* o = doc->m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->m_nEditLock == 0 && o->GetName() == name)
            if (auto* mesh = dynamic_cast<CObjTriMesh*>(o))
                out.push_back(mesh);
    return out;
}

// Scan-converts each mesh into its own volume, one mesh per thread when there are at least as
// many meshes as processors. The meshes are the callers' own copies. 0, or -1 when one failed.
int ScanConvertAll(std::vector<CObjTriMesh>& meshes, std::vector<CQNLExtMCGrid>& volumes, float voxelSize,
                   bool parallel)
{
    const int n = static_cast<int>(meshes.size());
    std::vector<int> results(meshes.size(), 0);
#pragma omp parallel for schedule(static) num_threads(omp_get_num_procs()) if (parallel)
    for (int i = 0; i < n; ++i) {
        meshes[static_cast<size_t>(i)].CalcBoundingBox();
        results[static_cast<size_t>(i)] =
            volumes[static_cast<size_t>(i)].ScanConvert(&meshes[static_cast<size_t>(i)], voxelSize);
    }
    for (int r : results)
        if (r != 0)
            return -1;
    return 0;
}

} // namespace

void CQNLMeshModellingDlg::BuildInwardVolume(CObjTriMesh* mesh, CQNLExtMCGrid* grid, float voxelSize, float resolution)
{
    const std::vector<float> offsets(mesh->m_Points.size(), -voxelSize);
    CObjTriMesh inner;
    CQNLOffsetParallel offsetter;
    offsetter.m_bSilent = 1;
    const bool shrunk = offsetter.Offset(mesh, &inner, resolution, &offsets, -1.0f, 1.0f, 0, 1) == 0 &&
                        !inner.m_Triangles.empty();
    // Without the inward offset the mesh's own volume restricts the additions.
    CObjTriMesh converted(shrunk ? inner : *mesh);
    converted.CalcBoundingBox();
    converted.CalcNormals();
    grid->ScanConvert(&converted, voxelSize);
}

int CQNLMeshModellingDlg::CheckMinWallThickness()
{
    const std::vector<CObjTriMesh*> shells = NamedMeshes(m_pDoc, "MinWallThicknessDone");
    if (shells.empty() || !m_pWorkingMesh)
        return 0;
    m_pWorkingMesh->CalcBoundingBox();
    m_pWorkingMesh->BuildEdges();
    m_pWorkingMesh->BuildMeshGrid(3.0f * (m_pElement ? m_pElement->GetAverageEdgeLength()
                                                      : m_pWorkingMesh->GetAverageEdgeLength()));
    const CQNLMeshGrid* grid = m_pWorkingMesh->GetMeshGrid();
    int violating = 0, tested = 0;
    for (const CObjTriMesh* shell : shells)
        for (const CQNLPt& p : shell->m_Points) {
            const float at[3] = {p.x, p.y, p.z};
            float s = 0, t = 0, distance = kThicknessSearch;
            int code = 0;
            const CQNLMeshTri* nearest = grid ? grid->FindClosestTriangle(at, kThicknessSearch, s, t, distance, code, 1)
                                              : nullptr;
            if (!nearest || distance > kThicknessTolerance)
                ++violating;
            ++tested;
        }
    m_pMonitor->LogFormat("%d/%d points violate min. thickness\n", violating, tested);
    return violating > kAllowedViolations ? -1 : 0;
}

void CQNLMeshModellingDlg::InflateAlongNormals(const CObjTriMesh* source, CObjTriMesh* destination)
{
    *destination = *source;
    for (CQNLPt& p : destination->m_Points) {
        p.x += kInflation * p.nx;
        p.y += kInflation * p.ny;
        p.z += kInflation * p.nz;
    }
    destination->DeleteMeshGrid();
    destination->CalcBoundingBox();
}

int CQNLMeshModellingDlg::CorrectMinWallThickness()
{
    const std::vector<CObjTriMesh*> shells = NamedMeshes(m_pDoc, "MinWallThicknessDone");
    std::vector<CObjTriMesh> inflated(shells.size());
    for (size_t i = 0; i < shells.size(); ++i)
        InflateAlongNormals(shells[i], &inflated[i]);
    std::vector<CQNLExtMCGrid> volumes(shells.size());
    if (ScanConvertAll(inflated, volumes, m_Volume.m_fResolution, true) != 0)
        return -1;
    for (CQNLExtMCGrid& v : volumes)
        if (m_Volume.Union(0, 0, 0, &v) != 0)
            return -1;
    return 0;
}

int CQNLMeshModellingDlg::SubtractNoGoVolumes()
{
    std::vector<CObjTriMesh> meshes;
    for (CObjTriMesh* o : m_NoGoObjects)
        meshes.push_back(*o);
    bool shrunk = false;
    if (m_nMode == 1 && m_pModel) {
        // Text that is not a number asks for no penetration.
        float penetration = 0.0f;
        if (std::sscanf(GetDlgItemText(IDC_MM_PENETRATION).c_str(), "%f", &penetration) != 1)
            penetration = 0.0f;
        if (penetration > 0.001f) {
            const float edge = m_pModel->GetAverageEdgeLength();
            const std::vector<float> offsets(m_pModel->m_Points.size(), -penetration);
            CObjTriMesh inner;
            CQNLOffsetParallel offsetter;
            offsetter.m_bSilent = 1;
            if (offsetter.Offset(m_pModel, &inner, edge, &offsets, -1.0f, 1.0f, 1, 1) == 0 && !inner.m_Triangles.empty()) {
                inner.CalcNormals();
                meshes.push_back(std::move(inner));
                shrunk = true;
            }
        }
    }
    if (!shrunk && m_pModel)
        meshes.push_back(*m_pModel);
    std::vector<CQNLExtMCGrid> volumes(meshes.size());
    const int timer = m_pMonitor->StartTimer();
    const bool parallel = static_cast<int>(meshes.size()) >= omp_get_num_procs();
    const int converted = ScanConvertAll(meshes, volumes, m_Volume.m_fResolution, parallel);
    m_pMonitor->LogElapsed(timer, "OMPScanConversion");
    if (converted != 0)
        return -1;
    for (CQNLExtMCGrid& v : volumes)
        if (m_Volume.Difference(0, 0, 0, &v) != 0)
            return -1;
    return RemeshWorkingMesh() ? 0 : -1;
}
