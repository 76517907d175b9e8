// The mesh record in its three layouts (current, version 17 and the oldest) and the program's
// own binary mesh file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "objects/CObjTriMesh.h"
#include "platform/CFile.h"

namespace {

// What a record layout stores besides positions, normals and indices.
struct RecordLayout {
    bool pointState;
    bool pointColour;
    bool triangleFlag;
    bool lengths;
    size_t PointBytes() const { return 24 + (pointState ? 4 : 0) + (pointColour ? 4 : 0); }
    size_t TriangleBytes() const { return 24 + (triangleFlag ? 4 : 0); }
};

enum { kCurrent, kVersion17, kOldest };
const RecordLayout kLayouts[] = {
    {true, true, true, true},    // current: 32-byte points, 28-byte triangles, lengths
    {true, false, true, true},   // version 17: points without colour
    {false, false, false, false} // oldest: positions and normals only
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
// plus the record's). Fields the layout lacks keep the start values of CQNLPt / CQNLMeshTri.
bool ReadRecord(CFile& file, const RecordLayout& layout, size_t existingPoints, std::vector<CQNLPt>& points,
                std::vector<CQNLMeshTri>& triangles, float* lengths)
{
    int32_t n = 0, m = 0;
    if (!file.ReadValue(n) || !file.ReadValue(m) || n < 0 || m < 0)
        return false;
    // The counts must fit the bytes that are left before anything is allocated.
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
        if (layout.pointColour)
            p.colour = Take<int32_t>(at);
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

bool CObjTriMesh::Write(CFile& file)
{
    const RecordLayout& layout = kLayouts[kCurrent];
    std::vector<unsigned char> buffer(8 + layout.PointBytes() * m_Points.size() +
                                      layout.TriangleBytes() * m_Triangles.size() + 8);
    unsigned char* at = buffer.data();
    auto put = [&at](const void* data, size_t size) {
        std::memcpy(at, data, size);
        at += size;
    };
    const int32_t counts[2] = {GetNumPoints(), GetNumTriangles()};
    put(counts, 8);
    for (const CQNLPt& p : m_Points) {
        put(&p.x, 24);
        put(&p.state, 4);
        put(&p.colour, 4);
    }
    for (const CQNLMeshTri& t : m_Triangles) {
        put(t.v, 12);
        put(&t.nx, 12);
        put(&t.flag, 4);
    }
    put(&m_fAvgEdgeLength, 4);
    put(&m_fMaxEdgeLength, 4);
    return file.Write(buffer.data(), buffer.size());
}

bool CObjTriMesh::Read(CFile& file)
{
    return ReadLayoutRecord(file, kCurrent);
}

bool CObjTriMesh::ReadV17(CFile& file)
{
    return ReadLayoutRecord(file, kVersion17);
}

bool CObjTriMesh::ReadOld(CFile& file)
{
    return ReadLayoutRecord(file, kOldest);
}

bool CObjTriMesh::ReadLayoutRecord(CFile& file, int layoutIndex)
{
    const RecordLayout& layout = kLayouts[layoutIndex];
    std::vector<CQNLPt> points;
    std::vector<CQNLMeshTri> triangles;
    float lengths[2];
    if (!ReadRecord(file, layout, m_Points.size(), points, triangles, lengths))
        return false;
    m_Points.insert(m_Points.end(), points.begin(), points.end());
    m_Triangles.insert(m_Triangles.end(), triangles.begin(), triangles.end());
    DeleteEdges();
    DeleteMeshGrid();
    // The oldest layout stores no edge lengths: the caches stay as they were.
    if (layout.lengths) {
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
