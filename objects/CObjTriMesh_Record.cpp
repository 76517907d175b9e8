// The older layouts of the mesh record (version 17 and the oldest) and the program's own
// binary mesh file. The current record is CObjTriMesh::Read / Write.
#include <cstdint>
#include <cstring>
#include <vector>

#include "objects/CObjTriMesh.h"
#include "platform/CFile.h"

namespace {

// What a record layout stores besides positions, normals and indices.
struct RecordLayout {
    bool pointState;
    bool triangleFlag;
    bool lengths;
    size_t PointBytes() const { return 24 + (pointState ? 4 : 0); }
    size_t TriangleBytes() const { return 24 + (triangleFlag ? 4 : 0); }
};

template <class T> T Take(const unsigned char*& at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

// Reads a record of the layout into fresh vectors: false when the counts are negative, the
// file is shorter than they say or an index names no point of the mesh-to-be (existing points
// plus the record's).
bool ReadLayout(CFile& file, const RecordLayout& layout, size_t existingPoints, std::vector<CQNLPt>& points,
                std::vector<CQNLMeshTri>& triangles, float* lengths)
{
    int32_t n = 0, m = 0;
    if (!file.ReadValue(n) || !file.ReadValue(m) || n < 0 || m < 0)
        return false;
    const uint64_t bytes = layout.PointBytes() * static_cast<uint64_t>(n) +
                           layout.TriangleBytes() * static_cast<uint64_t>(m) + (layout.lengths ? 8 : 0);
    if (bytes > file.BytesLeft())
        return false;
    std::vector<unsigned char> buffer(bytes);
    if (bytes > 0 && file.Read(buffer.data(), bytes) != bytes)
        return false;
    const unsigned char* at = buffer.data();
    points.resize(static_cast<size_t>(n));
    for (CQNLPt& p : points) {
        float* f = &p.x;
        for (int k = 0; k < 6; ++k)
            f[k] = Take<float>(at);
        if (layout.pointState)
            p.state = Take<int32_t>(at);
    }
    triangles.resize(static_cast<size_t>(m));
    const int64_t total = static_cast<int64_t>(existingPoints) + n;
    for (CQNLMeshTri& t : triangles) {
        for (int& v : t.v) {
            v = Take<int32_t>(at);
            if (v < 0 || v >= total)
                return false;
        }
        t.nx = Take<float>(at);
        t.ny = Take<float>(at);
        t.nz = Take<float>(at);
        if (layout.triangleFlag)
            t.flag = Take<int32_t>(at);
    }
    if (layout.lengths) {
        lengths[0] = Take<float>(at);
        lengths[1] = Take<float>(at);
    }
    return true;
}

} // namespace

bool CObjTriMesh::ReadV17(CFile& file)
{
    return ReadOlderRecord(file, true);
}

bool CObjTriMesh::ReadOld(CFile& file)
{
    return ReadOlderRecord(file, false);
}

bool CObjTriMesh::ReadOlderRecord(CFile& file, bool version17)
{
    std::vector<CQNLPt> points;
    std::vector<CQNLMeshTri> triangles;
    float lengths[2];
    const RecordLayout layout{version17, version17, version17};
    if (!ReadLayout(file, layout, m_Points.size(), points, triangles, lengths))
        return false;
    m_Points.insert(m_Points.end(), points.begin(), points.end());
    m_Triangles.insert(m_Triangles.end(), triangles.begin(), triangles.end());
    DeleteEdges();
    DeleteMeshGrid();
    if (version17) {
        m_fAvgEdgeLength = lengths[0];
        m_fMaxEdgeLength = lengths[1];
    }
    m_bDisplayListStale = true;
    return true;
}

bool CObjTriMesh::WriteBinaryMesh(std::string path) const
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return false;
    std::vector<unsigned char> buffer(8 + 12 * (m_Points.size() + m_Triangles.size()));
    unsigned char* at = buffer.data();
    const int32_t counts[2] = {GetNumPoints(), GetNumTriangles()};
    std::memcpy(at, counts, 8);
    at += 8;
    for (const CQNLPt& p : m_Points) {
        std::memcpy(at, &p.x, 12);
        at += 12;
    }
    for (const CQNLMeshTri& t : m_Triangles) {
        std::memcpy(at, t.v, 12);
        at += 12;
    }
    return file.Write(buffer.data(), buffer.size());
}
