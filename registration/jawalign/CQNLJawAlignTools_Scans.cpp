// Scan files, thinning and meshing of grid scans, and moving scans by transforms.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgramSettings.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLTextLineReader.h"
#include "platform/CFile.h"
#include "platform/QnlPaths.h"
#include "platform/QnlWriteFileAtomically.h"
#include "platform/StrFormat.h"
#include "registration/RegistrationSupport.h"
#include "registration/jawalign/CQNLJawAlignTools.h"

namespace {
constexpr float kPartLift = 0.05f;

// A scan file opened for reading past its size line: exactly two integers "n  m", both at least
// 0 (a placement line of six values is not a size line).
struct CScanFile {
    CFile file;
    std::unique_ptr<CQNLTextLineReader> lines;
    std::string sizeLine;
    long long n = 0, m = 0;

    bool Open(const std::string& path)
    {
        if (!file.Open(path, CFile::modeRead))
            return false;
        lines = std::make_unique<CQNLTextLineReader>(file);
        std::string_view line;
        if (!lines->ReadLine(line))
            return false;
        sizeLine = line;
        return CQNLTextLineReader::ScanInt(line, n) && CQNLTextLineReader::ScanInt(line, m) && n >= 0 && m >= 0 &&
               CQNLTextLineReader::Trim(line).empty();
    }
};

} // namespace

CQNLJawAlignTools::~CQNLJawAlignTools() = default;

std::string CQNLJawAlignTools::ScanFilePath(const std::string& name)
{
    return QnlFileInFolder(QnlProgramSettings().dataPath, name, ".dat");
}

int CQNLJawAlignTools::ReadTransformFile(CQNLObject* object, float* transform)
{
    const std::string path = ScanFilePath(object->GetName());
    if (path.empty())
        return -1;
    return ReadTransformFile(path, transform);
}

int CQNLJawAlignTools::ReadTransformFile(const std::string& path, float* transform)
{
    CScanFile scan;
    if (!scan.Open(path))
        return -1;
    CQNLNumberStream values(*scan.lines);
    float v;
    for (long long i = 0; i < scan.n * scan.m; ++i)
        if (!values.Next(v))
            return -1;
    float read[12];
    int count = 0;
    while (count < 12 && values.Next(read[count]))
        ++count;
    static const float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::copy_n(count == 12 ? read : kIdentity, 12, transform);
    return 0;
}

int CQNLJawAlignTools::WriteTransformFile(const std::string& path, const float* transform)
{
    std::string content;
    {
        CScanFile scan;
        if (!scan.Open(path))
            return -1;
        content.append(scan.sizeLine).append("\n");
        std::string_view line;
        for (long long i = 0; i < scan.n; ++i) {
            if (!scan.lines->ReadLine(line))
                return -1;
            content.append(line).append("\n");
        }
    }
    const float* T = transform;
    content += StrFormat("%f %f %f %f %f %f %f %f %f %f %f %f\n", T[0], T[1], T[2], T[3], T[4], T[5], T[6], T[7], T[8],
                         T[9], T[10], T[11]);
    // A new file renamed over the old one: a failed write leaves the scan file as it was.
    return QnlWriteFileAtomically(path, content) ? 0 : -1;
}

void CQNLJawAlignTools::TransformMeshLogged(CObjTriMesh* source, CObjTriMesh* destination, const float* transform)
{
    float R[9], t[3];
    QnlUnpackTransform(transform, R, t);
    m_pMonitor->LogFormat("R =\n\t%.3f\t%.3f\t%.3f\n\t%.3f\t%.3f\t%.3f\n\t%.3f\t%.3f\t%.3f\n", R[0], R[1], R[2], R[3], R[4], R[5],
              R[6], R[7], R[8]);
    m_pMonitor->LogFormat("T =\n\t%.3f\t%.3f\t%.3f\n", t[0], t[1], t[2]);
    CQNLMeshFunc().TransformMesh(source, destination, R, t);
    destination->m_nScanId = source->m_nScanId;
}

