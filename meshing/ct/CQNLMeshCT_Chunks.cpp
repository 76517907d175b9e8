// The chunked builds of the slice-wise CT mesher: streaming into a binary STL file and the
// reduced mesh, both for stacks whose full mesh is too large to keep.
#include "meshing/ct/CQNLMeshCT.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CFile.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Vertices within this fraction of the longest edge of a chunk's bottom (or the accumulated
// mesh's top) are seam candidates.
constexpr float kSeamFactor = 0.9f;
// A candidate takes a partner only this close (as a fraction of the seam distance): the two
// chunks make the same seam vertices up to rounding, while the nearest vertex of a whole
// seam distance would be one of the next cell layer and fold its triangles onto the seam.
constexpr float kWeldFraction = 0.01f;

// The mesh's longest edge times the seam factor (0 for a mesh without triangles).
float SeamDistance(CObjTriMesh& mesh)
{
    if (mesh.m_Triangles.empty())
        return 0;
    mesh.CalcMaxEdgeLength();
    return kSeamFactor * mesh.GetMaxEdgeLength();
}

// The cloud's box, average point distance and a grid of three times that distance; false
// when the cloud has too few points for a grid.
bool PrepareSeamGrid(CObjPtCloud& cloud)
{
    cloud.CalcBoundingBox();
    if (cloud.GetNumPoints() < 2)
        return false;
    const float average = cloud.GetAvgPointDistance();
    if (!(average > 0))
        return false;
    cloud.UpdateGrid(3 * average);
    return cloud.GetGrid() != nullptr;
}

// The point of the seam cloud's grid nearest to p within the distance, or null.
const CQNLPt* SeamPartner(const CObjPtCloud& cloud, bool hasGrid, const CQNLPt& p, float distance)
{
    if (!hasGrid || distance <= 0)
        return nullptr;
    return cloud.GetGrid()->FindNearestPoint(p.x, p.y, p.z, kWeldFraction * distance);
}

// The 80 header bytes: the path, blank-padded and cut to 80 characters, and a count of 0.
bool WriteSTLHeader(CFile& file, const std::filesystem::path& where, const std::string& headerText)
{
    if (!file.Open(where, CFile::modeCreate | CFile::modeWrite))
        return false;
    std::string header = headerText.substr(0, 80);
    header.resize(80, ' ');
    const uint32_t count = 0;
    return file.Write(header.data(), 80) && file.WriteValue(count);
}

// Writes the mesh's triangles; vertices near the bottom of the chunk are written at their
// partner among the previous chunk's top vertices. With more chunks to come the seam cloud
// then holds this chunk's top vertices. False when the file refused a write.
bool WriteSTLTriangles(CFile& file, CObjTriMesh& mesh, CObjPtCloud& seam, bool moreFollow)
{
    mesh.CalcBoundingBox();
    float xmin, xmax, ymin, ymax, zmin, zmax;
    mesh.GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    const float m = SeamDistance(mesh);
    const bool hasGrid = PrepareSeamGrid(seam);
    const size_t n = mesh.m_Triangles.size();
    bool ok = true;
    for (size_t i = 0; i < n && ok; ++i) {
        if (i % 201 == 200)
            QnlProgress().SetProgress(int(1000 * i / n));
        float record[12];
        mesh.CalcTriangleNormal(int(i), record);
        for (int k = 0; k < 3; ++k) {
            const CQNLPt& v = mesh.m_Points[size_t(mesh.m_Triangles[i].v[k])];
            const CQNLPt* partner = v.z < zmin + m ? SeamPartner(seam, hasGrid, v, m) : nullptr;
            const CQNLPt& p = partner ? *partner : v;
            record[3 + 3 * k] = p.x;
            record[4 + 3 * k] = p.y;
            record[5 + 3 * k] = p.z;
        }
        const uint16_t attribute = 0;
        ok = file.Write(record, sizeof(record)) && file.WriteValue(attribute);
    }
    if (moreFollow) {
        seam.Clear();
        for (const CQNLPt& p : mesh.m_Points)
            if (p.z > zmax - m)
                seam.AddPoint(p);
    }
    QnlProgress().SetProgress(0);
    return ok;
}

