// The steps of the Velt evaluation below the document: the reference model's loading by its
// extension, the best fit of the cut result onto it, the moved copies and the coverage.

#include "scanmodules/velt/CVeltEvaluation.h"

#include <algorithm>
#include <cctype>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "registration/CQNLRegiMatching.h"
#include "scanmodules/velt/VeltOptions.h"

namespace {

// A reference point is covered by a result point this near (mm).
constexpr float kCoverageDistance = 1.0f;

// R n for a normal (no translation).
void TurnNormal(const float* R, float& x, float& y, float& z)
{
    // The inputs are copied first because x, y and z are references: writing x straight away would
    // feed the turned value into the rows for y and z.
    const float n[3] = {x, y, z};
    x = R[0] * n[0] + R[1] * n[1] + R[2] * n[2];
    y = R[3] * n[0] + R[4] * n[1] + R[5] * n[2];
    z = R[6] * n[0] + R[7] * n[1] + R[8] * n[2];
}

CQNLPt MovedPoint(const CQNLPt& p, const float* R, const float* t)
{
    // Starting from a full copy carries over the state and whatever else is not overwritten below.
    CQNLPt q = p;
    q.x = R[0] * p.x + R[1] * p.y + R[2] * p.z + t[0];
    q.y = R[3] * p.x + R[4] * p.y + R[5] * p.z + t[1];
    q.z = R[6] * p.x + R[7] * p.y + R[8] * p.z + t[2];
    TurnNormal(R, q.nx, q.ny, q.nz);
    q.colour = CQNLPt().colour;
    return q;
}

} // namespace

std::string CVeltEvaluation::ReferenceExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // The last dot of the whole path decides, so "scans/Part.STL" gives "STL" here and "stl" after
    // lowering.
    std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char may hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

CObjTriMesh* CVeltEvaluation::LoadReference(const std::string& path)
{
    const std::string extension = ReferenceExtension(path);
    CQNLImportData import;
    import.m_pDoc = m_pDoc;
    if (extension == "ast")
        return import.ImportSTLAsciiFile(path, "Model");
    if (extension == "stl")
        return import.ImportSTLFile(path, "Model");
    if (extension == "ref" || extension == "ois")
        return import.ImportBinaryMeshFile(path, "Model");
    return nullptr;
}

int CVeltEvaluation::Register(CObjTriMesh* reference, CQNLObject* moving, float* R, float* t)
{
    // Nine rotation values come first, then the translation in elements 9 to 11.
    float transform[12];
    float distance = 0.0f;
    int pairs = 0;
    const int result =
        CQNLRegiMatching().BestFitLevel1(reference, {moving}, 10.0f, 500, 200, 10, false, true, transform, distance, pairs);
    // R and t are still untouched here, so a caller must not use them after a negative result.
    if (result < 0)
        return result;
    // The best fit gives the rotation column by column.
    for (int r = 0; r < 3; ++r) {
        // Transposes into row order: row 0, column 1 is R[1] and comes from transform[3].
        for (int c = 0; c < 3; ++c)
            R[3 * r + c] = transform[3 * c + r];
        t[r] = transform[9 + r];
    }
    return 0;
}

void CVeltEvaluation::MoveCloud(const CObjPtCloud& source, const float* R, const float* t, CObjPtCloud& out)
{
    // The target is emptied before the source is read, so source and out must be different
    // objects; the same holds for MoveMesh.
    out.m_Points.clear();
    out.m_Points.reserve(source.m_Points.size());
    for (const CQNLPt& p : source.m_Points)
        out.AddPoint(MovedPoint(p, R, t));
    out.m_bHasNormals = source.m_bHasNormals;
    out.CalcBoundingBox();
}

void CVeltEvaluation::MoveMesh(const CObjTriMesh& source, const float* R, const float* t, CObjTriMesh& out)
{
    out.Clear();
    out.m_Points.reserve(source.m_Points.size());
    for (const CQNLPt& p : source.m_Points)
        out.AddPoint(MovedPoint(p, R, t));
    out.m_Triangles.reserve(source.m_Triangles.size());
    // Each triangle is taken by value, so turning its normal leaves the source mesh as it was. Its
    // vertex indices stay valid because the points were added in source order to an emptied mesh.
    for (CQNLMeshTri triangle : source.m_Triangles) {
        TurnNormal(R, triangle.nx, triangle.ny, triangle.nz);
        out.AddTriangle(triangle);
    }
    out.CalcBoundingBox();
}

float CVeltEvaluation::CalcCoverage(CObjTriMesh* reference, CObjPtCloud* cloud)
{
    const float zCut = QnlVeltOptions().ZSegmentation;
    if (cloud->m_Points.empty())
        return 0.0f;
    // A single point has no average distance: its grid cell is the covering distance.
    const float a = cloud->GetAvgPointDistance();
    cloud->CalcBoundingBox();
    // An average distance of 0.2 gives cells of 0.6. The grid has to be ready before the parallel
    // loop, whose threads all search this one grid.
    cloud->UpdateGrid(a > 0.0f ? 3.0f * a : kCoverageDistance);
    const CQNLCloudGrid* grid = cloud->GetGrid();
    const std::vector<CQNLPt>& points = reference->m_Points;
    const long n = static_cast<long>(points.size());
    long counted = 0, covered = 0;
#pragma omp parallel for reduction(+ : counted, covered) schedule(static)
    for (long i = 0; i < n; ++i) {
        const CQNLPt& p = points[static_cast<size_t>(i)];
        // A point exactly at the cut height still counts; lower ones enter neither total.
        if (p.z < zCut)
            continue;
        ++counted;
        if (grid->FindNearestPoint(p.x, p.y, p.z, kCoverageDistance))
            ++covered;
    }
    // With 150 of 200 counted points covered this gives 75; the test also prevents a division by
    // zero when no point reaches the cut.
    return counted > 0 ? static_cast<float>(covered) / static_cast<float>(counted) * 100.0f : 0.0f;
}
