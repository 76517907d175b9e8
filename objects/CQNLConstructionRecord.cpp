// The packed items of the element records: point blocks, mesh blocks, coloured mesh blocks,
// value lists and mesh lists, with their sizes and the layout check that every reader runs
// before it fills anything.
#include "core/model/CQNLConstructionRecord.h"

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {
constexpr size_t kPointRecord = 28;        // position, normal, state
constexpr size_t kMeshPointRecord = 16;    // position, state
constexpr size_t kColoredPointRecord = 20; // position, state, colour
constexpr size_t kTriangleRecord = 16;     // three vertex indices, flag
} // namespace

// ---- Sizes ---------------------------------------------------------------------------------

size_t CQNLConstructionRecord::PtCloudSize(const CObjPtCloud* cloud)
{
    return 8 + kPointRecord * (cloud ? cloud->m_Points.size() : 0);
}

size_t CQNLConstructionRecord::TriMeshSize(const CObjTriMesh* mesh)
{
    return 12 + (mesh ? kMeshPointRecord * mesh->m_Points.size() + kTriangleRecord * mesh->m_Triangles.size() : 0);
}

size_t CQNLConstructionRecord::ColoredTriMeshSize(const CObjTriMesh* mesh)
{
    return 16 +
           (mesh ? kColoredPointRecord * mesh->m_Points.size() + kTriangleRecord * mesh->m_Triangles.size() : 0);
}

size_t CQNLConstructionRecord::ValueListSize(const std::vector<float>* values)
{
    return 4 + 4 * (values ? values->size() : 0);
}

size_t CQNLConstructionRecord::MeshListSize(const std::vector<CObjTriMesh>* meshes)
{
    size_t size = 4;
    if (meshes)
        for (const CObjTriMesh& mesh : *meshes)
            size += TriMeshSize(&mesh);
    return size;
}

// ---- Record helpers ----------------------------------------------------------------------

void CQNLConstructionRecord::Begin(int type, int version, size_t size)
{
    m_nElementType = type;
    m_nVersion = version;
    m_Data.clear();
    m_Data.resize(size, 0);
}

void CQNLConstructionRecord::PutVector(size_t offset, const float* v)
{
    for (int k = 0; k < 3; ++k)
        Put<float>(offset + 4 * k, v[k]);
}

void CQNLConstructionRecord::GetVector(size_t offset, float* v) const
{
    if (v)
        for (int k = 0; k < 3; ++k)
            v[k] = At<float>(offset + 4 * k);
}

// ---- Packing -------------------------------------------------------------------------------

void CQNLConstructionRecord::PackPtCloud(size_t& offset, const CObjPtCloud* cloud)
{
    const size_t n = cloud ? cloud->m_Points.size() : 0;
    Put<int32_t>(offset, static_cast<int32_t>(n));
    size_t at = offset + 4;
    for (size_t i = 0; i < n; ++i, at += kPointRecord) {
        const CQNLPt& p = cloud->m_Points[i];
        const float values[6] = {p.x, p.y, p.z, p.nx, p.ny, p.nz};
        std::memcpy(m_Data.data() + at, values, sizeof values);
        Put<int32_t>(at + 24, p.state);
    }
    Put<int32_t>(at, cloud ? cloud->m_nScanId : 0);
    offset = at + 4;
}

void CQNLConstructionRecord::PackMesh(size_t& offset, const CObjTriMesh* mesh, bool coloured)
{
    const size_t np = mesh ? mesh->m_Points.size() : 0;
    const size_t nt = mesh ? mesh->m_Triangles.size() : 0;
    Put<int32_t>(offset, static_cast<int32_t>(np));
    Put<int32_t>(offset + 4, static_cast<int32_t>(nt));
    size_t at = offset + 8;
    for (size_t i = 0; i < np; ++i) {
        const CQNLPt& p = mesh->m_Points[i];
        Put<float>(at, p.x), Put<float>(at + 4, p.y), Put<float>(at + 8, p.z);
        Put<int32_t>(at + 12, p.state);
        at += kMeshPointRecord;
        if (coloured) {
            Put<int32_t>(at, p.colour);
            at += 4;
        }
    }
    for (size_t i = 0; i < nt; ++i, at += kTriangleRecord) {
        const CQNLMeshTri& t = mesh->m_Triangles[i];
        Put<int32_t>(at, t.v[0]), Put<int32_t>(at + 4, t.v[1]), Put<int32_t>(at + 8, t.v[2]);
        Put<int32_t>(at + 12, t.flag);
    }
    Put<int32_t>(at, mesh ? mesh->m_nScanId : 0);
    at += 4;
    if (coloured) {
        Put<int32_t>(at, mesh && mesh->m_bVertexColors ? 1 : 0);
        at += 4;
    }
    offset = at;
}