// Appends the chunk to the accumulated mesh, taking for each chunk vertex near the seam the
// accumulated vertex nearest to it within 0.9 of the accumulated mesh's longest edge.
void MergeChunk(CObjTriMesh& accumulated, CObjTriMesh& chunk)
{
    accumulated.CalcBoundingBox();
    float xmin, xmax, ymin, ymax, zmin, zmax;
    accumulated.GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    const float a = SeamDistance(accumulated);
    const float c = SeamDistance(chunk);
    CObjPtCloud seam;
    for (size_t i = 0; i < accumulated.m_Points.size(); ++i) {
        if (accumulated.m_Points[i].z > zmax - a) {
            CQNLPt p = accumulated.m_Points[i];
            p.state = int(i);
            seam.AddPoint(p);
        }
    }
    const bool hasGrid = PrepareSeamGrid(seam);
    std::vector<int> index(chunk.m_Points.size());
    for (size_t i = 0; i < chunk.m_Points.size(); ++i) {
        const CQNLPt& v = chunk.m_Points[i];
        const CQNLPt* partner = v.z < zmax + c ? SeamPartner(seam, hasGrid, v, a) : nullptr;
        if (partner) {
            index[i] = partner->state;
        } else {
            accumulated.m_Points.push_back(v);
            index[i] = int(accumulated.m_Points.size()) - 1;
        }
    }
    for (CQNLMeshTri t : chunk.m_Triangles) {
        for (int& v : t.v)
            v = index[size_t(v)];
        accumulated.m_Triangles.push_back(t);
    }
    accumulated.CalcBoundingBox();
}

} // namespace

int CQNLMeshCT::BuildMeshToSTL(int maxTriangles, const std::string& path)
{
    if (!m_pMesh || path.empty())
        return -1;
    CQNLWaitCursor wait;
    const std::filesystem::path target(path);
    std::filesystem::path part = target;
    part += ".part";
    CFile file;
    if (!WriteSTLHeader(file, part, path)) {
        file.Close();
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return -1;
    }
    CObjPtCloud seam;
    uint64_t total = 0;
    m_pMesh->Clear();
    int result = MeshSlices([&](bool lastPair) {
        if (lastPair || m_pMesh->m_Triangles.size() <= size_t(std::max(maxTriangles, 0)))
            return 0;
        QnlProgress().SetStatusText("Storing...", 0);
        if (!WriteSTLTriangles(file, *m_pMesh, seam, true))
            return -1;
        total += m_pMesh->m_Triangles.size();
        m_pMesh->Clear();
        return RestartCaches() ? 0 : -1;
    });
    if (result == 0) {
        result = WriteSTLTriangles(file, *m_pMesh, seam, false) ? 0 : -1;
        total += m_pMesh->m_Triangles.size();
    }
    if (result == 0 && total > UINT32_MAX)
        result = -1;
    if (result == 0) {
        const uint32_t count = uint32_t(total);
        result = file.Seek(80, CFile::begin) && file.WriteValue(count) && file.Flush() ? 0 : -1;
    }
    file.Close();
    std::error_code error;
    if (result == 0)
        std::filesystem::rename(part, target, error);
    if (result != 0 || error) {
        std::filesystem::remove(part, error);
        if (result == kQnlStopped)
            return kQnlStopped;
        if (m_pMonitor)
            m_pMonitor->LogFormat("Writing \"%s\" failed\n", path.c_str());
        return -1;
    }
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

int CQNLMeshCT::BuildReducedMesh(int maxTriangles, float len, float quality, float tolerance)
{
    if (!m_pMesh)
        return -1;
    CQNLWaitCursor wait;
    CObjTriMesh* output = m_pMesh;
    CObjTriMesh accumulated, chunk, reduced;
    CReduceSTLFunc reducer;
    int chunks = 0;
    // Each full chunk is reduced lightly and welded on; the caches restart for the next one.
    auto flush = [&](bool whole) {
        reduced.Clear();
        if (whole)
            reducer.ReduceMeshQuick(&chunk, &reduced, tolerance, 0, quality, 1, 50, len);
        else
            reducer.ReduceMeshQuick(&chunk, &reduced, tolerance * 0.5f, 0, quality, 1, 2, len);
        if (chunks++ == 0)
            accumulated = reduced;
        else
            MergeChunk(accumulated, reduced);
        chunk.Clear();
    };
    m_pMesh = &chunk;
    int result = -1;
    try {
        result = MeshSlices([&](bool lastPair) {
            if (lastPair || chunk.m_Triangles.size() <= size_t(std::max(maxTriangles, 0)))
                return 0;
            flush(false);
            return RestartCaches() ? 0 : -1;
        });
        if (result == 0) {
            if (m_pMonitor)
                m_pMonitor->Log("Final Reducing\n");
            if (chunks == 0 && chunk.m_Triangles.empty()) {
                accumulated.Clear();
            } else if (chunks == 0) {
                flush(true);
            } else {
                if (!chunk.m_Triangles.empty())
                    flush(false);
                reduced.Clear();
                reducer.ReduceMeshQuick(&accumulated, &reduced, tolerance * 0.5f, 0, quality, 1, 5, len);
                accumulated = reduced;
            }
        }
    } catch (...) {
        m_pMesh = output;
        throw;
    }
    m_pMesh = output;
    if (result != 0)
        return result == kQnlStopped ? kQnlStopped : -1;
    *output = accumulated;
    if (!output->m_Triangles.empty()) {
        CQNLMeshFunc func;
        func.AlignNormals(output, output);
    }
    output->CalcBoundingBox();
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}