void CQNLJawAlignTools::ApplyPlacement(CQNLObject* source, CQNLObject* placement, CQNLObject* destination)
{
    float R[9], t[3], ownR[9], ownT[3];
    placement->GetRotation(R);
    placement->GetTranslation(t);
    source->GetRotation(ownR);
    source->GetTranslation(ownT);
    if (source->GetType() == CQNLObject::kPtCloud)
        CQNLPtCloudFunc().TransformCloud(static_cast<CObjPtCloud*>(source), static_cast<CObjPtCloud*>(destination), R, t);
    else
        CQNLMeshFunc().TransformMesh(static_cast<CObjTriMesh*>(source), static_cast<CObjTriMesh*>(destination), R, t);
    destination->m_nScanId = source->m_nScanId;
    destination->SetRotation(ownR);
    destination->SetTranslation(ownT);
}

int CQNLJawAlignTools::PreprocessMesh(CQNLObject* source, CObjTriMesh* destination, int mask, int skip, float factor,
                                      int minSize)
{
    CObjPtCloud copy;
    CObjPtCloud* cloud = nullptr;
    if (source->GetType() == CQNLObject::kTriMesh) {
        CQNLEditFunc().CopyMeshVerticesToPtCloud(static_cast<CObjTriMesh*>(source), &copy);
        copy.m_nScanId = source->m_nScanId;
        cloud = &copy;
    } else if (source->GetType() == CQNLObject::kPtCloud) {
        cloud = static_cast<CObjPtCloud*>(source);
    } else {
        return -1;
    }
    CObjPtCloud thinned;
    CQNLMeshPoints meshing;
    if (meshing.PreprocessPixelArray(cloud, &thinned, mask, skip, 1) != 0)
        return -1;
    m_pMonitor->LogFormat("Preprocessing: %d points\n", thinned.GetNumPoints());
    destination->Clear();
    if (meshing.MeshPixelArrayRegion(&thinned, destination, 1, factor, 0) != 0)
        return -1;
    destination->m_nScanId = cloud->m_nScanId;
    m_pMonitor->LogFormat("Meshing: %d points, %d triangles\n", destination->GetNumPoints(), destination->GetNumTriangles());
    CQNLMeshFunc().RemoveSmallParts(destination, destination, minSize);
    QnlProgress().SetProgress(0);
    destination->CalcBoundingBox();
    destination->BuildEdges();
    destination->CalcNormals();
    return 0;
}

void CQNLJawAlignTools::MeshPart(CObjPtCloud* part, CObjTriMesh* destination)
{
    if (CQNLMeshPoints().MeshPixelArrayRegion(part, destination, 1, -1.0f, 0) != 0)
        return;
    float n[3] = {0, 0, 0};
    for (const CQNLPt& p : destination->m_Points)
        n[0] += p.nx, n[1] += p.ny, n[2] += p.nz;
    m_pMath->Normalize(n[0], n[1], n[2]);
    for (CQNLPt& p : destination->m_Points) {
        p.x = static_cast<float>(p.x + static_cast<double>(kPartLift) * n[0]);
        p.y = static_cast<float>(p.y + static_cast<double>(kPartLift) * n[1]);
        p.z = static_cast<float>(p.z + static_cast<double>(kPartLift) * n[2]);
    }
    destination->DropDerivedData();
    destination->UpdateEdges();
    destination->CalcBoundingBox();
}

bool CQNLJawAlignTools::IsSmallPart(const CObjPtCloud* part, int minPoints, int minLines)
{
    if (part->m_nScanId < 1)
        return false;
    if (part->GetNumPoints() < minPoints)
        return true;
    if (part->m_Points.empty())
        return minLines > 0;
    const int lines = (part->m_Points.back().state >> 16) - (part->m_Points.front().state >> 16) + 1;
    return lines < minLines;
}
