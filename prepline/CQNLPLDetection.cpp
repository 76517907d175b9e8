#include "prepline/CQNLPLDetection.h"

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

int CQNLPLDetection::CutAlongPL(CObjTriMesh* model, CObjPtCloud* line, CObjTriMesh* cap, CObjTriMesh* jaw,
                                CObjPtCloud* newLine)
{
    if (!model || !line || !cap || !jaw || !newLine || model->m_Triangles.empty() || line->m_Points.size() < 3)
        return -1;
    // The split takes the enclosed part to the left of a line running counter-clockwise seen
    // from the side the surface around it faces; the line may come either way round (the
    // dialogs orient theirs seen from +z, which need not be the side the model faces).
    CObjPtCloud curve;
    curve.m_Points = line->m_Points;
    if (!model->GetMeshGrid())
        model->BuildMeshGrid(3.0f * model->GetAverageEdgeLength());
    double normal[3] = {0, 0, 0}, area[3] = {0, 0, 0};
    const size_t n = curve.m_Points.size();
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt &a = curve.m_Points[i], &b = curve.m_Points[(i + 1) % n];
        area[0] += static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y;
        area[1] += static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z;
        area[2] += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
        float s, t, distance;
        int code;
        if (const CQNLMeshTri* tri = model->GetMeshGrid()->FindClosestTriangle(&a.x, 1.0f, s, t, distance, code, 0)) {
            normal[0] += tri->nx;
            normal[1] += tri->ny;
            normal[2] += tri->nz;
        }
    }
    // The log tells what the cut does with the line; for a stump facing +z this is the
    // counter-clockwise order seen from +z.
    const bool reversed = area[0] * normal[0] + area[1] * normal[1] + area[2] * normal[2] < 0;
    if (reversed)
        std::reverse(curve.m_Points.begin(), curve.m_Points.end());
    m_pMonitor->LogText(reversed ? "Orientation of PL changed\n" : "Orientation of PL unchanged\n");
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
    // The cut leaves slivers along the cap's border; they are collapsed away.
    if (CQNLCollapseEdge().CollapseShortEdges(cap, cap, 0.5f * cap->GetAverageEdgeLength(), true, 100) != 0) {
        QnlProgress().SetProgress(0);
        return -1;
    }
    cap->CalcBoundingBox();
    jaw->CalcBoundingBox();
    newLine->m_Points = projected.m_Points;
    newLine->CalcBoundingBox();
    return 0;
}
