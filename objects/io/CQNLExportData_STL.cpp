// Binary STL export.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/services/CQNLProgress.h"
#include "core/model/CQNLAfxObject.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "platform/CFile.h"
#include "platform/CQNLUserInterface.h"

namespace {
// Twelve 4-byte floats and the 2-byte attribute word.
constexpr size_t kFacetSize = 50;
// Limits the buffer to 65536 x 50 = 3276800 bytes, however large the mesh is.
constexpr size_t kFacetsPerWrite = 65536;
} // namespace

CQNLExportData::CQNLExportData()
{
    const CQNLAfxObject* context = CQNLAfxObject::GetInstance();
    m_pApp = context->m_pApp;
    m_pView = context->m_pView;
    m_pDoc = context->m_pDoc;
}

int CQNLExportData::WriteBinarySTL(std::string path, const CObjTriMesh* mesh)
{
    // A triangle naming a point the mesh lacks would write memory that is not there.
    m_LastError.clear();
    const int points = mesh->GetNumPoints();
    // Checked before the file is opened, so a refused mesh leaves an existing file at the path
    // untouched.
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        for (int v : t.v)
            if (v < 0 || v >= points) {
                m_LastError = "a triangle names a point the mesh does not have";
                return -1;
            }
    CFile file;
    // Cleared so that an old error is not reported as the cause; if the open fails without setting
    // errno, the fixed text is used.
    errno = 0;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        m_LastError = std::string("cannot be created: ") + (errno ? std::strerror(errno) : "the file did not open");
        return -1;
    }
    QnlUI().BeginWaitCursor();
    QnlUI().SetStatusText("Storing data...", 0);

    char header[80];
    std::memset(header, ' ', sizeof header);
    std::memcpy(header, "Binary STL mesh", 15);
    const size_t n = mesh->m_Triangles.size();
    bool ok = file.Write(header, sizeof header) && file.WriteValue(static_cast<uint32_t>(n));
    std::vector<unsigned char> buffer(std::min(n, kFacetsPerWrite) * kFacetSize);
    // With no triangles the loop is skipped, which also keeps the progress division by n away from
    // zero.
    for (size_t done = 0; ok && done < n;) {
        const size_t facets = std::min(n - done, kFacetsPerWrite);
        for (size_t k = 0; k < facets; ++k) {
            const CQNLMeshTri& t = mesh->m_Triangles[done + k];
            float values[12] = {t.nx, t.ny, t.nz};
            for (int c = 0; c < 3; ++c) {
                const CQNLPt& p = mesh->m_Points[t.v[c]];
                // The normal fills values 0 to 2, so corner 0 goes to 3-5, corner 1 to 6-8 and
                // corner 2 to 9-11.
                values[3 + 3 * c] = p.x, values[4 + 3 * c] = p.y, values[5 + 3 * c] = p.z;
            }
            unsigned char* record = &buffer[k * kFacetSize];
            std::memcpy(record, values, sizeof values);
            record[48] = record[49] = 0; // attribute word
        }
        errno = 0;
        ok = file.Write(buffer.data(), facets * kFacetSize);
        done += facets;
        QnlProgress().SetProgress(static_cast<int>(done * 1000 / n));
    }
    // After a failed write errno is not cleared, as it may still hold the cause.
    if (ok)
        errno = 0;
    // Flush stands first so that it runs even after a failed write; an error that only shows on
    // flushing counts as a failure too.
    ok = file.Flush() && ok;
    // Saved at once because the calls below may change errno.
    const int cause = errno;
    // Closed before the failure branch, which removes the file by its path.
    file.Close();
    QnlProgress().SetProgress(0);
    QnlUI().EndWaitCursor();
    QnlUI().SetStatusText("Ready", 0);
    if (!ok) {
        // A partly written file is no STL file: it is not left behind.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        m_LastError = std::string("could not be written whole: ") + (cause ? std::strerror(cause) : "a write failed");
        return -1;
    }
    return 0;
}
