// STL import: format decision, the binary reader, the welded mesh build shared with the ASCII
// reader (CQNLImportData_STLAscii.cpp) and the two import wrappers.
#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLProgress.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "objects/io/CQNLImportData.h"
#include "objects/io/ImportSupport.h"
#include "objects/io/CQNLVertexWelder.h"
#include "platform/CFile.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlMemory.h"

namespace {

constexpr uint64_t kHeaderSize = 84;  // 80 header bytes and the triangle count
constexpr uint64_t kFacetSize = 50;   // normal, three corners, attribute word
constexpr uint32_t kFacetsPerRead = 16384;

// The wait cursor for the lifetime of the object.
struct CWaitCursor {
    CWaitCursor() { QnlUI().BeginWaitCursor(); }
    ~CWaitCursor() { QnlUI().EndWaitCursor(); }
};

} // namespace

bool CQNLImportData::OpenForReading(CFile& file, const std::string& path)
{
    // Only regular files: a folder or a device has no length to trust and may never end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || !file.Open(path, CFile::modeRead | CFile::typeBinary)) {
        m_pMonitor->LogFormat("STL import: cannot open %s\n", path.c_str());
        m_LastError = QnlImport::kCannotOpen;
        return false;
    }
    return true;
}

int CQNLImportData::ReadSTL(std::string path, CObjTriMesh* mesh)
{
    m_LastError.clear();
    CFile file;
    if (!OpenForReading(file, path))
        return -1;
    const uint64_t length = file.GetLength();
    if (length == 0) {
        m_pMonitor->LogFormat("STL import: %s is empty\n", path.c_str());
        m_LastError = "the file is empty";
        return -1;
    }
    char start[5] = {};
    const bool text = file.Read(start, sizeof start) == sizeof start && std::memcmp(start, "solid", 5) == 0;
    uint32_t count = 0;
    const bool hasCount = length >= kHeaderSize && file.Seek(80, CFile::begin) && file.ReadValue(count);
    const uint64_t binaryLength = kHeaderSize + static_cast<uint64_t>(kFacetSize) * count;
    // Only a file of exactly the size its count gives is binary; anything else is read as text.
    if (hasCount && length == binaryLength)
        return ReadBinarySTL(file, count, mesh);
    // A binary file cut short (its header does not open a text STL) is named as such.
    if (hasCount && length < binaryLength && !text) {
        m_pMonitor->LogFormat("STL import: %s is truncated (%u triangles need %llu bytes, the file has %llu)\n",
                              path.c_str(), count, static_cast<unsigned long long>(binaryLength),
                              static_cast<unsigned long long>(length));
        m_LastError = StrFormat("the file is truncated (%u triangles need %llu bytes, the file has %llu)", count,
                                static_cast<unsigned long long>(binaryLength), static_cast<unsigned long long>(length));
        return -1;
    }
    file.Close();
    return ReadSTLAscii(path, mesh);
}

