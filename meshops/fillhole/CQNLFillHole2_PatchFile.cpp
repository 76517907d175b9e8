// Hole patch files "*.pat": the stage of the manual tool, then the patch's mesh record. A file
// is outside input: it is checked whole against the host before the current patch changes.

#include <cstdint>
#include <memory>

#include "core/model/QnlFinitePosition.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjTriMesh.h"
#include "platform/CFile.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLUserInterface.h"

namespace {

constexpr int kFirstStage = 2, kLastStage = 4;
// Stage, point count, triangle count, the two edge lengths; then 32 bytes per point, 28 per
// triangle.
constexpr uint64_t kFixedBytes = 20, kPointBytes = 32, kTriangleBytes = 28;

// The patch file dialog: title, filter "*.pat", the data folder; the chosen path or "".
std::string AskPatchPath(bool open, const char* title)
{
    CQNLFileDialogRequest request;
    request.open = open;
    request.title = title;
    request.filter = "Patch (*.pat)|*.pat|";
    request.folder = QnlProfile().GetProfileString("Settings", "DataPath", "");
    request.defaultExtension = "pat";
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty())
        return {};
    return paths.front();
}

// Wait cursor for the life of the object.
struct WaitCursor {
    WaitCursor() { QnlUI().BeginWaitCursor(); }
    ~WaitCursor() { QnlUI().EndWaitCursor(); }
};

} // namespace

int CQNLFillHole2::WritePatchFile(const std::string& path, int stage)
{
    if (!m_pCurrentPatch)
        return -1;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return -1;
    const int32_t value = stage;
    const bool written = file.WriteValue(value) && m_pCurrentPatch->Write(file);
    file.Close();
    return written ? 0 : -1;
}

int CQNLFillHole2::ReadPatchFile(const std::string& path, int& stage)
{
    if (!m_pHost)
        return -1;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary))
        return -1;
    // The length must be exactly what the counts say before the record is read.
    int32_t counts[3];
    const uint64_t length = file.GetLength();
    if (length < kFixedBytes || file.Read(counts, sizeof counts) != sizeof counts || counts[1] <= 0 || counts[2] <= 0 ||
        length != kFixedBytes + kPointBytes * static_cast<uint64_t>(counts[1]) +
                      kTriangleBytes * static_cast<uint64_t>(counts[2])) {
        m_pMonitor->LogFormat("Patch file %s: wrong length or no patch in it\n", path.c_str());
        return -1;
    }
    if (counts[0] < kFirstStage || counts[0] > kLastStage) {
        m_pMonitor->LogFormat("Patch file %s: stage %d\n", path.c_str(), counts[0]);
        return -1;
    }
    auto patch = std::make_unique<CObjTriMesh>();
    if (!file.Seek(4, CFile::begin) || !patch->Read(file)) {
        m_pMonitor->LogFormat("Patch file %s: unreadable mesh record\n", path.c_str());
        return -1;
    }
    for (const CQNLPt& p : patch->m_Points)
        if (!HasFinitePosition(p)) {
            m_pMonitor->LogFormat("Patch file %s: a point's coordinates are not numbers\n", path.c_str());
            return -1;
        }
    // Every rim point must name a border edge of this host.
    m_pHost->UpdateEdges();
    const CQNLMeshEdges* edges = m_pHost->GetEdges();
    const int hostEdges = 3 * m_pHost->GetNumTriangles();
    for (const CQNLPt& p : patch->m_Points) {
        const bool border = p.state >= 0 && p.state < hostEdges && edges->GetNeighbourIndex(p.state / 3, p.state % 3) < 0;
        if (p.state != -1 && !border) {
            m_pMonitor->LogFormat("Patch file %s: state %d is no border edge of the mesh\n", path.c_str(), p.state);
            return -1;
        }
    }
    stage = counts[0];
    patch->CalcBoundingBox();
    m_pCurrentPatch = patch.release();
    return 0;
}

int CQNLFillHole2::SavePatch(int stage)
{
    const std::string path = AskPatchPath(false, "Patch f\xC3\xBCr Holefill speichern");
    if (path.empty())
        return -1;
    WaitCursor wait;
    return WritePatchFile(path, stage) == 0 ? 0 : -2;
}

int CQNLFillHole2::LoadPatch(int& stage)
{
    const std::string path = AskPatchPath(true, "Patch f\xC3\xBCr Holefill laden");
    if (path.empty())
        return -1;
    WaitCursor wait;
    return ReadPatchFile(path, stage) == 0 ? 0 : -2;
}