void CQNLConstructionRecord::PackTriMesh(size_t& offset, const CObjTriMesh* mesh)
{
    PackMesh(offset, mesh, false);
}

void CQNLConstructionRecord::PackColoredTriMesh(size_t& offset, const CObjTriMesh* mesh)
{
    PackMesh(offset, mesh, true);
}

void CQNLConstructionRecord::PackValueList(size_t& offset, const std::vector<float>* values)
{
    const size_t n = values ? values->size() : 0;
    Put<int32_t>(offset, static_cast<int32_t>(n));
    if (n)
        std::memcpy(m_Data.data() + offset + 4, values->data(), 4 * n);
    offset += 4 + 4 * n;
}

void CQNLConstructionRecord::PackMeshList(size_t& offset, const std::vector<CObjTriMesh>* meshes)
{
    Put<int32_t>(offset, static_cast<int32_t>(meshes ? meshes->size() : 0));
    offset += 4;
    if (meshes)
        for (const CObjTriMesh& mesh : *meshes)
            PackTriMesh(offset, &mesh);
}

// ---- Checking ------------------------------------------------------------------------------

bool CQNLConstructionRecord::SkipMeshBlock(size_t& offset, bool coloured) const
{
    if (!Fits(offset, 8))
        return false;
    const int32_t np = At<int32_t>(offset), nt = At<int32_t>(offset + 4);
    if (np < 0 || nt < 0)
        return false;
    const uint64_t pointBytes = static_cast<uint64_t>(np) * (coloured ? kColoredPointRecord : kMeshPointRecord);
    const uint64_t bytes = pointBytes + static_cast<uint64_t>(nt) * kTriangleRecord + (coloured ? 8 : 4);
    if (!Fits(offset + 8, bytes))
        return false;
    // Every vertex index must name one of the block's points.
    const size_t triangles = offset + 8 + pointBytes;
    for (int32_t t = 0; t < nt; ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t v = At<int32_t>(triangles + kTriangleRecord * t + 4 * k);
            if (v < 0 || v >= np)
                return false;
        }
    offset += 8 + bytes;
    return true;
}

bool CQNLConstructionRecord::SkipItem(size_t& offset, char kind) const
{
    switch (kind) {
    case 'M':
        return SkipMeshBlock(offset, false);
    case 'C':
        return SkipMeshBlock(offset, true);
    case 'L': {
        if (!Fits(offset, 4) || At<int32_t>(offset) < 0)
            return false;
        const int32_t n = At<int32_t>(offset);
        size_t at = offset + 4;
        for (int32_t i = 0; i < n; ++i)
            if (!SkipMeshBlock(at, false))
                return false;
        offset = at;
        return true;
    }
    case 'P':
    case 'V': {
        if (!Fits(offset, 4) || At<int32_t>(offset) < 0)
            return false;
        const uint64_t bytes = static_cast<uint64_t>(At<int32_t>(offset)) * (kind == 'P' ? kPointRecord : 4) +
                               (kind == 'P' ? 4 : 0);
        if (!Fits(offset + 4, bytes))
            return false;
        offset += 4 + bytes;
        return true;
    }
    default:
        return false;
    }
}

bool CQNLConstructionRecord::CheckLayout(size_t header, std::string_view items) const
{
    size_t offset = header;
    if (offset > m_Data.size())
        return false;
    for (char kind : items)
        if (!SkipItem(offset, kind))
            return false;
    return offset == m_Data.size();
}

// ---- Unpacking -----------------------------------------------------------------------------