int CQNLImportData::ReadBinarySTL(CFile& file, uint32_t count, CObjTriMesh* mesh)
{
    CWaitCursor wait;
    QnlUI().SetStatusText("Loading data...", 0);
    const int timer = m_pMonitor->StartTimer();
    if (static_cast<uint64_t>(count) * 3 > INT32_MAX) {
        m_pMonitor->LogFormat("STL import: %u triangles are more than a mesh can hold\n", count);
        m_LastError = StrFormat("%u triangles are more than a mesh can hold", count);
        QnlUI().SetStatusText("Ready", 0);
        return -1;
    }
    // The count has been checked against the file length, so it may size the buffers.
    std::vector<float> coords;
    QnlReservePrefaulted(coords, static_cast<size_t>(count) * 9);
    coords.resize(static_cast<size_t>(count) * 9);
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min(count, kFacetsPerRead)) * kFacetSize);
    bool ok = file.Seek(static_cast<int64_t>(kHeaderSize), CFile::begin);
    bool cancelled = false;
    for (uint32_t done = 0; ok && !cancelled && done < count;) {
        const uint32_t facets = std::min(count - done, kFacetsPerRead);
        const size_t bytes = static_cast<size_t>(facets) * kFacetSize;
        ok = file.Read(buffer.data(), bytes) == bytes;
        // The normal (12 bytes) and the attribute word (2 bytes) of each facet are dropped.
        for (uint32_t k = 0; ok && k < facets; ++k)
            std::memcpy(&coords[(static_cast<size_t>(done) + k) * 9], &buffer[k * kFacetSize + 12], 36);
        done += facets;
        cancelled = QnlProgress().SetProgress(static_cast<int>(static_cast<uint64_t>(done) * 1000 / count));
    }
    file.Close();
    QnlProgress().SetProgress(0);
    if (cancelled) {
        // ESC: nothing of the file reaches the mesh.
        m_pMonitor->LogFormat("STL import: reading %s cancelled\n", file.GetFilePath().c_str());
        m_LastError = "the reading was cancelled";
        QnlUI().SetStatusText("Ready", 0);
        return -1;
    }
    if (!ok) {
        m_pMonitor->LogFormat("STL import: %s could not be read to its end\n", file.GetFilePath().c_str());
        m_LastError = "the file could not be read to its end";
        QnlUI().SetStatusText("Ready", 0);
        return -1;
    }
    if (!QnlImport::AllFinite(coords)) {
        m_pMonitor->LogFormat("STL import: %s has %s\n", file.GetFilePath().c_str(), QnlImport::kNotNumbers);
        m_LastError = std::string("the file has ") + QnlImport::kNotNumbers;
        QnlUI().SetStatusText("Ready", 0);
        return -1;
    }
    QnlUI().SetStatusText("Processing...", 0);
    BuildWeldedMesh(coords, mesh);
    m_pMonitor->LogElapsed(timer, "Mesh import");
    QnlUI().SetStatusText("Ready", 0);
    return 0;
}

void CQNLImportData::BuildWeldedMesh(const std::vector<float>& coords, CObjTriMesh* mesh)
{
    const size_t vertices = coords.size() / 3;
    std::vector<int32_t> index;
    std::vector<uint32_t> first;
    CQNLVertexWelder::Weld(coords.data(), vertices, index, first);

    // Points in order of first appearance (normal 0, default colour, state 0), then the
    // triangles in file order; indices continue after points the mesh may already hold.
    const int base = mesh->GetNumPoints();
    QnlReservePrefaulted(mesh->m_Points, mesh->m_Points.size() + first.size());
    for (uint32_t v : first) {
        CQNLPt p;
        p.x = coords[3 * static_cast<size_t>(v)];
        p.y = coords[3 * static_cast<size_t>(v) + 1];
        p.z = coords[3 * static_cast<size_t>(v) + 2];
        mesh->AddPoint(p);
    }
    QnlReservePrefaulted(mesh->m_Triangles, mesh->m_Triangles.size() + vertices / 3);
    for (size_t t = 0; t + 2 < vertices; t += 3) {
        CQNLMeshTri triangle;
        for (int k = 0; k < 3; ++k)
            triangle.v[k] = base + index[t + k];
        mesh->AddTriangle(triangle);
    }
    mesh->UpdateEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
}

CObjTriMesh* CQNLImportData::ImportMesh(std::string path, std::string name, bool asciiOnly)
{
    CWaitCursor wait;
    CObjTriMesh* mesh = new CObjTriMesh();
    const int result = asciiOnly ? ReadSTLAscii(path, mesh) : ReadSTL(path, mesh);
    // An empty mesh is nothing to import: it is reported as a failure like an unreadable file.
    if (result != 0 || mesh->GetNumTriangles() == 0) {
        if (result == 0) {
            m_pMonitor->LogFormat("STL import: %s holds no triangles\n", path.c_str());
            m_LastError = "the file holds no triangles";
        }
        delete mesh;
        return nullptr;
    }
    if ((asciiOnly || !m_bDoNotAdd) && m_pDoc)
        QnlDocCalls(m_pDoc)->AddObject(nullptr, mesh, 0);
    mesh->SetName(std::move(name));
    mesh->SetGroupName("Imported");
    return mesh;
}

CObjTriMesh* CQNLImportData::ImportSTLFile(std::string path, std::string name)
{
    return ImportMesh(std::move(path), std::move(name), false);
}

CObjTriMesh* CQNLImportData::ImportSTLAsciiFile(std::string path, std::string name)
{
    return ImportMesh(std::move(path), std::move(name), true);
}
