#include "prepline/CQNLPLDetection.h"

#include <algorithm>

#include "core/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

int ReportNoDetector(const char* kind)
{
    CQNLMonitor::GetInstance()->LogFormat("No %s preparation-line detector in this build\n", kind);
    return -1;
}

} // namespace

int CQNLPLDetection::DetectPL(CObjTriMesh* mesh, int slices, CObjPtCloud* line)
{
    return ReportNoDetector("stump");
}

int CQNLPLDetectionInlay3::DetectPL(CObjTriMesh* mesh, int slices, CObjPtCloud* line)
{
    return ReportNoDetector("inlay");
}

int CQNLPLDetection::CutAlongPL(CObjTriMesh* model, CObjPtCloud* line, CObjTriMesh* cap, CObjTriMesh* jaw,
                                CObjPtCloud* newLine)
{
    if (!model || !line || !cap || !jaw || !newLine || model->m_Triangles.empty() || line->m_Points.size() < 3)
        return -1;
    // The split takes the enclosed part to the left of a counter-clockwise line.
    CObjPtCloud curve;
    curve.m_Points = line->m_Points;
    CQNLPtCloudFunc cloud;
    if (!cloud.HasPositiveAreaXY(&curve))
        std::reverse(curve.m_Points.begin(), curve.m_Points.end());
    curve.CalcBoundingBox();
    CObjPtCloud projected;
    CQNLClipMesh clip;
    if (clip.SplitMesh(model, &curve, true, cap, jaw, &projected, 0, 0, 5.0f * model->GetAverageEdgeLength()) != 0)
        return -1;
    if (cap->m_Triangles.empty() || jaw->m_Triangles.empty()) {
        cap->m_Points.clear();
        cap->m_Triangles.clear();
        jaw->m_Points.clear();
        jaw->m_Triangles.clear();
        return -1;
    }
    cap->CalcBoundingBox();
    jaw->CalcBoundingBox();
    newLine->m_Points = projected.m_Points;
    newLine->CalcBoundingBox();
    return 0;
}