bool CQNLConstructionRecord::UnpackPtCloud(size_t& offset, CObjPtCloud* cloud) const
{
    size_t end = offset;
    if (!SkipItem(end, 'P'))
        return false;
    if (cloud) {
        const int32_t n = At<int32_t>(offset);
        cloud->Clear();
        cloud->m_Points.reserve(static_cast<size_t>(n));
        size_t at = offset + 4;
        for (int32_t i = 0; i < n; ++i, at += kPointRecord) {
            CQNLPt p;
            float values[6];
            std::memcpy(values, m_Data.data() + at, sizeof values);
            p.x = values[0], p.y = values[1], p.z = values[2];
            p.nx = values[3], p.ny = values[4], p.nz = values[5];
            p.state = At<int32_t>(at + 24);
            cloud->AddPoint(p);
        }
        cloud->m_nScanId = At<int32_t>(at);
        cloud->CalcBoundingBox();
    }
    offset = end;
    return true;
}

void CQNLConstructionRecord::UnpackMesh(size_t offset, CObjTriMesh* mesh, bool coloured) const
{
    const int32_t np = At<int32_t>(offset), nt = At<int32_t>(offset + 4);
    mesh->Clear();
    mesh->m_Points.reserve(static_cast<size_t>(np));
    mesh->m_Triangles.reserve(static_cast<size_t>(nt));
    size_t at = offset + 8;
    for (int32_t i = 0; i < np; ++i) {
        CQNLPt p;
        p.x = At<float>(at), p.y = At<float>(at + 4), p.z = At<float>(at + 8);
        p.state = At<int32_t>(at + 12);
        at += kMeshPointRecord;
        if (coloured) {
            p.colour = At<int32_t>(at);
            at += 4;
        }
        mesh->AddPoint(p);
    }
    for (int32_t i = 0; i < nt; ++i, at += kTriangleRecord) {
        CQNLMeshTri t;
        t.v[0] = At<int32_t>(at), t.v[1] = At<int32_t>(at + 4), t.v[2] = At<int32_t>(at + 8);
        t.flag = At<int32_t>(at + 12);
        mesh->AddTriangle(t);
    }
    mesh->m_nScanId = At<int32_t>(at);
    if (coloured && At<int32_t>(at + 4) != 0)
        mesh->m_bVertexColors = true;
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
}

bool CQNLConstructionRecord::UnpackMeshItem(size_t& offset, CObjTriMesh* mesh, bool coloured) const
{
    size_t end = offset;
    if (!SkipMeshBlock(end, coloured))
        return false;
    if (mesh)
        UnpackMesh(offset, mesh, coloured);
    offset = end;
    return true;
}

bool CQNLConstructionRecord::UnpackTriMesh(size_t& offset, CObjTriMesh* mesh) const
{
    return UnpackMeshItem(offset, mesh, false);
}

bool CQNLConstructionRecord::UnpackColoredTriMesh(size_t& offset, CObjTriMesh* mesh) const
{
    return UnpackMeshItem(offset, mesh, true);
}

bool CQNLConstructionRecord::UnpackIntList(size_t& offset, std::vector<float>* values) const
{
    size_t end = offset;
    if (!SkipItem(end, 'V'))
        return false;
    if (values) {
        const size_t n = static_cast<size_t>(At<int32_t>(offset));
        values->resize(n);
        if (n)
            std::memcpy(values->data(), m_Data.data() + offset + 4, 4 * n);
    }
    offset = end;
    return true;
}

bool CQNLConstructionRecord::UnpackMeshList(size_t& offset, std::vector<CObjTriMesh>* meshes) const
{
    size_t end = offset;
    if (!SkipItem(end, 'L'))
        return false;
    if (meshes) {
        meshes->resize(static_cast<size_t>(At<int32_t>(offset)));
        size_t at = offset + 4;
        for (CObjTriMesh& mesh : *meshes)
            UnpackTriMesh(at, &mesh);
    }
    offset = end;
    return true;
}

int CQNLConstructionRecord::Open(int type, size_t header, std::string_view items) const
{
    if (m_nElementType != type)
        return kOtherType;
    return CheckLayout(header, items) ? kRead : kCorrupt;
}
