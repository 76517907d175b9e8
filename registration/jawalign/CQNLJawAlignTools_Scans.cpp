// Scan files, thinning and meshing of grid scans, and moving scans by transforms.

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgramSettings.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlPaths.h"
#include "platform/QnlWriteFileAtomically.h"
#include "registration/RegistrationSupport.h"
#include "registration/jawalign/CQNLJawAlignScanText.h"
#include "registration/jawalign/CQNLJawAlignTools.h"

namespace {
constexpr float kPartLift = 0.05f;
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
    std::string text;
    CQNLJawAlignScanText scan;
    if (!CQNLJawAlignScanText::Load(path, text) || !scan.Parse(text))
        return -1;
    return scan.Transform(transform);
}

int CQNLJawAlignTools::WriteTransformFile(const std::string& path, const float* transform)
{
    std::string text;
    CQNLJawAlignScanText scan;
    if (!CQNLJawAlignScanText::Load(path, text) || !scan.Parse(text))
        return -1;
    const std::string content = scan.WithTransform(transform);
    // The new file must give the new transform back (to the rounding of "%f") before it
    // replaces the old one.
    CQNLJawAlignScanText written;
    float back[12];
    if (!written.Parse(content) || written.Transform(back) != 0)
        return -1;
    for (int k = 0; k < 12; ++k)
        if (!(std::fabs(back[k] - transform[k]) <= 1e-6f + 1e-6f * std::fabs(transform[k])))
            return -1;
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
